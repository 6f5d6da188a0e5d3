// SPDX-License-Identifier: GPL-3.0-or-later
// The process's heap as glibc keeps it.
//
// glibc gives threads arenas of their own, up to eight per core. libmpv starts demuxer and
// decoder threads for every file; each new one may take an arena of its own, and what it leaves
// there, freed or not, pins pages that no other thread reuses: private memory grew by about
// 200 KiB a file, for good. Two arenas keep the GUI thread's allocations apart from the
// player's threads and let the player's threads reuse what each other freed.
#pragma once

namespace kbx::host {

// Limits the heap to two arenas. Call before the program starts threads of its own.
void LimitHeapArenas();

// Returns what glibc's arenas hold free (malloc_trim). For a quiet moment after heavy work: a
// rebuild, a file's start.
void ReturnFreedMemory();
// The same, on a thread of its own, so that the caller does not wait for it.
void ReturnFreedMemoryAside();

}  // namespace kbx::host
