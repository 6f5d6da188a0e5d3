// SPDX-License-Identifier: GPL-3.0-or-later
// A dbus-daemon of a test's own, started with --fork and ended by its process id.
#pragma once
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

class TestDbusDaemon {
 public:
  // `listen`: the daemon's arguments that say where it listens ("--session", or
  // "--config-file=PATH" with a path of plain characters).
  explicit TestDbusDaemon(const std::string& listen) {
    const std::string command =
        "dbus-daemon " + listen + " --fork --print-address=1 --print-pid=1 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return;
    char line[512];
    if (std::fgets(line, sizeof line, out)) address_ = std::strtok(line, "\n");
    if (std::fgets(line, sizeof line, out)) pid_ = std::atoi(line);
    pclose(out);
  }
  ~TestDbusDaemon() { End(); }
  TestDbusDaemon(const TestDbusDaemon&) = delete;
  TestDbusDaemon& operator=(const TestDbusDaemon&) = delete;

  bool Running() const { return pid_ > 0 && !address_.empty(); }
  const std::string& Address() const { return address_; }

  // Ends the daemon and waits (at most 5 s) until it has: it removes its socket as it ends, so
  // the folder it listened in can only go after that.
  void End() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 200 && Alive(pid_); ++i) usleep(25'000);
    pid_ = 0;
  }

 private:
  // Not yet gone: neither reaped nor a zombie that its new parent has still to reap.
  static bool Alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string fields;
    if (!std::getline(stat, fields)) return false;
    const auto close = fields.rfind(')');
    return close != std::string::npos && close + 2 < fields.size() && fields[close + 2] != 'Z';
  }

  std::string address_;
  pid_t pid_ = 0;
};
