// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/QtBridge.h"

#include <QStringList>
#include <algorithm>
#include <utility>

#include "platform/win32/paths.h"
#include "platform/winbase/codepage.h"
#include "platform/winbase/errors.h"
#include "platform/winbase/sysutils.h"

namespace {

// Larger than any screen; a stored layout may ask for more.
constexpr long long kMaxFontPixels = 4096;

}  // namespace

QColor ToQColor(TColor color) {
  return QColor::fromRgb(ColorToRgb(color));
}

QFont ToQFont(const TFont& font) {
  QFont result(QString::fromStdString(AnsiToUtf8(font.Name())));
  const long long height = font.Height();  // as stored: any int, so computed wider
  // A negative height is the character height; a positive one the cell, which holds some leading.
  const long long pixels = height < 0 ? -height : std::max(1LL, height * 4 / 5);
  result.setPixelSize(static_cast<int>(std::min(pixels, kMaxFontPixels)));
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

std::string ChosenFileWindowsPath(const QString& linuxPath) {
  auto path = LinuxToWindowsPath(linuxPath.toStdString());
  if (!path) throw Exception(QStringToAnsi(linuxPath) + "\n" + SysErrorMessage(GetLastError()));
  return *path;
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
