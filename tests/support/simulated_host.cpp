// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/simulated_host.h"

#include <strings.h>

#include <stdexcept>

#include "platform/host/linux_host.h"

namespace kbx::host {

// The count drops before the throw, so with versionFaults at 2 two calls raise and the third
// returns the record.
VersionRecord SimulatedHost::Version() const {
  if (versionFaults > 0) {
    --versionFaults;
    throw std::runtime_error("simulated host: the version record cannot be read");
  }
  return version;
}

// The map orders its keys with case, so find() would miss other spellings; this walk returns the
// first match in map order.
std::optional<RegistryKey> SimulatedHost::LocalMachineKey(const std::string& path) const {
  for (const auto& [name, key] : localMachine) {
    if (strcasecmp(name.c_str(), path.c_str()) == 0) return key;
  }
  return std::nullopt;
}

void SimulatedHost::SetStringValue(const std::string& path, const std::string& name,
                                   const std::string& text) {
  RegistryValue value;
  value.type = 1;  // REG_SZ
  value.data.assign(text.begin(), text.end());
  value.data.push_back(0);
  // Indexing goes by exact spelling: a path that differs only in case makes a second key, and
  // LocalMachineKey finds just one of them.
  localMachine[path].values[name] = value;
}

std::optional<std::string> SimulatedHost::EnvironmentValue(const std::string& name) const {
  return LinuxHost().EnvironmentValue(name);
}

std::optional<std::string> SimulatedHost::SessionBusAddress() const {
  return LinuxHost().SessionBusAddress();
}

// Only pointers are kept, so both hosts must outlive the scope, and nested scopes must end in
// reverse order.
ScopedHost::ScopedHost(Host& host) : previous_(&CurrentHost()) {
  SetCurrentHost(&host);
}
ScopedHost::~ScopedHost() {
  SetCurrentHost(previous_);
}

}  // namespace kbx::host
