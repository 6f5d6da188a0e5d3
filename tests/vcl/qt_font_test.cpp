// SPDX-License-Identifier: GPL-3.0-or-later
// A font's stored height becomes a Qt pixel size: negative heights are the character height,
// positive ones the cell (which holds some leading). A stored layout may hold any int.
#include <gtest/gtest.h>

#include <climits>

#include "platform/vcl/Graphics.h"
#include "platform/vcl/QtBridge.h"

namespace {

TEST(QtFont, StoredHeightsBecomeBoundedPixelSizes) {
  struct Case {
    int height;
    int pixels;
  };
  const Case cases[] = {
      {-11, 11},       {-12, 12}, {15, 12},
      {1, 1},          {0, 1},    {INT_MAX, 4096},  // would overflow as height * 4 / 5
      {INT_MIN, 4096},                              // has no positive int
      {-100000, 4096},
  };
  for (const Case& c : cases) {
    TFont font;
    font.SetHeight(c.height);
    EXPECT_EQ(ToQFont(font).pixelSize(), c.pixels) << c.height;
  }
}

}  // namespace
