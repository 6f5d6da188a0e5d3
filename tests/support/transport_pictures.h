// SPDX-License-Identifier: GPL-3.0-or-later
// The transport bar's pictures as an eye meets them: how strongly a button's picture stands out
// against what it is drawn on.
#pragma once
#include <QImage>
#include <QPalette>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <map>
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
