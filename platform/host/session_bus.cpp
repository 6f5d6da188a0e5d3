// SPDX-License-Identifier: GPL-3.0-or-later
// The check of session_bus.h. The answer awaited is the bus daemon's reply to the first line of
// the D-Bus authentication (a NUL byte, then "AUTH EXTERNAL <uid in hex>"): "OK ...", "REJECTED
// ..." or a close all tell a daemon that works; silence tells one that does not.
#include "platform/host/session_bus.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/host/host.h"

extern char** environ;

namespace kbx::host {
namespace {

constexpr char kVariable[] = "DBUS_SESSION_BUS_ADDRESS";

struct Check {
  int socket = -1;      // the connection whose answer is awaited
  std::string address;  // where it goes
  std::chrono::steady_clock::time_point begun;
  bool changed = false;                 // the check has set the variable
  std::optional<std::string> original;  // its value before, if it had one
  std::optional<LateSessionBus> late;   // not answered by the settle
};

Check& TheCheck() {
  static Check check;
  return check;
}

void SetVariable(const char* value) {
  Check& check = TheCheck();
  if (!check.changed) {
    if (const char* before = std::getenv(kVariable)) check.original = before;
    check.changed = true;
  }
  setenv(kVariable, value, 1);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A bus address value with its %XX escapes undone; none when an escape is broken.
std::optional<std::string> Unescaped(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      out += value[i];
      continue;
    }
    if (i + 2 >= value.size()) return std::nullopt;
    const int high = HexDigit(value[i + 1]), low = HexDigit(value[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// The socket of the address's first entry when it is a local one (unix:path= or
// unix:abstract=); none for any other transport.
std::optional<sockaddr_un> LocalSocket(std::string_view address) {
  const std::string_view entry = address.substr(0, address.find(';'));
  constexpr std::string_view kUnix = "unix:";
  if (!entry.starts_with(kUnix)) return std::nullopt;
  std::string_view keys = entry.substr(kUnix.size());
  while (!keys.empty()) {
    const std::string_view pair = keys.substr(0, keys.find(','));
    keys.remove_prefix(std::min(keys.size(), pair.size() + 1));
    const auto equals = pair.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = pair.substr(0, equals);
    if (key != "path" && key != "abstract") continue;
    const std::optional<std::string> value = Unescaped(pair.substr(equals + 1));
    sockaddr_un socket{};
    socket.sun_family = AF_UNIX;
    const std::size_t offset = key == "abstract" ? 1 : 0;  // abstract names start with a NUL
    if (!value || value->empty() || value->size() + offset >= sizeof socket.sun_path) {
      return std::nullopt;
    }
    std::memcpy(socket.sun_path + offset, value->data(), value->size());
    return socket;
  }
  return std::nullopt;
}

// Connects to the bus and sends the first line of the authentication; -1 when there is nothing
// to wait for (no such socket: libdbus fails at once there too).
int Ask(const sockaddr_un& address) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  socklen_t length = sizeof address;
  if (address.sun_path[0] == '\0') {
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 +
                                    std::strlen(address.sun_path + 1));
  }
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 && errno != EAGAIN &&
      errno != EINPROGRESS) {
    close(fd);
    return -1;
  }
  std::string line("\0AUTH EXTERNAL ", 15);
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char c : std::to_string(getuid())) {
    line += kHex[static_cast<unsigned char>(c) >> 4];
    line += kHex[c & 0xF];
  }
  line += "\r\n";
  // A few bytes into an empty socket buffer; a full one (a daemon that reads nothing) is silence
  // all the same.
  (void)send(fd, line.data(), line.size(), MSG_NOSIGNAL);
  return fd;
}

// Waits until `deadline` for the daemon's answer on `fd`; true when it answered.
bool Answered(int fd, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd readable{fd, POLLIN, 0};
    const int ready = poll(&readable, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;  // a reply, or the daemon closing: either way it works
  }
}

}  // namespace

void BeginSessionBusCheck() {
  Check& check = TheCheck();
  if (check.socket >= 0) close(check.socket);
  if (check.late) close(check.late->socket);
  check = Check{};
  check.begun = std::chrono::steady_clock::now();
  const std::optional<std::string> address = CurrentHost().SessionBusAddress();
  if (!address) {
    SetVariable(kNoSessionBus);
    return;
  }
  // Found through XDG_RUNTIME_DIR: announced in the variable as well, so that putting the bus
  // out of use later replaces a value instead of adding one.
  if (!std::getenv(kVariable) || !*std::getenv(kVariable)) SetVariable(address->c_str());
  const std::optional<sockaddr_un> socket = LocalSocket(*address);
  if (!socket) return;
  check.socket = Ask(*socket);
  check.address = *address;
}

void SettleSessionBusCheck(std::chrono::milliseconds bound) {
  Check& check = TheCheck();
  if (check.socket < 0) return;
  const int fd = std::exchange(check.socket, -1);
  if (Answered(fd, check.begun + bound)) {
    close(fd);
    return;
  }
  SetVariable(kNoSessionBus);
  check.late = LateSessionBus{fd, check.address};
}

std::optional<LateSessionBus> TakeLateSessionBus() {
  return std::exchange(TheCheck().late, std::nullopt);
}

bool SessionBusAnswers(const std::string& address, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  const std::optional<sockaddr_un> socket = LocalSocket(address);
  if (!socket) return true;  // not a local socket: not checked
  const int fd = Ask(*socket);
  if (fd < 0) return true;
  const bool answered = Answered(fd, deadline);
  close(fd);
  return answered;
}

std::vector<std::string> ChildEnvironment() {
  const Check& check = TheCheck();
  const std::string prefix = std::string(kVariable) + "=";
  std::vector<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry) {
    if (check.changed && std::string_view(*entry).starts_with(prefix)) continue;
    entries.emplace_back(*entry);
  }
  if (check.changed && check.original) entries.push_back(prefix + *check.original);
  return entries;
}

}  // namespace kbx::host
