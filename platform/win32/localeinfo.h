// SPDX-License-Identifier: GPL-3.0-or-later
// Locale settings: the numeric separators of the user's locale (the Linux host reads LC_NUMERIC
// of LC_ALL, LC_NUMERIC or LANG without changing the process's locale). The host knows one
// locale, the user's: the system default answers the same.
#pragma once
#include "platform/winbase/types.h"

using LCTYPE = DWORD;

constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

constexpr LCTYPE LOCALE_SDECIMAL = 0x0000000E;
constexpr LCTYPE LOCALE_STHOUSAND = 0x0000000F;
constexpr LCTYPE LOCALE_NOUSEROVERRIDE = 0x80000000;  // accepted; there are no overrides

// Copies a setting in the ANSI code page with its terminating NUL and returns the bytes written.
// cchData 0 returns the size needed (NUL included) and writes nothing; a smaller buffer gives 0
// with ERROR_INSUFFICIENT_BUFFER and is left alone. A locale other than the two defaults gives
// ERROR_INVALID_PARAMETER, a setting other than the two separators ERROR_INVALID_FLAGS. A
// character the code page lacks becomes '?', as the system's conversion does.
int GetLocaleInfoA(LCID Locale, LCTYPE LCType, LPSTR lpLCData, int cchData);
