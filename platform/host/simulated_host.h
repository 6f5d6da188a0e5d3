// A host whose facts a test sets: any Windows version record, registry keys, no record at all,
// or a version record that cannot be read.
#pragma once
#include <map>
#include <string>

#include "platform/host/host.h"

namespace kbx::host {

class SimulatedHost final : public Host {
 public:
  VersionRecordOffer offer{true, true};
  VersionRecord version;
  std::map<std::string, RegistryKey> localMachine;  // key paths compared without case
  std::string executablePath = "/opt/kestrelbox/Kestrelbox";
  // Fault injection: while above zero, Version() counts it down and raises instead of answering.
  mutable int versionFaults = 0;

  VersionRecordOffer VersionOffer() const override { return offer; }
  VersionRecord Version() const override;
  std::optional<RegistryKey> LocalMachineKey(const std::string& path) const override;
  std::string ExecutablePath() const override { return executablePath; }

  // Adds a REG_SZ value (with its terminating NUL) under `path`, creating the key.
  void SetStringValue(const std::string& path, const std::string& name, const std::string& text);
};

// Installs a simulated host for the lifetime of a scope and restores the previous one after.
class ScopedHost {
 public:
  explicit ScopedHost(Host& host);
  ~ScopedHost();
  ScopedHost(const ScopedHost&) = delete;
  ScopedHost& operator=(const ScopedHost&) = delete;

 private:
  Host* previous_;
};

}  // namespace kbx::host
