// SPDX-License-Identifier: GPL-3.0-or-later
// Desktop themes for widget tests: a light and a dark palette, one set for a scope, and the
// contrast of two colours as WCAG 2 measures it (relative luminance), computed here on its own.
#pragma once
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

inline double RelativeLuminance(const QColor& colour) {
  auto linear = [](double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
         0.0722 * linear(colour.blueF());
}

inline double Contrast(const QColor& a, const QColor& b) {
  double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  if (la < lb) std::swap(la, lb);
  return (la + 0.05) / (lb + 0.05);
}

// A palette of one lightness: `window` behind, `text` in front, every role set.
inline QPalette ThemePalette(QColor window, QColor button, QColor text, QColor base,
                             QColor highlight) {
  QPalette palette(button, window);
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::WindowText, text);
    palette.setColor(group, QPalette::ButtonText, text);
    palette.setColor(group, QPalette::Text, text);
    palette.setColor(group, QPalette::Base, base);
    palette.setColor(group, QPalette::Highlight, highlight);
    palette.setColor(group, QPalette::HighlightedText, Qt::white);
    palette.setColor(group, QPalette::ToolTipBase, base);
    palette.setColor(group, QPalette::ToolTipText, text);
  }
  return palette;
}

inline QPalette LightPalette() {
  return ThemePalette(QColor(0xEF, 0xEF, 0xEF), QColor(0xEF, 0xEF, 0xEF), Qt::black, Qt::white,
                      QColor(0x30, 0x8C, 0xC6));
}

inline QPalette DarkPalette() {
  return ThemePalette(QColor(0x2D, 0x2D, 0x2D), QColor(0x35, 0x35, 0x35), QColor(0xF0, 0xF0, 0xF0),
                      QColor(0x1E, 0x1E, 0x1E), QColor(0x2A, 0x82, 0xDA));
}

// The application's palette is `palette` while this lives; the one before comes back after.
class ScopedPalette {
 public:
  explicit ScopedPalette(const QPalette& palette) : saved_(QApplication::palette()) {
    QApplication::setPalette(palette);
  }
  ~ScopedPalette() { QApplication::setPalette(saved_); }
  ScopedPalette(const ScopedPalette&) = delete;
  ScopedPalette& operator=(const ScopedPalette&) = delete;

 private:
  QPalette saved_;
};

// The pixels of `image` whose colour is not `background`, strongest against it first.
inline std::vector<double> ContrastsAgainst(const QImage& image, const QColor& background) {
  std::vector<double> contrasts;
  const QRgb plain = background.rgb();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      if ((pixel & 0xFFFFFF) != (plain & 0xFFFFFF))
        contrasts.push_back(Contrast(pixel, background));
    }
  }
  std::sort(contrasts.begin(), contrasts.end(), std::greater<>());
  return contrasts;
}
