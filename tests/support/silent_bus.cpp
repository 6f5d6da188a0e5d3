// SPDX-License-Identifier: GPL-3.0-or-later
// A session bus that hangs, for the end-to-end tests: listens at the socket path given, takes
// every connection and keeps it open without a word, until it is ended.
#include "silent_bus.h"

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SOCKET\n", argv[0]);
    return 2;
  }
  SilentBus bus(argv[1]);
  if (!bus.Listening()) {
    std::perror("listen");
    return 1;
  }
  std::vector<int> connections;  // held open, never read
  for (;;) {
    const int connection = accept(bus.Socket(), nullptr, nullptr);
    if (connection >= 0) connections.push_back(connection);
  }
}
