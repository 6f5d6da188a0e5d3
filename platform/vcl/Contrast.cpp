// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/Contrast.h"

#include <algorithm>
#include <cmath>

namespace {

double Linear(float channel) {
  const double c = channel;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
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
