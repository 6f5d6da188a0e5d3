// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/heap.h"

#include <malloc.h>

#include <thread>

namespace kbx::host {

void LimitHeapArenas() {
  mallopt(M_ARENA_MAX, 2);
}

void ReturnFreedMemory() {
  malloc_trim(0);
}

void ReturnFreedMemoryAside() {
  // malloc_trim walks every arena and may take milliseconds: on a short-lived thread of its own,
  // the GUI thread goes on drawing meanwhile.
  std::thread([] { malloc_trim(0); }).detach();
}

}  // namespace kbx::host
