// SPDX-License-Identifier: GPL-3.0-or-later
// The unit Info: the information dialog and the free routines behind it.
// Its start-up initialises COM on the GUI thread and its shutdown uninitialises it, once per run.
#pragma once
#include <array>
#include <string>

#include "platform/winbase/types.h"

// The twelve standard keys of a version resource's string table, in their standard order.
extern const std::array<const char*, 12> VersionInfoKeys;

// One string value of a file's version resource, looked up under the first translation and
// trimmed of blanks and control characters; empty when anything is missing.
std::string GetVersionInfoValue(const std::string& key, const std::string& filePath);

// One line naming the running operating system. Never fails.
std::string GetWindowsDescription();
// The detailed and the basic description; either may raise.
std::string GetDetailedWindowsVersion();
std::string GetBasicWindowsVersion();
// The name of a platform id: "Windows 3.1", "Windows 95", "Windows NT", "Linux", else empty.
std::string PlatformName(DWORD platformId);

// Creates the information dialog, shows it modally and destroys it.
void ShowInfoDialog();
