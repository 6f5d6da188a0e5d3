// SPDX-License-Identifier: GPL-3.0-or-later
// The process's environment: its variables, and the session bus they announce.
#include <sys/stat.h>

#include <cstdlib>

#include "platform/host/linux_host.h"
#include "platform/host/session_bus.h"

namespace kbx::host {

// Percent-encodes every byte outside letters, digits and kPlain, so that a path holding ',' or ';'
// cannot split the D-Bus address SessionBusAddress builds: "/run/a b" becomes "/run/a%20b".
std::string EscapeBusAddressValue(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  static constexpr std::string_view kPlain = "-_/.\\*";
  std::string out;
  for (const char c : value) {
    // Unsigned, so that a byte from 0x80 up still gives kHex an index of 0 to 15.
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
        kPlain.find(c) != std::string_view::npos) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

std::optional<std::string> LinuxHost::EnvironmentValue(const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> LinuxHost::SessionBusAddress() const {
  // A variable set but empty counts as unset and falls through to the runtime directory.
  if (auto address = EnvironmentValue("DBUS_SESSION_BUS_ADDRESS"); address && !address->empty()) {
    // The session bus check leaves this mark; going on to the socket below would bring back the
    // bus it put out of use.
    if (*address == kNoSessionBus) return std::nullopt;
    return address;
  }
  const auto runtime = EnvironmentValue("XDG_RUNTIME_DIR");
  if (!runtime || !runtime->starts_with('/')) return std::nullopt;
  const std::string socket = *runtime + "/bus";
  struct stat st {};
  // Shows only that a socket exists there, not that a daemon answers on it.
  if (stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return std::nullopt;
  return "unix:path=" + EscapeBusAddressValue(socket);
}

}  // namespace kbx::host
