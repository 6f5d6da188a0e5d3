// SPDX-License-Identifier: GPL-3.0-or-later
// Where the built version fixtures are, in the Linux and in the Windows view.
#pragma once
#include <string>

#include "platform/win32/paths.h"

// The Linux path of a built fixture ("two_versions.res", "padded_values.dll").
inline std::string VersionFixturePath(const std::string& name) {
  return std::string(KBX_VERSION_FIXTURE_DIR) + "/" + name;
}
// A Linux path in the Windows view.
inline std::string Windows(const std::string& linuxPath) {
  return LinuxToWindowsPath(linuxPath).value();
}
// A built fixture in the Windows view.
inline std::string Fixture(const std::string& name) {
  return Windows(VersionFixturePath(name));
}
