// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/winbase/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/winbase/errors.h"

namespace {

// Converts text between the ANSI code page, UTF-8 and UTF-16 by way of iconv. The public
// conversions turn a code page into an iconv name, run the bytes through Convert, and repack the
// result as UTF-16 units where needed. The Windows-style pair checks arguments and buffer sizes
// and sets the last error, while the whole-string helpers replace bad input and report nothing.
// The shared state is this atomic code page, which CP_ACP is resolved against on every use.
std::atomic<UINT> g_ansiCodePage{CP_UTF8};

// CP_ACP is resolved first, so the switch sees a real code page. Null means unsupported, and the
// Windows-style callers turn it into ERROR_INVALID_PARAMETER.
const char* IconvName(UINT codePage) {
  if (codePage == CP_ACP) codePage = GetACP();
  switch (codePage) {
    case CP_UTF8:
      return "UTF-8";
    case CP_SHIFT_JIS:
      return "CP932";
    default:
      return nullptr;
  }
}

// Converts bytes from one iconv encoding to another. On invalid input either fails (strict)
// or replaces the offending unit with `replacement` (already in the target encoding).
bool Convert(const char* from, const char* to, std::string_view in, std::string& out, bool strict,
             std::string_view replacement, bool* replaced) {
  // iconv_open takes the target encoding first, the reverse of this function's parameters.
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.clear();
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  // The extra 16 bytes give even very short input room for a whole character: 3 input bytes get a
  // buffer of 28.
  std::vector<char> buffer(4 * in.size() + 16);
  bool ok = true;
  while (srcLeft > 0) {
    char* dst = buffer.data();
    size_t dstLeft = buffer.size();
    size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    // Appended before the result is checked, because iconv may have converted a good prefix before
    // it stopped at an error.
    out.append(buffer.data(), dst);
    if (rc != static_cast<size_t>(-1)) break;
    // The full buffer is already saved in the output and src has advanced, so the next pass
    // resumes with an empty buffer.
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL (a truncated sequence at the end).
    if (strict) {
      ok = false;
      break;
    }
    if (replaced) *replaced = true;
    out.append(replacement);
    // Skip one input unit: a UTF-16 code unit is two bytes, anything else one byte.
    size_t step = std::strcmp(from, "UTF-16LE") == 0 ? 2 : 1;
    // A lone last byte of UTF-16 leaves srcLeft at 1; without the clamp, subtracting 2 would wrap
    // the unsigned count and the loop would run past the input.
    step = std::min(step, srcLeft);
    src += step;
    srcLeft -= step;
  }
  iconv_close(cd);
  return ok;
}

// Copies rather than casts, since a byte string need not be aligned for char16_t. An odd last byte
// is dropped.
std::u16string BytesToU16(const std::string& bytes) {
  std::u16string result(bytes.size() / 2, u'\0');
  std::memcpy(result.data(), bytes.data(), result.size() * 2);
  return result;
}

std::string_view U16Bytes(std::u16string_view wide) {
  return {reinterpret_cast<const char*>(wide.data()), wide.size() * 2};
}

constexpr std::string_view kReplacementUtf16{"\xFD\xFF", 2};  // U+FFFD, little endian

}  // namespace

UINT GetACP() {
  return g_ansiCodePage.load();
}

void SetAnsiCodePage(UINT codePage) {
  // Other values, CP_ACP among them, are ignored. That keeps IconvName(CP_ACP) from returning
  // null, which AnsiToWide and WideToAnsi rely on, as they pass the name on unchecked.
  if (codePage == CP_UTF8 || codePage == CP_SHIFT_JIS) g_ansiCodePage = codePage;
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteLength,
                        WCHAR* wide, int wideLength) {
  const char* name = IconvName(codePage);
  if (!name || !multiByte || multiByteLength == 0 || multiByteLength < -1 || wideLength < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With -1 the NUL is converted and counted too: "abc" yields 4 units, while an explicit length
  // of 3 yields 3 and no terminator.
  size_t length = multiByteLength == -1 ? std::strlen(multiByte) + 1 : size_t(multiByteLength);
  std::string out;
  if (!Convert(name, "UTF-16LE", {multiByte, length}, out, flags & MB_ERR_INVALID_CHARS,
               kReplacementUtf16, nullptr)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  int needed = static_cast<int>(out.size() / 2);
  // A size query comes after the full conversion, so it can fail on strict input just as the real
  // call does.
  if (wideLength == 0) return needed;
  if (!wide || needed > wideLength) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(wide, out.data(), out.size());
  return needed;
}

int WideCharToMultiByte(UINT codePage, DWORD /*flags*/, const WCHAR* wide, int wideLength,
                        LPSTR multiByte, int multiByteLength, LPCSTR defaultChar,
                        BOOL* usedDefaultChar) {
  const char* name = IconvName(codePage);
  if (!name || !wide || wideLength == 0 || wideLength < -1 || multiByteLength < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t length = 0;
  if (wideLength == -1) {
    while (wide[length] != 0) ++length;
    ++length;
  } else {
    length = size_t(wideLength);
  }
  std::string replacement = defaultChar ? std::string(defaultChar) : std::string("?");
  bool replaced = false;
  std::string out;
  if (!Convert("UTF-16LE", name, U16Bytes({wide, length}), out, false, replacement, &replaced)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  // Set before the size checks, so a size query or a call with too small a buffer reports
  // replacements as well.
  if (usedDefaultChar) *usedDefaultChar = replaced ? TRUE : FALSE;
  int needed = static_cast<int>(out.size());
  if (multiByteLength == 0) return needed;
  if (!multiByte || needed > multiByteLength) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(multiByte, out.data(), out.size());
  return needed;
}

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar) {
  if (codePage == CP_ACP) codePage = GetACP();
  if (codePage != CP_SHIFT_JIS) return FALSE;
  // The gap from 0xA0 to 0xDF holds the single-byte half-width katakana, which must not swallow
  // the byte after them.
  return (testChar >= 0x81 && testChar <= 0x9F) || (testChar >= 0xE0 && testChar <= 0xFC);
}

LPCSTR CharPrevExA(UINT codePage, LPCSTR start, LPCSTR current, DWORD /*flags*/) {
  if (!start || !current || current <= start) return start;
  // Walk forward from the start: only a forward walk knows which bytes are trail bytes.
  LPCSTR p = start;
  LPCSTR previous = start;
  while (p < current) {
    previous = p;
    // A lead byte takes a trail byte only if that lies before current. For 0x83 0x5C with current
    // at offset 2, the walk jumps from 0 to 2 and returns offset 0, not the 0x5C.
    bool lead = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(*p)) && p + 1 < current;
    p += lead ? 2 : 1;
  }
  return previous;
}

std::u16string AnsiToWide(std::string_view ansi) {
  std::string out;
  Convert(IconvName(CP_ACP), "UTF-16LE", ansi, out, false, kReplacementUtf16, nullptr);
  return BytesToU16(out);
}

std::string WideToAnsi(std::u16string_view wide) {
  std::string out;
  Convert("UTF-16LE", IconvName(CP_ACP), U16Bytes(wide), out, false, "?", nullptr);
  return out;
}

std::u16string Utf8ToWide(std::string_view utf8) {
  std::string out;
  Convert("UTF-8", "UTF-16LE", utf8, out, false, kReplacementUtf16, nullptr);
  return BytesToU16(out);
}

std::string WideToUtf8(std::u16string_view wide) {
  std::string out;
  // The replacement goes into the output unconverted, so here it is U+FFFD spelled in UTF-8.
  Convert("UTF-16LE", "UTF-8", U16Bytes(wide), out, false, "\xEF\xBF\xBD", nullptr);
  return out;
}

std::string AnsiToUtf8(std::string_view ansi) {
  // Under UTF-8 the bytes pass through untouched, so invalid sequences survive here, whereas the
  // route through UTF-16 would replace them.
  if (GetACP() == CP_UTF8) return std::string(ansi);
  return WideToUtf8(AnsiToWide(ansi));
}

std::string Utf8ToAnsi(std::string_view utf8) {
  if (GetACP() == CP_UTF8) return std::string(utf8);
  return WideToAnsi(Utf8ToWide(utf8));
}
