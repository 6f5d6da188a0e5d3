// SPDX-License-Identifier: GPL-3.0-or-later
// Colours, fonts and cursors of the class library.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// 0x00BBGGRR, or a system colour (high byte 0x80, low byte the system colour index).
using TColor = std::int32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);
constexpr TColor clWindowText = static_cast<TColor>(0x80000008);
constexpr TColor clWindow = static_cast<TColor>(0x80000005);

// A colour as 0x00RRGGBB for drawing; system colours resolve to this platform's palette.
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
