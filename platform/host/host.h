// SPDX-License-Identifier: GPL-3.0-or-later
// Host: every fact the platform layer reads from the machine, behind one seam.
// The Linux host reads the real machine; the simulated host (tests) supplies Windows facts that
// Linux cannot give: a version record of any edition, registry keys, a missing record.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kbx::host {

// Platform id that the Linux host reports in its version record; none of Windows' 0-3.
constexpr std::uint32_t kPlatformIdLinux = 0x4C58;  // "LX"

// The operating system's own description of itself, in the shape of the Windows version record.
struct VersionRecord {
  std::uint32_t majorVersion = 0;
  std::uint32_t minorVersion = 0;
  std::uint32_t buildNumber = 0;
  std::uint32_t platformId = 0;
  std::string csdVersion;  // bytes in the ANSI code page; the record keeps at most 127 of them
  std::uint16_t servicePackMajor = 0;
  std::uint16_t servicePackMinor = 0;
  std::uint16_t suiteMask = 0;
  std::uint8_t productType = 0;
};

// Which sizes of the version record the system can fill.
struct VersionRecordOffer {
  bool extended = false;  // the 156-byte record
  bool basic = false;     // the 148-byte record
};

struct RegistryValue {
  std::uint32_t type = 0;  // REG_SZ, REG_DWORD, ...
  std::vector<std::uint8_t> data;
};

// A registry key: its values by name (names compare without case, as the registry does).
struct RegistryKey {
  std::map<std::string, RegistryValue> values;
};

// --- System figures (read on each call; bytes unless said otherwise) ---

// The machine's memory.
struct MemoryFacts {
  std::uint64_t totalPhys = 0, availPhys = 0;          // MemTotal, MemAvailable
  std::uint64_t totalPageFile = 0, availPageFile = 0;  // memory plus swap, and what is free of it
  std::uint64_t totalVirtual = 0, availVirtual = 0;    // address-space limit, limit minus VmSize
};

// The process's own memory counters.
struct ProcessMemoryFacts {
  std::uint64_t pageFaultCount = 0;                                          // minor + major faults
  std::uint64_t workingSetSize = 0, peakWorkingSetSize = 0;                  // VmRSS, VmHWM
  std::uint64_t quotaPagedPoolUsage = 0, quotaPeakPagedPoolUsage = 0;        // page tables (VmPTE)
  std::uint64_t quotaNonPagedPoolUsage = 0, quotaPeakNonPagedPoolUsage = 0;  // Linux: none, 0
  std::uint64_t pagefileUsage = 0, peakPagefileUsage = 0;  // private bytes and their peak
};

// Times in 100-nanosecond units; the creation time counts from 1601-01-01 UTC.
struct ProcessTimeFacts {
  std::int64_t creation = 0;
  std::int64_t kernel = 0;
  std::int64_t user = 0;
};

// A calendar time, local or UTC. dayOfWeek counts from Sunday (0).
struct CalendarTime {
  int year = 1601, month = 1, dayOfWeek = 1, day = 1;
  int hour = 0, minute = 0, second = 0, milliseconds = 0;
};

// The local time zone as Windows describes it: UTC = local + bias, in minutes.
struct TimeZoneFacts {
  std::int32_t bias = 0;
  std::int32_t standardBias = 0;
  std::int32_t daylightBias = 0;
  bool hasDaylightTime = false;            // the zone observes daylight-saving time at all
  bool daylightInForce = false;            // and it is in force now
  std::string standardName, daylightName;  // UTF-8
  // This year's changes to standard and to daylight time, as the wall clock read in the time
  // then ending; meaningful only with hasDaylightTime.
  CalendarTime standardDate, daylightDate;
};

// What a run-time loaded module offers: missing altogether, or present without an entry point.
struct ModuleOffer {
  bool present = true;
  bool hasEntryPoint = true;
  std::uintptr_t handle = 0;  // the handle a load answers; 0: the layer's own
};

// A screen rectangle; right and bottom exclusive.
struct ScreenRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// Folders of the desktop that the shell names.
enum class ShellFolder { Desktop, Startup, SendTo };

class Host {
 public:
  virtual ~Host() = default;

  virtual VersionRecordOffer VersionOffer() const = 0;
  virtual VersionRecord Version() const = 0;

  // A key under HKEY_LOCAL_MACHINE by its path ("SYSTEM\\CurrentControlSet\\..."), or none.
  virtual std::optional<RegistryKey> LocalMachineKey(const std::string& path) const = 0;

  // The full path of the running executable in the host's own (UTF-8, POSIX) form.
  virtual std::string ExecutablePath() const = 0;

  // --- figures ---
  virtual MemoryFacts Memory() const = 0;
  virtual ProcessMemoryFacts ProcessMemory() const = 0;
  virtual ProcessTimeFacts ProcessTimes() const = 0;
  // Now, in 100-nanosecond units since 1601-01-01 UTC.
  virtual std::int64_t SystemTimeNow() const = 0;
  virtual TimeZoneFacts TimeZone() const = 0;
  virtual CalendarTime LocalTimeNow() const = 0;
  // The user's numeric separators (UTF-8), each empty when the locale gives none.
  virtual std::string ThousandsSeparator() const = 0;
  virtual std::string DecimalSeparator() const = 0;
  // Whether the process-status module is there, and offers its memory-counters entry.
  virtual ModuleOffer ProcessStatusModule() const = 0;

  // --- desktop ---
  // The primary screen's work area (docks and panels excluded); none when no screen is known.
  virtual std::optional<ScreenRect> WorkArea() const = 0;
  // The Linux folder that stands for a shell folder; none when the desktop names none.
  virtual std::optional<std::string> ShellFolderPath(ShellFolder folder) const = 0;
  // Starts `argv` (argv[0] looked up in PATH) in `directory` (empty: the current one) without a
  // shell and without waiting for it. Returns 0 once started, else an errno value.
  virtual int Launch(const std::vector<std::string>& argv, const std::string& directory) const = 0;

  // --- the process's environment (read at each call) ---
  // The value of the environment variable `name`; none when it is not set (an empty value is a
  // value).
  virtual std::optional<std::string> EnvironmentValue(const std::string& name) const = 0;
  // The desktop's session bus: DBUS_SESSION_BUS_ADDRESS when it is set and not empty (none when
  // it is "disabled:", the value that puts the bus out of use, session_bus.h); else
  // "unix:path=$XDG_RUNTIME_DIR/bus" (the path percent-encoded as bus addresses are) when
  // XDG_RUNTIME_DIR is absolute and that socket exists; else none. Nothing else is tried: with
  // no bus announced, libdbus would autolaunch one of its own that nobody listens to.
  virtual std::optional<std::string> SessionBusAddress() const = 0;
};

// The host the layer consults. The Linux host unless a test installed another.
Host& CurrentHost();
// Installs `host` (not owned) for the layer; nullptr restores the Linux host.
void SetCurrentHost(Host* host);

}  // namespace kbx::host
