// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/Graphics.h"

std::uint32_t ColorToRgb(TColor color) {
  auto value = static_cast<std::uint32_t>(color);
  if ((value & 0xFF000000u) == 0x80000000u) {
    switch (value & 0xFF) {
      case 5:
        return 0xFFFFFF;  // window background
      case 8:
        return 0x000000;  // window text
      case 15:
        return 0xF0F0F0;  // button face
      default:
        return 0xC0C0C0;
    }
  }
  // 0x00BBGGRR -> 0x00RRGGBB
  return ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
}

void TFont::Assign(const TFont& other) {
  FName = other.FName;
  FHeight = other.FHeight;
  FCharset = other.FCharset;
  FStyle = other.FStyle;
  FColor = other.FColor;
  Changed();
}

// Drawing needs Qt; the rest of this file does not.
#include <QPainter>

namespace {
QColor Rgb(TColor color) {
  return QColor::fromRgb(ColorToRgb(color));
}
}  // namespace

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (!FPainter || x2 <= x1 || y2 <= y1) return;
  FPainter->save();
  FPainter->setPen(QPen(Rgb(FPen.Color()), FPen.Width()));
  FPainter->setBrush(Rgb(FBrush.Color()));
  // A one-pixel pen covers width + 1 pixels in Qt: the outline ends at x2 - 1, y2 - 1.
  FPainter->drawRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
  FPainter->restore();
}

void TCanvas::FillRect(int x1, int y1, int x2, int y2) {
  if (!FPainter || x2 <= x1 || y2 <= y1) return;
  FPainter->fillRect(x1, y1, x2 - x1, y2 - y1, Rgb(FBrush.Color()));
}
