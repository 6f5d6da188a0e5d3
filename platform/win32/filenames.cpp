// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/filenames.h"

#include "platform/winbase/codepage.h"

namespace {

// Marks each byte that begins a character, walking forward so that trail bytes are known.
std::string::size_type LastOf(const std::string& text, const char* bytes) {
  std::string::size_type found = std::string::npos;
  const UINT codePage = GetACP();
  for (std::string::size_type i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<BYTE>(text[i]);
    if (IsDBCSLeadByteEx(codePage, byte) && i + 1 < text.size()) {
      ++i;  // the trail byte is part of this character, never a delimiter
      continue;
    }
    for (const char* b = bytes; *b; ++b) {
      if (text[i] == *b) found = i;
    }
  }
  return found;
}

bool EndsInBackslash(const std::string& text) {
  return !text.empty() && LastOf(text, "\\") == text.size() - 1;
}

}  // namespace

std::string::size_type LastDelimiter(const std::string& text) {
  return LastOf(text, "\\:");
}

std::string ExtractFilePath(const std::string& fileName) {
  auto at = LastDelimiter(fileName);
  return at == std::string::npos ? std::string() : fileName.substr(0, at + 1);
}

std::string ExtractFileDir(const std::string& fileName) {
  std::string path = ExtractFilePath(fileName);
  if (!EndsInBackslash(path)) return path;
  // A drive root or a doubled backslash keeps its backslash.
  std::string before = path.substr(0, path.size() - 1);
  if (!before.empty() && LastDelimiter(before) == before.size() - 1) return path;
  return before;
}

std::string ExtractFileName(const std::string& fileName) {
  auto at = LastDelimiter(fileName);
  return at == std::string::npos ? fileName : fileName.substr(at + 1);
}

std::string ExtractFileNameWithoutExt(const std::string& fileName) {
  std::string name = ExtractFileName(fileName);
  auto dot = LastOf(name, ".");
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string ExcludeTrailingBackslash(const std::string& path) {
  return EndsInBackslash(path) ? path.substr(0, path.size() - 1) : path;
}
