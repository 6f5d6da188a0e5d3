// SPDX-License-Identifier: GPL-3.0-or-later
// The process's end when it cannot go on (its display is gone): work registered here runs once,
// newest first, on the thread that ends the process, and then the process ends with _exit, so no
// static destructor or exit handler runs while other threads (libmpv's) still work. The whole
// end is bounded: if the work has not finished within kEmergencyBound, the process ends anyway.
// Thread-safe.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>

namespace kbx::host {

inline constexpr std::chrono::milliseconds kEmergencyBound{3000};

using EmergencyId = std::uint64_t;

// Registers `work` (which must not throw and must not wait on the GUI thread's event loop).
EmergencyId AddEmergencyShutdown(std::function<void()> work);
void RemoveEmergencyShutdown(EmergencyId id);

// Runs the registered work, then ends the process with `status`. A second caller, while the first
// runs, waits for that end (at most kEmergencyBound) instead.
[[noreturn]] void EndProcessNow(int status);
// Waits (at most kEmergencyBound) for another thread's EndProcessNow, then ends the process with
// `status` itself: for a thread that must not run the work (libmpv's own).
[[noreturn]] void AwaitProcessEnd(int status);

}  // namespace kbx::host
