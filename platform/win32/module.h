// SPDX-License-Identifier: GPL-3.0-or-later
// The running executable's own path, as the system reports it for the process's module.
#pragma once
#include <string>

#include "platform/winbase/types.h"

// Only the process's own module (hModule null) is known. Copies the Windows-view path in the ANSI
// code page and returns its length. When the buffer is too small the path is cut to size - 1
// characters, terminated, and the call returns `size` with ERROR_INSUFFICIENT_BUFFER. Never
// writes past `size` bytes. A path with no Windows form that the path rules read back whole (a
// backslash in a name, a colon in the file's own name) gives 0 with ERROR_PATH_NOT_FOUND and
// an empty text in the buffer: no path rather than a wrong one.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR filename, DWORD size);

// The executable's whole path, however long: GetModuleFileNameA with a buffer that grows until
// the path fits. Every reader of the executable's path uses this.
std::string ExecutableFileName();
