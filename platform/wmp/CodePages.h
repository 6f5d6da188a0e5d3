// SPDX-License-Identifier: GPL-3.0-or-later
// The pages of code and constant data that the program and the libraries it started with have
// mapped in. Start-up, dialogs and a rebuild run through much toolkit code that playing never
// touches again, and those pages would stay counted in the program's resident memory for good.
#pragma once

// Unmaps, from this process only, the pages of the program's and its start-up libraries'
// read-only segments. They stay in the page cache: code that runs again faults its page back in
// without reading the disk. Written pages (relocations, data) are never touched. Returns the
// number of bytes of address space it went over (0 when none was recorded).
long ReleaseCodePages();

// What the process holds and no longer uses goes back: memory its threads freed (malloc_trim),
// then the code pages above. For the quiet moment after heavy work: a rebuild, a file's start.
void ReleaseUnusedMemory();
