// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/registry.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/host/host.h"
#include "platform/winbase/errors.h"
#include "platform/winbase/strings.h"

namespace {

// The mask comes to 0x20319. KEY_WRITE (0x20006) shares the 0x20000 bit with it, but its 0x6 bits
// fall outside, so a request for it is denied.
constexpr REGSAM kGrantedRights = KEY_READ | KEY_WOW64_64KEY | KEY_WOW64_32KEY;

// `path` is relative to HKEY_LOCAL_MACHINE and never empty here, since opening the root adds no
// entry. `contents` is what the host gave at open time; queries read it without asking the host
// again.
struct OpenKey {
  std::string path;
  REGSAM access = 0;
  kbx::host::RegistryKey contents;
};

// The open keys by handle. Handles are made up, so a stale or foreign one is never dereferenced.
struct KeyTable {
  std::mutex mutex;
  std::map<HKEY, OpenKey> keys;
  // Grows by 4 and is never reused, so a closed handle stays invalid. Its values are multiples of
  // 4 and cannot equal HKEY_LOCAL_MACHINE, 0x80000002.
  std::uintptr_t next = 0x1000;
};

KeyTable& Keys() {
  static KeyTable table;
  return table;
}

LSTATUS Status(DWORD code) {
  return static_cast<LSTATUS>(code);
}

}  // namespace

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM samDesired, HKEY* result) {
  if (result == nullptr) return Status(ERROR_INVALID_PARAMETER);
  *result = nullptr;
  const std::string sub = subKey ? subKey : "";
  std::string path;
  if (key != HKEY_LOCAL_MACHINE) {
    auto& table = Keys();
    // Held only while the parent's path is copied: the host is asked without the lock, and the
    // mutex, which is not recursive, is taken again below.
    std::lock_guard lock(table.mutex);
    auto it = table.keys.find(key);
    if (it == table.keys.end()) return Status(ERROR_INVALID_HANDLE);
    path = it->second.path;
  }
  if (samDesired & ~kGrantedRights) return Status(ERROR_ACCESS_DENIED);
  if (path.empty() && sub.empty()) {
    *result = HKEY_LOCAL_MACHINE;
    return Status(ERROR_SUCCESS);
  }
  // "Software" and "Kbx" join as "Software\Kbx". An empty subKey on an open key opens the same
  // path again, under a new handle with its own rights.
  if (!path.empty() && !sub.empty()) path += '\\';
  path += sub;

  auto contents = kbx::host::CurrentHost().LocalMachineKey(path);
  if (!contents) return Status(ERROR_FILE_NOT_FOUND);

  auto& table = Keys();
  std::lock_guard lock(table.mutex);
  HKEY handle = reinterpret_cast<HKEY>(table.next);
  table.next += 4;
  table.keys.emplace(handle, OpenKey{std::move(path), samDesired, std::move(*contents)});
  *result = handle;
  return Status(ERROR_SUCCESS);
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD* reserved, DWORD* type, BYTE* data,
                         DWORD* dataSize) {
  if (reserved != nullptr || (data != nullptr && dataSize == nullptr)) {
    return Status(ERROR_INVALID_PARAMETER);
  }
  if (key == HKEY_LOCAL_MACHINE) return Status(ERROR_FILE_NOT_FOUND);  // the root has no values

  auto& table = Keys();
  // Held until return because `value` points into the table entry, which a concurrent RegCloseKey
  // would destroy.
  std::lock_guard lock(table.mutex);
  auto it = table.keys.find(key);
  if (it == table.keys.end()) return Status(ERROR_INVALID_HANDLE);
  if (!(it->second.access & KEY_QUERY_VALUE)) return Status(ERROR_ACCESS_DENIED);

  const char* name = valueName ? valueName : "";
  const kbx::host::RegistryValue* value = nullptr;
  for (const auto& [candidate, stored] : it->second.contents.values) {
    if (lstrcmpiA(candidate.c_str(), name) == 0) {
      value = &stored;
      break;
    }
  }
  if (value == nullptr) return Status(ERROR_FILE_NOT_FOUND);

  const auto size = static_cast<DWORD>(value->data.size());
  if (type) *type = value->type;
  if (data == nullptr) {
    if (dataSize) *dataSize = size;
    return Status(ERROR_SUCCESS);
  }
  // *dataSize brings the capacity in and takes the size out, so compare before overwriting it: 4
  // bytes offered for a 10-byte value give ERROR_MORE_DATA and 10.
  const bool fits = *dataSize >= size;
  *dataSize = size;
  if (!fits) return Status(ERROR_MORE_DATA);
  if (size > 0) std::memcpy(data, value->data.data(), size);
  return Status(ERROR_SUCCESS);
}

LSTATUS RegCloseKey(HKEY key) {
  if (key == HKEY_LOCAL_MACHINE) return Status(ERROR_SUCCESS);
  auto& table = Keys();
  std::lock_guard lock(table.mutex);
  // A second close of the same handle erases nothing and gives ERROR_INVALID_HANDLE.
  return Status(table.keys.erase(key) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE);
}

std::size_t OpenRegistryKeyCount() {
  auto& table = Keys();
  std::lock_guard lock(table.mutex);
  return table.keys.size();
}
