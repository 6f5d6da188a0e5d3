// SPDX-License-Identifier: GPL-3.0-or-later
// A session bus that hangs: a Unix socket that takes connections and never says a word. The
// kernel completes each connection into the listening queue; the queue is never read.
#pragma once
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>

class SilentBus {
 public:
  explicit SilentBus(std::string path) : path_(std::move(path)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path_.size() >= sizeof address.sun_path) return;
    std::memcpy(address.sun_path, path_.c_str(), path_.size());
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    if (bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd_, 64) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~SilentBus() {
    if (fd_ < 0) return;
    close(fd_);
    unlink(path_.c_str());
  }
  SilentBus(const SilentBus&) = delete;
  SilentBus& operator=(const SilentBus&) = delete;

  bool Listening() const { return fd_ >= 0; }
  int Socket() const { return fd_; }
  std::string Address() const { return "unix:path=" + path_; }

 private:
  std::string path_;
  int fd_ = -1;
};
