// SPDX-License-Identifier: GPL-3.0-or-later
// Colours, fonts and cursors of the class library.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// 0x00BBGGRR, or a system colour (high byte 0x80, low byte the system colour index).
using TColor = std::int32_t;
// Fixed colours: the same on every desktop.
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
// System colours, by their system colour index: they follow the desktop's theme.
constexpr TColor SystemColor(int index) {
  return static_cast<TColor>(0x80000000u | static_cast<unsigned>(index));
}
constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clBackground = SystemColor(1);
constexpr TColor clActiveCaption = SystemColor(2);
constexpr TColor clInactiveCaption = SystemColor(3);
constexpr TColor clMenu = SystemColor(4);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clMenuText = SystemColor(7);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clCaptionText = SystemColor(9);
constexpr TColor clActiveBorder = SystemColor(10);
constexpr TColor clInactiveBorder = SystemColor(11);
constexpr TColor clAppWorkSpace = SystemColor(12);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clInactiveCaptionText = SystemColor(19);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor cl3DDkShadow = SystemColor(21);
constexpr TColor cl3DLight = SystemColor(22);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);
constexpr TColor clHotLight = SystemColor(26);
constexpr TColor clGradientActiveCaption = SystemColor(27);
constexpr TColor clGradientInactiveCaption = SystemColor(28);
constexpr TColor clMenuHighlight = SystemColor(29);
constexpr TColor clMenuBar = SystemColor(30);

// A colour as 0x00RRGGBB for drawing, resolved at the moment it is asked for: a system colour
// is the desktop's colour for that role (its palette, as Windows' system colours follow its
// theme), so a caller that resolves as it paints follows a change of theme; an index with no
// colour is black. A fixed colour is itself.
std::uint32_t ColorToRgb(TColor color);

using TFontCharset = std::uint8_t;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SYMBOL_CHARSET = 2;
constexpr TFontCharset SHIFTJIS_CHARSET = 128;

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

// A font description. A negative Height is the character height in pixels, a positive one the
// cell height. OnChange tells the control that uses it to redraw.
class TFont {
 public:
  const std::string& Name() const { return FName; }
  void SetName(const std::string& name) {
    FName = name;
    Changed();
  }
  int Height() const { return FHeight; }
  void SetHeight(int height) {
    FHeight = height;
    Changed();
  }
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset charset) {
    FCharset = charset;
    Changed();
  }
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles style) {
    FStyle = style;
    Changed();
  }
  TColor Color() const { return FColor; }
  void SetColor(TColor color) {
    FColor = color;
    Changed();
  }
  void Assign(const TFont& other);

  std::function<void()> OnChange;

 private:
  void Changed() {
    if (OnChange) OnChange();
  }
  std::string FName = "MS Sans Serif";
  int FHeight = -11;
  TFontCharset FCharset = DEFAULT_CHARSET;
  TFontStyles FStyle = 0;
  TColor FColor = clWindowText;
};

class QPainter;

class TBrush {
 public:
  TColor Color() const { return FColor; }
  void SetColor(TColor color) { FColor = color; }

 private:
  TColor FColor = clWhite;
};

class TPen {
 public:
  TColor Color() const { return FColor; }
  void SetColor(TColor color) { FColor = color; }
  int Width() const { return FWidth; }
  void SetWidth(int width) { FWidth = width; }

 private:
  TColor FColor = clBlack;
  int FWidth = 1;
};

// A surface to draw on with a brush and a pen. It draws only while its control paints itself
// (the control's OnPaint), clipped to the control's own surface; at other times it draws nothing.
class TCanvas {
 public:
  TBrush* Brush() { return &FBrush; }
  TPen* Pen() { return &FPen; }
  // Outlines with the pen and fills with the brush; right and bottom are exclusive.
  void Rectangle(int x1, int y1, int x2, int y2);
  // Fills with the brush, no outline; right and bottom exclusive.
  void FillRect(int x1, int y1, int x2, int y2);

  // The painter of the paint event in progress, or none; set by the control that paints.
  void BeginPaint(QPainter* painter) { FPainter = painter; }
  void EndPaint() { FPainter = nullptr; }

 private:
  TBrush FBrush;
  TPen FPen;
  QPainter* FPainter = nullptr;
};

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crHandPoint = -21;
