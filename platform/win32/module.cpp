// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/module.h"

#include <cstring>

#include "platform/host/host.h"
#include "platform/win32/paths.h"
#include "platform/winbase/errors.h"

// Turns the host's executable path into its Windows form and copies it out under the system call's
// buffer rules, on which the growing loop of the second function depends.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR filename, DWORD size) {
  if (hModule != nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  auto path = LinuxToWindowsFilePath(kbx::host::CurrentHost().ExecutablePath());
  if (!path) {
    if (size > 0 && filename != nullptr) filename[0] = '\0';  // a reader of the text finds none
    return 0;
  }
  if (size == 0 || filename == nullptr) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Equal length is already too long, as the NUL needs a byte: 10 characters with size 10 copy 9
  // and return 10.
  if (path->size() >= size) {
    std::memcpy(filename, path->data(), size - 1);
    filename[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(filename, path->c_str(), path->size() + 1);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path->size());
}

std::string ExecutableFileName() {
  std::string path(MAX_PATH + 1, '\0');
  for (;;) {
    DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // Less than the size means a whole path, or 0 on failure, which gives an empty string.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}
