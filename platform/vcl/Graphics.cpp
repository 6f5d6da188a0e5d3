// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/Graphics.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <iterator>

namespace {

// The desktop's palette role for each system colour index, as the system colour is used on
// Windows: backgrounds and their texts in pairs (the button face and its text, a window's base
// and its text, the highlight and its text), and the 3-D edges by their lightness.
struct PaletteEntry {
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
};
constexpr QPalette::ColorGroup kActive = QPalette::Active;
constexpr PaletteEntry kSystemColors[] = {
    {kActive, QPalette::Midlight},                    // 0 scroll bar
    {kActive, QPalette::Dark},                        // 1 desktop background
    {kActive, QPalette::Highlight},                   // 2 active caption
    {QPalette::Inactive, QPalette::Highlight},        // 3 inactive caption
    {kActive, QPalette::Window},                      // 4 menu
    {kActive, QPalette::Base},                        // 5 window
    {kActive, QPalette::WindowText},                  // 6 window frame
    {kActive, QPalette::WindowText},                  // 7 menu text
    {kActive, QPalette::WindowText},                  // 8 window text
    {kActive, QPalette::HighlightedText},             // 9 caption text
    {kActive, QPalette::Button},                      // 10 active border
    {QPalette::Inactive, QPalette::Button},           // 11 inactive border
    {kActive, QPalette::Mid},                         // 12 application workspace
    {kActive, QPalette::Highlight},                   // 13 highlight
    {kActive, QPalette::HighlightedText},             // 14 highlight text
    {kActive, QPalette::Button},                      // 15 button face
    {kActive, QPalette::Dark},                        // 16 button shadow
    {QPalette::Disabled, QPalette::WindowText},       // 17 gray text
    {kActive, QPalette::ButtonText},                  // 18 button text
    {QPalette::Inactive, QPalette::HighlightedText},  // 19 inactive caption text
    {kActive, QPalette::Light},                       // 20 button highlight
    {kActive, QPalette::Shadow},                      // 21 3-D dark shadow
    {kActive, QPalette::Midlight},                    // 22 3-D light
    {kActive, QPalette::ToolTipText},                 // 23 info text
    {kActive, QPalette::ToolTipBase},                 // 24 info background
    {kActive, QPalette::NoRole},                      // 25 (none)
    {kActive, QPalette::Link},                        // 26 hot-tracked item
    {kActive, QPalette::Highlight},                   // 27 active caption gradient
    {QPalette::Inactive, QPalette::Highlight},        // 28 inactive caption gradient
    {kActive, QPalette::Highlight},                   // 29 menu highlight
    {kActive, QPalette::Window},                      // 30 menu bar
};

// The desktop's palette; without an application object, one made from the classic button face.
QPalette DesktopPalette() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    return QGuiApplication::palette();
  }
  return QPalette(QColor(0xF0, 0xF0, 0xF0));
}

}  // namespace

std::uint32_t ColorToRgb(TColor color) {
  auto value = static_cast<std::uint32_t>(color);
  if ((value & 0xFF000000u) == 0x80000000u) {
    const std::uint32_t index = value & 0xFFFFFFu;
    if (index >= std::size(kSystemColors) || kSystemColors[index].role == QPalette::NoRole) {
      return 0x000000;
    }
    const PaletteEntry& entry = kSystemColors[index];
    return DesktopPalette().color(entry.group, entry.role).rgb() & 0xFFFFFFu;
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
