// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the machine has a GPU that OpenGL could draw on.
#pragma once

namespace kbx::host {

// True when a GPU's device node is there: a DRM render node (/dev/dri/renderD*) or NVIDIA's
// own (/dev/nvidia0). Without one, OpenGL can only render in software. A node's presence alone
// does not promise a driver that uses it.
bool GpuDevicePresent();

}  // namespace kbx::host
