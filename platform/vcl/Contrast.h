// SPDX-License-Identifier: GPL-3.0-or-later
// Contrast between colours as WCAG 2 measures it, so that what the layer draws over the desktop's
// colours can be seen on any theme: the focus ring, the player's icons.
#pragma once
#include <QColor>
#include <initializer_list>

// The ratio at which WCAG 2 counts a control's outline or a focus indicator as visible.
inline constexpr double kVisibleContrast = 3.0;

// The contrast ratio of two colours, from 1 (the same) to 21 (black and white), by their relative
// luminance (sRGB). Transparency is ignored.
double ContrastRatio(const QColor& a, const QColor& b);

// The first of `candidates` that stands out by `ratio` at least against each of `backgrounds`
// (the lightest and the darkest of what it is drawn over, say); when none does, black or white,
// whichever stands out more against the background it stands out least against.
QColor ContrastingColor(std::initializer_list<QColor> backgrounds,
                        std::initializer_list<QColor> candidates, double ratio = kVisibleContrast);
