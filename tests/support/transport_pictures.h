// SPDX-License-Identifier: GPL-3.0-or-later
// The transport bar's pictures as an eye meets them: how strongly a button's picture stands out
// against what it is drawn on.
#pragma once
#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/wmp/PlayerView.h"
#include "theme.h"

// The pixels of a bar button's picture, strongest first, against what it is drawn on: the bar,
// or the panel of a toggle that is on (the colour most of the button shows).
inline std::vector<double> PictureContrasts(PlayerView& view, const char* button) {
  auto* bar = view.findChild<QWidget*>("TransportBar");
  auto* shown = view.findChild<QToolButton*>(button);
  const QImage image = bar->grab(shown->geometry()).toImage();
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  }
  QRgb ground = bar->palette().color(QPalette::Window).rgb();
  int most = 0;
  for (const auto& [colour, count] : counts) {
    if (count > most) {
      most = count;
      ground = colour;
    }
  }
  return ContrastsAgainst(image, QColor::fromRgb(ground));
}

// The contrast that the strongest tenth of a button's picture (and at least a dozen pixels)
// reaches; 0 when the button shows no picture.
inline double PictureContrast(PlayerView& view, const char* button) {
  const std::vector<double> contrasts = PictureContrasts(view, button);
  const std::size_t strongest = std::max<std::size_t>(12, contrasts.size() / 10);
  return contrasts.size() < strongest ? 0 : contrasts[strongest - 1];
}

// The play/pause, stop and mute pictures of a shown view stand out by 3:1 as they are now.
inline void ExpectPicturesStandOut(PlayerView& view, const std::string& where) {
  for (const char* button : {"PlayPause", "Stop", "Mute"}) {
    EXPECT_GE(PictureContrast(view, button), 3.0) << where << " " << button;
  }
}

// On a light and on a dark palette, a shown view's pictures stand out paused and unmuted, and
// playing and muted.
inline void ExpectPicturesStandOutOnLightAndDark() {
  struct Theme {
    const char* name;
    QPalette palette;
  };
  for (const Theme& t : {Theme{"light", LightPalette()}, Theme{"dark", DarkPalette()}}) {
    ScopedPalette theme(t.palette);
    PlayerView view;
    view.resize(480, 360);
    view.show();
    for (bool playing : {false, true}) {
      view.SetPaused(!playing);
      view.SetMuted(playing);
      ExpectPicturesStandOut(view, std::string(t.name) + (playing ? " playing" : " paused"));
    }
  }
}
