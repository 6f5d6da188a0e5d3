// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop facts of the Linux host.
// - Work area: the primary screen's available geometry from Qt (which reads _NET_WORKAREA), when
//   the process has a GUI application; none otherwise.
// - Shell folders: Desktop is the XDG desktop folder as `xdg-user-dir DESKTOP` gives it
//   (XDG_DESKTOP_DIR of $XDG_CONFIG_HOME/user-dirs.dirs, else of the environment, else
//   $HOME/Desktop); Startup is $XDG_CONFIG_HOME/autostart. SendTo has no Linux counterpart: it is
//   $XDG_DATA_HOME/kestrelbox/SendTo, a folder of our own. None of them needs to exist.
// - Launch: posix_spawnp with an argument vector, never a shell. The child starts in the given
//   folder (posix_spawn_file_actions_addchdir_np), with our descriptors above 2 closed, the signal
//   mask cleared and every signal at its default. We do not wait for it; a detached thread
//   waitpid()s that one pid so it never lingers as a zombie. A SIGCHLD handler or SA_NOCLDWAIT
//   would reap (or stop reaping) every child of the process, Qt's and libmpv's included, and
//   posix_spawn cannot double-fork. Its environment is the process's, with the session bus's
//   variable as it was before the start-up check (session_bus.h) changed it.
#include <pwd.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/host/linux_host.h"
#include "platform/host/session_bus.h"

namespace kbx::host {
namespace {

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    return WithoutTrailingSlashes(home);
  }
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/') {
    return WithoutTrailingSlashes(found->pw_dir);
  }
  return "/";
}

// An XDG base folder: the variable when it holds an absolute path, else its default under home.
std::string BaseFolder(const char* variable, const char* underHome) {
  if (const char* value = std::getenv(variable); value && value[0] == '/') {
    return WithoutTrailingSlashes(value);
  }
  return HomeFolder() + "/" + underHome;
}

// The value of one user-dirs.dirs line `KEY="$HOME/yyy"` or `KEY="/yyy"`, with the backslash
// escapes of the shell undone; none for another key or any other form.
std::optional<std::string> UserDirValue(std::string_view line, std::string_view key,
                                        const std::string& home) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != '=') {
    return std::nullopt;
  }
  line.remove_prefix(key.size() + 1);
  if (line.empty() || line.front() != '"') return std::nullopt;
  line.remove_prefix(1);
  std::string value;
  bool closed = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      value += line[++i];
    } else if (line[i] == '"') {
      closed = true;
      break;
    } else {
      value += line[i];
    }
  }
  if (!closed) return std::nullopt;
  constexpr std::string_view kHome = "$HOME";
  if (value.starts_with(kHome) && (value.size() == kHome.size() || value[kHome.size()] == '/')) {
    return WithoutTrailingSlashes(home + value.substr(kHome.size()));
  }
  if (!value.empty() && value.front() == '/') return WithoutTrailingSlashes(value);
  return std::nullopt;
}

std::string DesktopFolder() {
  const std::string home = HomeFolder();
  std::optional<std::string> folder;
  std::ifstream file(BaseFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
  std::string line;
  while (std::getline(file, line)) {
    if (auto value = UserDirValue(line, "XDG_DESKTOP_DIR", home)) folder = value;  // last wins
  }
  if (folder) return *folder;
  if (const char* value = std::getenv("XDG_DESKTOP_DIR"); value && value[0] == '/') {
    return WithoutTrailingSlashes(value);
  }
  return home + "/Desktop";
}

// Owns the spawn attributes and file actions for one launch.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

std::optional<ScreenRect> LinuxHost::WorkArea() const {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return std::nullopt;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return std::nullopt;
  const QRect area = screen->availableGeometry();
  return ScreenRect{area.x(), area.y(), area.x() + area.width(), area.y() + area.height()};
}

std::optional<std::string> LinuxHost::ShellFolderPath(ShellFolder folder) const {
  switch (folder) {
    case ShellFolder::Desktop:
      return DesktopFolder();
    case ShellFolder::Startup:
      return BaseFolder("XDG_CONFIG_HOME", ".config") + "/autostart";
    case ShellFolder::SendTo:
      return BaseFolder("XDG_DATA_HOME", ".local/share") + "/kestrelbox/SendTo";
  }
  return std::nullopt;
}

int LinuxHost::Launch(const std::vector<std::string>& argv, const std::string& directory) const {
  if (argv.empty() || argv[0].empty()) return EINVAL;
  std::vector<char*> arguments;
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);

  SpawnSetup setup;
  if (!directory.empty()) {
    if (int err = posix_spawn_file_actions_addchdir_np(&setup.actions, directory.c_str())) {
      return err;
    }
  }
  if (int err = posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3)) return err;
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &all);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  // The child's environment is the process's, with the session bus as the user announced it.
  std::vector<std::string> environment = ChildEnvironment();
  std::vector<char*> variables;
  for (std::string& entry : environment) variables.push_back(entry.data());
  variables.push_back(nullptr);

  pid_t pid = 0;
  if (int err = posix_spawnp(&pid, arguments[0], &setup.actions, &setup.attributes,
                             arguments.data(), variables.data())) {
    return err;  // glibc has already reaped a child whose exec failed
  }
  try {
    std::thread([pid] {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the child still runs, and stays a zombie after it ends.
  }
  return 0;
}

}  // namespace kbx::host
