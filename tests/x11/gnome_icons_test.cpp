// SPDX-License-Identifier: GPL-3.0-or-later
// The transport bar on GNOME, whose icon theme (Adwaita) offers only faint legacy images for the
// media actions: the bar's pictures are its own and stand out on a light and a dark palette.
// tests/e2e/x11_tests.sh runs these tests as GNOME.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>

#include "../support/theme.h"
#include "../support/transport_pictures.h"
#include "platform/wmp/PlayerView.h"

namespace {

TEST(TransportIconsOnGnome, ThePicturesStandOutUnderAdwaita) {
  ASSERT_EQ(qgetenv("XDG_CURRENT_DESKTOP"), "GNOME") << "run by tests/e2e/x11_tests.sh";
  ASSERT_EQ(QIcon::themeName(), "Adwaita") << "Qt takes GNOME's icon theme";
  ASSERT_TRUE(QIcon::hasThemeIcon("media-playback-start")) << "the theme has media icons";
  for (const QPalette& palette : {LightPalette(), DarkPalette()}) {
    ScopedPalette theme(palette);
    PlayerView view;
    view.resize(480, 360);
    view.show();
    for (bool playing : {false, true}) {
      view.SetPaused(!playing);
      view.SetMuted(playing);
      for (const char* button : {"PlayPause", "Stop", "Mute"}) {
        EXPECT_GE(PictureContrast(view, button), 3.0)
            << button << (playing ? " playing" : " paused") << " on "
            << palette.color(QPalette::Window).name().toStdString();
      }
    }
  }
}

}  // namespace
