// SPDX-License-Identifier: GPL-3.0-or-later
// Contrast as WCAG 2 measures it: the ratios of its own examples, either way round, and the
// choice of a colour that stands out.
#include "platform/vcl/Contrast.h"

#include <gtest/gtest.h>

namespace {

TEST(Contrast, TheRatiosAreWcagsOwn) {
  struct Case {
    const char* a;
    const char* b;
    double ratio;
  };
  const Case cases[] = {
      {"#000000", "#ffffff", 21.0},  // the most there is
      {"#3a6ea5", "#3a6ea5", 1.0},   // a colour against itself
      {"#777777", "#ffffff", 4.48},  // just short of the 4.5 that body text needs
      {"#767676", "#ffffff", 4.54},  // the lightest grey that meets it
      {"#ff0000", "#ffffff", 4.0},   // pure colours weigh by the eye's luminance
      {"#0000ff", "#ffffff", 8.59}, {"#00ff00", "#000000", 15.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " on " + c.b);
    EXPECT_NEAR(ContrastRatio(QColor(c.a), QColor(c.b)), c.ratio, 0.01);
    EXPECT_NEAR(ContrastRatio(QColor(c.b), QColor(c.a)), c.ratio, 0.01);
  }
}

TEST(Contrast, TheFirstCandidateThatStandsOutIsChosenElseBlackOrWhite) {
  const QColor light("#f0f0f0"), grey("#a0a0a0"), dark("#202020");
  // A silver stands out by 3:1 against neither light background; navy against the lightest.
  EXPECT_EQ(ContrastingColor({light}, {QColor("#c0c0c0"), QColor("#000080")}), QColor("#000080"));
  EXPECT_EQ(ContrastingColor({light, grey}, {QColor("#c0c0c0")}), QColor(Qt::black));
  EXPECT_EQ(ContrastingColor({dark}, {QColor()}), QColor(Qt::white))
      << "an invalid colour is no choice";
}

}  // namespace
