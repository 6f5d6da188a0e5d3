// The real machine: uname, /etc/os-release, /proc/self/exe. It has no registry.
// Its version record carries the layer's own platform id for Linux, the kernel release as major,
// minor and build, and the distribution's PRETTY_NAME as the service-pack text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/host/host.h"

namespace kbx::host {

class LinuxHost final : public Host {
 public:
  VersionRecordOffer VersionOffer() const override;
  VersionRecord Version() const override;
  std::optional<RegistryKey> LocalMachineKey(const std::string& path) const override;
  std::string ExecutablePath() const override;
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

}  // namespace kbx::host
