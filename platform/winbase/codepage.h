// SPDX-License-Identifier: GPL-3.0-or-later
// The layer's ANSI code page and the conversions between it and UTF-16.
// On the host the ANSI code page is UTF-8 (65001), so no file name is lost; tests switch it to
// 932 (Shift-JIS) to exercise the double-byte rules. Conversions go through iconv.
#pragma once
#include <string>
#include <string_view>

#include "platform/winbase/types.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;
constexpr UINT CP_SHIFT_JIS = 932;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;

// The code page that CP_ACP stands for. Only 65001 and 932 are supported.
UINT GetACP();
void SetAnsiCodePage(UINT codePage);

// Windows semantics: a length of -1 means "up to and including the terminating NUL"; a zero
// output size asks for the size needed. Returns the number of units written (or needed), 0 on
// failure with the last error set (ERROR_INSUFFICIENT_BUFFER, ERROR_NO_UNICODE_TRANSLATION,
// ERROR_INVALID_PARAMETER). Invalid input without MB_ERR_INVALID_CHARS becomes U+FFFD / '?'.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteLength,
                        WCHAR* wide, int wideLength);
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* wide, int wideLength,
                        LPSTR multiByte, int multiByteLength, LPCSTR defaultChar,
                        BOOL* usedDefaultChar);

// True when the byte starts a double-byte character in the given code page (932: 0x81-0x9F
// and 0xE0-0xFC). UTF-8 is not a double-byte code page: always false there.
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar);

// The start of the character before `current`, walking from `start` so that a trail byte (which
// may be 0x5C, the backslash) is never taken for a character of its own. Returns `start` when
// `current` is at or before it.
LPCSTR CharPrevExA(UINT codePage, LPCSTR start, LPCSTR current, DWORD flags);

// Whole-string conversions between the ANSI code page and UTF-16; invalid sequences are replaced.
std::u16string AnsiToWide(std::string_view ansi);
std::string WideToAnsi(std::u16string_view wide);
// UTF-8 and UTF-16 conversions for the layer's own use (Qt, libmpv and the host speak UTF-8).
std::u16string Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::u16string_view wide);
// ANSI to UTF-8 and back, for handing program text to the host.
std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);
