// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions between the class library's values and Qt's, private to the class library.
#pragma once
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>
#include <string>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"

struct TIcon::Private {
  QIcon icon;
};

QColor ToQColor(TColor color);
QFont ToQFont(const TFont& font);
// ANSI text of the program to Qt's text, and back.
QString AnsiToQString(const std::string& ansi);
std::string QStringToAnsi(const QString& text);

// The Windows path of a file the user chose by its Linux path (in the open dialog, or dropped on
// a window). A name the Windows view cannot hold is the user's choice all the same: it raises
// an Exception that names the file and says why, rather than passing for no choice.
std::string ChosenFileWindowsPath(const QString& linuxPath);

// Font names that the desktop's fontconfig maps badly, each with the families that stand in.
void InstallFontSubstitutions();
// The family that draws symbols where a symbol font is missing.
inline constexpr char kSymbolFallbackFamily[] = "DejaVu Sans";
