// SPDX-License-Identifier: GPL-3.0-or-later
// The unit Info: the version resource reader.
#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "info/Info.h"
#include "platform/win32/version.h"
#include "platform/winbase/strings.h"
#include "platform/winbase/sysutils.h"

const std::array<const char*, 12> VersionInfoKeys = {
    "Comments",     "CompanyName",    "FileDescription", "FileVersion",
    "InternalName", "LegalCopyright", "LegalTrademarks", "OriginalFilename",
    "PrivateBuild", "ProductName",    "ProductVersion",  "SpecialBuild",
};

namespace {

// Drops every leading and trailing character whose code is 32 or less.
std::string_view TrimBlanksAndControls(std::string_view text) {
  auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string GetVersionInfoValue(const std::string& key, const std::string& filePath) {
  DWORD unusedHandle = 0;
  DWORD size = GetFileVersionInfoSizeA(filePath.c_str(), &unusedHandle);
  if (size == 0) return {};

  std::vector<BYTE> buffer;  // released on every way out, exceptions included
  try {
    buffer.resize(size);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  if (!GetFileVersionInfoA(filePath.c_str(), 0, size, buffer.data())) return {};

  LPVOID translation = nullptr;
  UINT translationLength = 0;
  if (!VerQueryValueA(buffer.data(), "\\VarFileInfo\\Translation", &translation,
                      &translationLength) ||
      translationLength == 0) {
    return {};
  }
  // Only the first entry counts: language in the low word, code page in the high word.
  DWORD first = 0;
  std::memcpy(&first, translation, std::min<std::size_t>(translationLength, sizeof first));
  std::string language = Format("%04X", static_cast<unsigned>(first & 0xFFFF));
  std::string codePage = Format("%04X", static_cast<unsigned>(first >> 16));

  // "%.4s": at most four characters of each.
  std::string subBlock =
      Format("\\StringFileInfo\\%.4s%.4s\\", language.c_str(), codePage.c_str()) + key;
  LPVOID value = nullptr;
  UINT valueLength = 0;
  if (!VerQueryValueA(buffer.data(), subBlock.c_str(), &value, &valueLength) || valueLength == 0) {
    return {};
  }
  // Up to the first NUL, within the reported length (which may count NULs after the text).
  const auto* text = static_cast<const char*>(value);
  std::string_view stored(text, ::strnlen(text, valueLength));
  return std::string(TrimBlanksAndControls(stored));
}
