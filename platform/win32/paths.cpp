// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/paths.h"

#include "platform/win32/filenames.h"
#include "platform/winbase/codepage.h"
#include "platform/winbase/errors.h"

namespace {

std::nullopt_t Refuse() {
  SetLastError(ERROR_PATH_NOT_FOUND);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> WindowsToLinuxPath(std::string_view windowsPath) {
  if (windowsPath.size() < 3 || (windowsPath[0] != 'Z' && windowsPath[0] != 'z') ||
      windowsPath[1] != ':' || (windowsPath[2] != '\\' && windowsPath[2] != '/')) {
    return Refuse();
  }
  // Convert first: in a double-byte code page a trail byte may be 0x5C and is no separator.
  std::string linuxPath = AnsiToUtf8(windowsPath.substr(2));
  for (char& c : linuxPath) {
    if (c == '\\') c = '/';
  }
  return linuxPath;
}

std::optional<std::string> LinuxToWindowsPath(std::string_view linuxPath) {
  if (linuxPath.empty() || linuxPath[0] != '/' || linuxPath.find('\\') != std::string_view::npos) {
    return Refuse();
  }
  std::string windows = "Z:" + Utf8ToAnsi(linuxPath);
  for (char& c : windows) {
    if (c == '/') c = '\\';
  }
  return windows;
}

std::optional<std::string> LinuxToWindowsFilePath(std::string_view linuxPath) {
  auto windows = LinuxToWindowsPath(linuxPath);
  if (!windows) return windows;
  // The drive's colon is never the last delimiter: a backslash follows it.
  const auto last = LastDelimiter(*windows);
  if (last != std::string::npos && (*windows)[last] == ':') return Refuse();
  return windows;
}
