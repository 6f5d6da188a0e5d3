// SPDX-License-Identifier: GPL-3.0-or-later
// A host whose facts a test sets: any Windows version record, registry keys, no record at all,
// or a version record that cannot be read. The environment is the process's own.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

  MemoryFacts memory;
  ProcessMemoryFacts processMemory;
  ProcessTimeFacts processTimes;
  std::int64_t systemTimeNow = 0;
  TimeZoneFacts timeZone;
  CalendarTime localTimeNow;
  std::string thousandsSeparator = ",", decimalSeparator = ".";
  ModuleOffer processStatusModule;
  std::optional<ScreenRect> workArea = ScreenRect{0, 0, 1024, 738};
  std::map<ShellFolder, std::string> shellFolders;
  // Every Launch call, and the errno value it answers.
  mutable std::vector<std::pair<std::vector<std::string>, std::string>> launches;
  int launchError = 0;

  // Called with the figure's name ("Memory", "ProcessTimes", ...) before each figure is
  // answered: a test observes the caller from inside, or raises to make the figure fail.
  std::function<void(std::string_view figure)> figureHook;
  template <typename Fact>
  Fact Figure(std::string_view name, const Fact& fact) const {
    if (figureHook) figureHook(name);
    return fact;
  }

  MemoryFacts Memory() const override { return Figure("Memory", memory); }
  ProcessMemoryFacts ProcessMemory() const override {
    return Figure("ProcessMemory", processMemory);
  }
  ProcessTimeFacts ProcessTimes() const override { return Figure("ProcessTimes", processTimes); }
  std::int64_t SystemTimeNow() const override { return Figure("SystemTimeNow", systemTimeNow); }
  TimeZoneFacts TimeZone() const override { return Figure("TimeZone", timeZone); }
  CalendarTime LocalTimeNow() const override { return Figure("LocalTimeNow", localTimeNow); }
  std::string ThousandsSeparator() const override {
    return Figure("ThousandsSeparator", thousandsSeparator);
  }
  std::string DecimalSeparator() const override {
    return Figure("DecimalSeparator", decimalSeparator);
  }
  ModuleOffer ProcessStatusModule() const override {
    return Figure("ProcessStatusModule", processStatusModule);
  }
  std::optional<ScreenRect> WorkArea() const override { return workArea; }
  std::optional<std::string> ShellFolderPath(ShellFolder folder) const override {
    auto it = shellFolders.find(folder);
    return it == shellFolders.end() ? std::nullopt : std::optional(it->second);
  }
  int Launch(const std::vector<std::string>& argv, const std::string& directory) const override {
    launches.emplace_back(argv, directory);
    return launchError;
  }
  // The process's real environment, which tests set with setenv: Linux gives it.
  std::optional<std::string> EnvironmentValue(const std::string& name) const override;
  std::optional<std::string> SessionBusAddress() const override;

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
