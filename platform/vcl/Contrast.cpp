// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/Contrast.h"

#include <algorithm>
#include <cmath>

namespace {

// x^2.4 for x in (0.04, 1], by arithmetic alone: the maths library's pow is pages of code that a
// start would load for a few colours. y = x^(12/5) is the root of y^5 = x^12, which Newton's
// method reaches from x^2.5 (within a factor 1.4) to double precision in six steps.
double PowTwoPointFour(double x) {
  const double x2 = x * x, x4 = x2 * x2, x12 = x4 * x4 * x4;
  double y = x2 * std::sqrt(x);
  for (int step = 0; step < 8; ++step) {
    const double y2 = y * y;
    y = (4 * y + x12 / (y2 * y2)) / 5;
  }
  return y;
}

double Linear(float channel) {
  const double c = channel;
  return c <= 0.04045 ? c / 12.92 : PowTwoPointFour((c + 0.055) / 1.055);
}

double RelativeLuminance(const QColor& color) {
  const QColor rgb = color.toRgb();
  return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ContrastingColor(std::initializer_list<QColor> backgrounds,
                        std::initializer_list<QColor> candidates, double ratio) {
  // The contrast of `colour` against the background it stands out least against.
  auto least = [&](const QColor& colour) {
    double worst = 21;
    for (const QColor& background : backgrounds) {
      worst = std::min(worst, ContrastRatio(colour, background));
    }
    return worst;
  };
  for (const QColor& candidate : candidates) {
    if (candidate.isValid() && least(candidate) >= ratio) return candidate;
  }
  const QColor black(Qt::black), white(Qt::white);
  return least(black) >= least(white) ? black : white;
}
