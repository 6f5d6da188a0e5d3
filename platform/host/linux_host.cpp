// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/linux_host.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

namespace kbx::host {
namespace {

Host* g_current = nullptr;

// The record's service-pack text holds 127 bytes and its terminator.
constexpr std::size_t kCsdVersionBytes = 127;

// A file that cannot be opened gives the same empty string as an empty one; Version relies on this
// to try the second os-release path.
std::string ReadFile(const char* path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// An os-release value is a shell word: '...' is literal, "..." takes \ before " \ $ ` and a
// bare backslash escapes any character.
std::string Unquote(const std::string& value) {
  std::string out;
  // Holds the quote character now open, or 0 outside quotes. Adjacent pieces join as in the shell:
  // 'a'"b" gives ab. Within double quotes, \$ gives $, but \n keeps its backslash.
  char quote = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (quote == '\'') {
      if (c == '\'') {
        quote = 0;
      } else {
        out += c;
      }
    } else if (quote == '"') {
      if (c == '"') {
        quote = 0;
      } else if (c == '\\' && i + 1 < value.size() &&
                 std::string_view("\"\\$`").find(value[i + 1]) != std::string_view::npos) {
        out += value[++i];
      } else {
        out += c;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '\\' && i + 1 < value.size()) {
      out += value[++i];
    } else {
      out += c;
    }
  }
  return out;
}

bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string PrettyNameFromOsRelease(const std::string& text) {
  constexpr std::string_view kKey = "PRETTY_NAME=";
  std::istringstream lines(text);
  std::string line, name;
  while (std::getline(lines, line)) {
    // A CR from a CRLF file would otherwise follow the closing quote into the name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with(kKey)) name = Unquote(line.substr(kKey.size()));
  }
  return name.empty() ? "Linux" : name;
}

void ParseKernelRelease(const std::string& release, std::uint32_t& major, std::uint32_t& minor,
                        std::uint32_t& build) {
  std::uint32_t parts[3] = {0, 0, 0};
  const char* p = release.data();
  const char* const end = p + release.size();
  // "6.1.0-18-amd64" gives 6, 1, 0 and stops at the dash; "6.1-rc1" stops after 1 and leaves the
  // build 0. A number too large for 32 bits counts as 0 and ends the parse.
  for (auto& part : parts) {
    auto [next, error] = std::from_chars(p, end, part);
    if (error != std::errc()) {
      part = 0;
      break;
    }
    if (next == end || *next != '.') break;
    p = next + 1;
  }
  major = parts[0];
  minor = parts[1];
  build = parts[2];
}

std::string Utf8Prefix(const std::string& text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // text[cut] is the first byte left out, and the size check above keeps it in range. If it is a
  // continuation byte, the cut splits a character and moves back to that character's lead byte,
  // which is dropped too: "aé" (61 C3 A9) at 2 bytes goes from 2 to 1 and gives "a".
  std::size_t cut = maxBytes;
  while (cut > 0 && IsContinuationByte(text[cut])) --cut;
  return text.substr(0, cut);
}

VersionRecordOffer LinuxHost::VersionOffer() const {
  return {true, true};
}

VersionRecord LinuxHost::Version() const {
  VersionRecord record;
  record.platformId = kPlatformIdLinux;
  utsname names{};
  // If uname fails, the three version numbers keep their default of 0.
  if (uname(&names) == 0) {
    ParseKernelRelease(names.release, record.majorVersion, record.minorVersion, record.buildNumber);
  }
  // os-release(5): /etc/os-release, else /usr/lib/os-release.
  std::string osRelease = ReadFile("/etc/os-release");
  if (osRelease.empty()) osRelease = ReadFile("/usr/lib/os-release");
  record.csdVersion = Utf8Prefix(PrettyNameFromOsRelease(osRelease), kCsdVersionBytes);
  return record;
}

std::optional<RegistryKey> LinuxHost::LocalMachineKey(const std::string&) const {
  return std::nullopt;
}

std::string LinuxHost::ExecutablePath() const {
  std::vector<char> buffer(4096);
  for (;;) {
    // readlink adds no terminator and cuts a long path without an error. A result that fills the
    // buffer may therefore be incomplete, and the loop retries with twice the size.
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), size_t(n));
    buffer.resize(buffer.size() * 2);
  }
}

Host& CurrentHost() {
  static LinuxHost linuxHost;
  return g_current ? *g_current : linuxHost;
}

void SetCurrentHost(Host* host) {
  // CurrentHost dereferences this bare pointer, so `host` must stay alive until another host or
  // nullptr is installed.
  g_current = host;
}

}  // namespace kbx::host
