// SPDX-License-Identifier: GPL-3.0-or-later
// The transport bar on GNOME, whose icon theme (Adwaita) offers only faint legacy images for the
// media actions: the bar's pictures are its own and stand out on a light and a dark palette.
// tests/e2e/x11_tests.sh runs these tests as GNOME.
#include <gtest/gtest.h>

#include <QIcon>

#include "../support/transport_pictures.h"
#include "platform/wmp/PlayerView.h"

namespace {

TEST(TransportIconsOnGnome, ThePicturesStandOutUnderAdwaita) {
  ASSERT_EQ(qgetenv("XDG_CURRENT_DESKTOP"), "GNOME") << "run by tests/e2e/x11_tests.sh";
  ASSERT_EQ(QIcon::themeName(), "Adwaita") << "Qt takes GNOME's icon theme";
  ASSERT_TRUE(QIcon::hasThemeIcon("media-playback-start")) << "the theme has media icons";
  ExpectPicturesStandOutOnLightAndDark();
}

}  // namespace
