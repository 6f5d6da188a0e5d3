// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows view of the file system: drive Z: is the Linux root.
// "/usr/local/bin/Kestrelbox" is "Z:\usr\local\bin\Kestrelbox". Paths are ANSI on the Windows
// side and UTF-8 on the Linux side. A path the mapping cannot place is refused with
// ERROR_PATH_NOT_FOUND as the last error, never guessed.
#pragma once
#include <optional>
#include <string>
#include <string_view>

// A Windows path ("Z:\dir\file", "z:/dir/file") as a Linux path; none for a relative path,
// another drive, a UNC path or a drive-relative "Z:file".
std::optional<std::string> WindowsToLinuxPath(std::string_view windowsPath);
// An absolute Linux path as a Windows path; none for a relative path or a name holding a
// backslash, which Windows would read as a separator.
std::optional<std::string> LinuxToWindowsPath(std::string_view linuxPath);
// LinuxToWindowsPath for a file whose path is taken apart by the Windows path rules (the
// executable's own): none also when the file's own name holds a colon, which those rules read as
// a delimiter ("Kestrel:box" would be named "box"). A colon in a folder's name stays: the last
// backslash comes after it.
std::optional<std::string> LinuxToWindowsFilePath(std::string_view linuxPath);
