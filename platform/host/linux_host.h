// SPDX-License-Identifier: GPL-3.0-or-later
// The real machine: uname, /etc/os-release, /proc/self/exe. It has no registry.
// Its version record carries the layer's own platform id for Linux, the kernel release as major,
// minor and build, and the distribution's PRETTY_NAME as the service-pack text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host/host.h"

namespace kbx::host {

class LinuxHost final : public Host {
 public:
  VersionRecordOffer VersionOffer() const override;
  VersionRecord Version() const override;
  std::optional<RegistryKey> LocalMachineKey(const std::string& path) const override;
  std::string ExecutablePath() const override;

  // linux_host_figures.cpp: /proc, sysinfo, getrusage, the tz database, the user's locale.
  MemoryFacts Memory() const override;
  ProcessMemoryFacts ProcessMemory() const override;
  ProcessTimeFacts ProcessTimes() const override;
  std::int64_t SystemTimeNow() const override;
  TimeZoneFacts TimeZone() const override;
  CalendarTime LocalTimeNow() const override;
  std::string ThousandsSeparator() const override;
  std::string DecimalSeparator() const override;
  ModuleOffer ProcessStatusModule() const override { return {}; }

  // A locale's numeric separators, UTF-8; each empty when the locale has none.
  struct NumericSeparators {
    std::string thousands, decimal;
  };
  // The LC_NUMERIC separators of the named locale; "" names the user's (LC_ALL, else
  // LC_NUMERIC, else LANG). None when that locale is not installed. The process's own locale
  // is never changed.
  static std::optional<NumericSeparators> NumericSeparatorsOf(const std::string& localeName);

  // linux_host_desktop.cpp: the screen, the XDG user folders, posix_spawn.
  std::optional<ScreenRect> WorkArea() const override;
  std::optional<std::string> ShellFolderPath(ShellFolder folder) const override;
  int Launch(const std::vector<std::string>& argv, const std::string& directory) const override;

  // linux_host_environment.cpp: getenv, and the session bus's socket.
  std::optional<std::string> EnvironmentValue(const std::string& name) const override;
  std::optional<std::string> SessionBusAddress() const override;
};

// The PRETTY_NAME of an os-release file's text, unquoted as the shell would; the last assignment
// counts. "Linux" (the format's default) when it is missing or empty.
std::string PrettyNameFromOsRelease(const std::string& text);
// Major, minor and build (patch) of a kernel release such as "6.1.0-18-amd64": the leading
// dot-separated decimal numbers; a missing or unreadable one is 0.
void ParseKernelRelease(const std::string& release, std::uint32_t& major, std::uint32_t& minor,
                        std::uint32_t& build);
// The longest prefix of UTF-8 `text` of at most `maxBytes` bytes that ends between characters.
std::string Utf8Prefix(const std::string& text, std::size_t maxBytes);
// A value of a bus address with every byte outside [-0-9A-Za-z_/.\*] as %XX (upper-case hex).
std::string EscapeBusAddressValue(std::string_view value);

}  // namespace kbx::host
