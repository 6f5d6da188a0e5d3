// SPDX-License-Identifier: GPL-3.0-or-later
// How many processors the program may use.
#pragma once

namespace kbx::host {

// The processors the calling thread may run on: its affinity mask, which taskset, a container's
// cpuset or a cgroup set narrower than the machine; the machine's count when the mask cannot be
// read. At least 1.
unsigned UsableCores();

}  // namespace kbx::host
