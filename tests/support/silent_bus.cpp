// SPDX-License-Identifier: GPL-3.0-or-later
// A session bus that hangs, for the end-to-end tests: listens at the socket path given, takes
// every connection and keeps it open without a word, until it is ended. With a bus to wake up to
// (SOCKET AFTER_MS BUS_SOCKET), it is a bus that answers late: after AFTER_MS every connection,
// held and new, is joined to the real bus at BUS_SOCKET and the bytes pass both ways.
#include "silent_bus.h"

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A held connection, and once the bus is awake the connection to the real bus it is joined to.
struct Joined {
  int client;
  int bus = -1;
};

int ConnectTo(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return -1;
  path.copy(address.sun_path, path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Moves what `from` has to `to`; false when either side has ended.
bool Pass(int from, int to) {
  char buffer[65536];
  const ssize_t got = read(from, buffer, sizeof buffer);
  if (got <= 0) return false;
  for (ssize_t sent = 0; sent < got;) {
    const ssize_t wrote = write(to, buffer + sent, static_cast<size_t>(got - sent));
    if (wrote <= 0) return false;
    sent += wrote;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: %s SOCKET [AFTER_MS BUS_SOCKET]\n", argv[0]);
    return 2;
  }
  SilentBus bus(argv[1]);
  if (!bus.Listening()) {
    std::perror("listen");
    return 1;
  }
  const bool wakes = argc == 4;
  const auto awake =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(wakes ? std::atoi(argv[2]) : 0);
  std::vector<Joined> connections;  // held open; read only once joined to the real bus
  for (;;) {
    const bool isAwake = wakes && std::chrono::steady_clock::now() >= awake;
    if (isAwake) {
      for (Joined& c : connections) {
        if (c.bus < 0) c.bus = ConnectTo(argv[3]);
      }
    }
    std::vector<pollfd> watched{{bus.Socket(), POLLIN, 0}};
    for (const Joined& c : connections) {
      if (c.bus < 0) continue;
      watched.push_back({c.client, POLLIN, 0});
      watched.push_back({c.bus, POLLIN, 0});
    }
    const int timeout = wakes && !isAwake ? 10 : -1;
    if (poll(watched.data(), watched.size(), timeout) <= 0) continue;
    if (watched[0].revents & POLLIN) {
      const int connection = accept(bus.Socket(), nullptr, nullptr);
      if (connection >= 0) connections.push_back({connection});
    }
    for (std::size_t i = 1; i + 1 < watched.size(); i += 2) {
      const bool ended =
          ((watched[i].revents & (POLLIN | POLLHUP)) && !Pass(watched[i].fd, watched[i + 1].fd)) ||
          ((watched[i + 1].revents & (POLLIN | POLLHUP)) &&
           !Pass(watched[i + 1].fd, watched[i].fd));
      if (!ended) continue;
      for (Joined& c : connections) {
        if (c.client != watched[i].fd) continue;
        close(c.client);
        close(c.bus);
        c = Joined{-1, -1};
      }
    }
    std::erase_if(connections, [](const Joined& c) { return c.client < 0; });
  }
}
