// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/gpu.h"

#include <filesystem>
#include <system_error>

namespace kbx::host {

bool GpuDevicePresent() {
  std::error_code error;
  if (std::filesystem::exists("/dev/nvidia0", error)) return true;
  // When /dev/dri cannot be opened, this overload sets `error` and yields the end iterator instead
  // of throwing, so the loop is skipped.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

}  // namespace kbx::host
