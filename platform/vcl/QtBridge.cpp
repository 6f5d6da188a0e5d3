#include "platform/vcl/QtBridge.h"

#include <QStringList>
#include <utility>

#include "platform/win32/codepage.h"

QColor ToQColor(TColor color) {
  return QColor::fromRgb(ColorToRgb(color));
}

QFont ToQFont(const TFont& font) {
  QFont result(QString::fromStdString(AnsiToUtf8(font.Name())));
  int height = font.Height();
  // A negative height is the character height; a positive one the cell, which holds some leading.
  int pixels = height < 0 ? -height : std::max(1, height * 4 / 5);
  if (pixels > 0) result.setPixelSize(pixels);
  result.setBold(font.Style() & fsBold);
  result.setItalic(font.Style() & fsItalic);
  result.setUnderline(font.Style() & fsUnderline);
  result.setStrikeOut(font.Style() & fsStrikeOut);
  return result;
}

QString AnsiToQString(const std::string& ansi) {
  std::u16string wide = AnsiToWide(ansi);
  return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

std::string QStringToAnsi(const QString& text) {
  return WideToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                        static_cast<size_t>(text.size())));
}

void InstallFontSubstitutions() {
  // fontconfig maps the Japanese names to a font without Japanese glyphs, and knows no Webdings.
  static const std::pair<const char*, QStringList> substitutions[] = {
      {"ＭＳ ゴシック", {"IPAGothic", "IPAPGothic"}},
      {"MS Gothic", {"IPAGothic", "IPAPGothic"}},
      {"Webdings", {kSymbolFallbackFamily}},
  };
  for (const auto& [name, families] : substitutions) {
    QFont::insertSubstitutions(QString::fromUtf8(name), families);
  }
}
