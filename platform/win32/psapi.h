// SPDX-License-Identifier: GPL-3.0-or-later
// Modules loaded at run time, and the process-status module, the one module there is.
// The layer has no Windows libraries to map: a small table of modules that the layer implements
// stands in for them. "PSAPI.dll" offers "GetProcessMemoryInfo"; the host says whether the module
// can be found and whether it offers that entry (a simulated host can take either away).
// A module handle stays valid for the life of the process: the layer's modules are never unmapped.
#pragma once
#include "platform/winbase/types.h"

// Win32 codes of the loader.

// An entry point as GetProcAddress gives it; the caller casts it to the entry's own type. A
// function of no arguments and no result, the one type that casts to any other without warnings.
using FARPROC = void (*)();

// Loads a module of the table by file name: letters in any case, ".dll" assumed when there is no
// extension, any folder ignored. Returns its handle (a value the host may set, even one below 32),
// or null with ERROR_MOD_NOT_FOUND for a name the table lacks or a module the host says is missing.
HMODULE LoadLibraryA(LPCSTR lpLibFileName);

// The address of an entry of a loaded module, by its exact name. Null with ERROR_INVALID_HANDLE
// for a handle LoadLibraryA did not give, ERROR_PROC_NOT_FOUND for an entry the module does not
// offer (or offers by ordinal only: none here).
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);

// TRUE for a handle LoadLibraryA gave, which stays usable (the module stays mapped); FALSE with
// ERROR_INVALID_HANDLE for any other.
BOOL FreeLibrary(HMODULE hLibModule);

// --- The process-status module's record ---

struct PROCESS_MEMORY_COUNTERS {
  DWORD cb;                           // set by the call to sizeof(PROCESS_MEMORY_COUNTERS)
  DWORD PageFaultCount;               // /proc/self/stat minflt + majflt, low 32 bits
  SIZE_T PeakWorkingSetSize;          // VmHWM, or the highest VmRSS seen if that is higher
  SIZE_T WorkingSetSize;              // /proc/self/status VmRSS
  SIZE_T QuotaPeakPagedPoolUsage;     // highest VmPTE seen by the layer
  SIZE_T QuotaPagedPoolUsage;         // VmPTE: the process's page tables, its nearest kernel pool
  SIZE_T QuotaPeakNonPagedPoolUsage;  // 0: Linux accounts no such pool to a process
  SIZE_T QuotaNonPagedPoolUsage;      // 0, as above
  SIZE_T PagefileUsage;               // private bytes: RssAnon + VmSwap (anonymous pages)
  SIZE_T PeakPagefileUsage;           // highest private bytes seen by the layer
};
static_assert(sizeof(PROCESS_MEMORY_COUNTERS) == 8 + 8 * sizeof(SIZE_T));

// The type of "GetProcessMemoryInfo": fills the counters of the current process (its
// pseudo-handle only; any other gives ERROR_INVALID_HANDLE) when cb is at least the record's
// size, else FALSE with ERROR_INSUFFICIENT_BUFFER; a null record gives ERROR_INVALID_PARAMETER.
using GetProcessMemoryInfoProc = BOOL (*)(HANDLE Process, PROCESS_MEMORY_COUNTERS* ppsmemCounters,
                                          DWORD cb);
