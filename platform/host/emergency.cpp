// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/emergency.h"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace kbx::host {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<EmergencyId, std::function<void()>> work;
  EmergencyId next = 1;
  std::atomic<bool> ending{false};
  std::condition_variable never;  // waited on with a bound; the process ends first
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // never destroyed: used while the process ends
  return *registry;
}

[[noreturn]] void EndNow(int status) {
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace

EmergencyId AddEmergencyShutdown(std::function<void()> work) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  const EmergencyId id = registry.next++;
  registry.work.emplace(id, std::move(work));
  return id;
}

void RemoveEmergencyShutdown(EmergencyId id) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.work.erase(id);
}

void AwaitProcessEnd(int status) {
  Registry& registry = TheRegistry();
  std::unique_lock lock(registry.mutex);
  registry.never.wait_for(lock, kEmergencyBound);
  EndNow(status);
}

void EndProcessNow(int status) {
  Registry& registry = TheRegistry();
  if (registry.ending.exchange(true)) AwaitProcessEnd(status);
  // The work may hang on what is gone: a watchdog ends the process at the bound.
  try {
    std::thread([status] { AwaitProcessEnd(status); }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the work runs unguarded.
  }
  std::vector<std::function<void()>> work;
  {
    std::lock_guard lock(registry.mutex);
    for (auto it = registry.work.rbegin(); it != registry.work.rend(); ++it) {
      work.push_back(it->second);
    }
  }
  for (const auto& step : work) step();
  EndNow(status);
}

}  // namespace kbx::host
