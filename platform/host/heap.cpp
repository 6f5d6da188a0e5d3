// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/heap.h"

#include <malloc.h>

namespace kbx::host {

void LimitHeapArenas() {
  mallopt(M_ARENA_MAX, 2);
}

void ReturnFreedMemory() {
  malloc_trim(0);
}

}  // namespace kbx::host
