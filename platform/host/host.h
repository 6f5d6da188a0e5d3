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

class Host {
 public:
  virtual ~Host() = default;

  virtual VersionRecordOffer VersionOffer() const = 0;
  virtual VersionRecord Version() const = 0;

  // A key under HKEY_LOCAL_MACHINE by its path ("SYSTEM\\CurrentControlSet\\..."), or none.
  virtual std::optional<RegistryKey> LocalMachineKey(const std::string& path) const = 0;

  // The full path of the running executable in the host's own (UTF-8, POSIX) form.
  virtual std::string ExecutablePath() const = 0;
};

// The host the layer consults. The Linux host unless a test installed another.
Host& CurrentHost();
// Installs `host` (not owned) for the layer; nullptr restores the Linux host.
void SetCurrentHost(Host* host);

}  // namespace kbx::host
