// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/psapi.h"

#include <strings.h>

#include <cstring>
#include <string_view>

#include "platform/host/host.h"
#include "platform/win32/sysinfo.h"
#include "platform/winbase/errors.h"

namespace {

// Reached only through the address stored in g_modules, so its parameters must stay in step with
// GetProcessMemoryInfoProc: the cast to FARPROC there hides a mismatch from the compiler. The
// checks run handle, pointer, size; the first that fails sets the last error, and the record stays
// untouched.
BOOL ProcessStatusGetProcessMemoryInfo(HANDLE Process, PROCESS_MEMORY_COUNTERS* ppsmemCounters,
                                       DWORD cb) {
  if (Process != GetCurrentProcess()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (ppsmemCounters == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A larger cb passes too, but only this structure's bytes are written.
  if (cb < sizeof(PROCESS_MEMORY_COUNTERS)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // One snapshot fills the whole record, so its fields come from the same host call.
  const kbx::host::ProcessMemoryFacts facts = kbx::host::CurrentHost().ProcessMemory();
  PROCESS_MEMORY_COUNTERS& counters = *ppsmemCounters;
  counters.cb = sizeof(PROCESS_MEMORY_COUNTERS);
  counters.PageFaultCount = static_cast<DWORD>(facts.pageFaultCount);
  counters.PeakWorkingSetSize = facts.peakWorkingSetSize;
  counters.WorkingSetSize = facts.workingSetSize;
  counters.QuotaPeakPagedPoolUsage = facts.quotaPeakPagedPoolUsage;
  counters.QuotaPagedPoolUsage = facts.quotaPagedPoolUsage;
  counters.QuotaPeakNonPagedPoolUsage = facts.quotaPeakNonPagedPoolUsage;
  counters.QuotaNonPagedPoolUsage = facts.quotaNonPagedPoolUsage;
  counters.PagefileUsage = facts.pagefileUsage;
  counters.PeakPagefileUsage = facts.peakPagefileUsage;
  return TRUE;
}

struct Entry {
  const char* name;
  FARPROC address;
};

// A module of the table: its file name, its entries, and what the host says of it.
struct Module {
  const char* fileName;
  // GetProcAddress walks the whole array, so the bound must equal the number of entries listed: a
  // spare slot would hand strcmp a null name.
  Entry entries[1];
  // A function, not a stored answer, so that each lookup asks the host that is current then.
  kbx::host::ModuleOffer (*offer)();
};

kbx::host::ModuleOffer ProcessStatusOffer() {
  return kbx::host::CurrentHost().ProcessStatusModule();
}

// Static storage keeps each element's address valid as a handle for the life of the process.
Module g_modules[] = {
    {"psapi.dll",
     {{"GetProcessMemoryInfo", reinterpret_cast<FARPROC>(&ProcessStatusGetProcessMemoryInfo)}},
     &ProcessStatusOffer},
};

// The handle a module answers with: the host's choice, or the table entry's address.
HMODULE HandleOf(Module& module) {
  const std::uintptr_t chosen = module.offer().handle;
  return chosen != 0 ? reinterpret_cast<HMODULE>(chosen) : static_cast<HMODULE>(&module);
}

// A host-chosen handle is only compared, never dereferenced, so a value such as 5 is harmless. The
// table address is accepted as well, even while the host chooses another value.
Module* ModuleByHandle(HMODULE handle) {
  if (handle == nullptr) return nullptr;
  for (Module& module : g_modules) {
    if (handle == static_cast<HMODULE>(&module) || handle == HandleOf(module)) return &module;
  }
  return nullptr;
}

// Whether a file name (any folder dropped, ".dll" assumed without an extension) names `module`.
bool Names(std::string_view name, const Module& module) {
  const std::size_t slash = name.find_last_of("\\/");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  std::string_view wanted = module.fileName;
  // "PSAPI" has no dot, so it is compared with "psapi"; "C:\x\PSAPI.DLL" loses its folder and is
  // compared with "psapi.dll".
  if (name.find('.') == std::string_view::npos) wanted = wanted.substr(0, wanted.rfind('.'));
  // Equal lengths are required first, so a mere prefix never matches and strncasecmp stays inside
  // both views.
  return name.size() == wanted.size() &&
         strncasecmp(name.data(), wanted.data(), wanted.size()) == 0;
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR lpLibFileName) {
  if (lpLibFileName != nullptr) {
    for (Module& module : g_modules) {
      if (Names(lpLibFileName, module) && module.offer().present) return HandleOf(module);
    }
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  Module* module = ModuleByHandle(hModule);
  if (module == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // A name whose pointer is below 0x10000 is an ordinal; the table exports by name only.
  if (reinterpret_cast<std::uintptr_t>(lpProcName) >= 0x10000 && module->offer().hasEntryPoint) {
    // The match is exact: "getprocessmemoryinfo" ends in ERROR_PROC_NOT_FOUND.
    for (const Entry& entry : module->entries) {
      if (std::strcmp(entry.name, lpProcName) == 0) return entry.address;
    }
  }
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

// Loads are not counted, so freeing the same handle twice succeeds both times.
BOOL FreeLibrary(HMODULE hLibModule) {
  if (ModuleByHandle(hLibModule) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
