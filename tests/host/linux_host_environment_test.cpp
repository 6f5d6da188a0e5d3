// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux host's environment: variables as the process has them, and the one rule that finds
// the desktop's session bus, over real variables and a real socket in a temporary folder.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/host/linux_host.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_files.h"

namespace {

using kbx::host::LinuxHost;

// Leaves a Unix socket file at `path`, as a bus daemon's listening socket is.
bool MakeSocketFile(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return bound;
}

TEST(LinuxHostEnvironment, ValuesAreTheProcesssOwn) {
  const char* kName = "KBX_TEST_ENVIRONMENT_VALUE";
  struct Case {
    const char* label;
    const char* value;  // null: not set
    std::optional<std::string> read;
  };
  const Case cases[] = {
      {"set", "xcb", "xcb"},
      {"set to nothing", "", ""},
      {"not set", nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedEnv variable(kName, c.value);
    EXPECT_EQ(LinuxHost().EnvironmentValue(kName), c.read);
  }
}

TEST(LinuxHostEnvironment, SessionBusAddressFollowsOneRule) {
  TempDir temp;
  ASSERT_EQ(temp.Path().find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "0123456789-_/."),
            std::string::npos)
      << "the expected addresses below take the temporary folder's path as it stands";
  // Per-user runtime folders: one with the bus's socket, one without, one whose "bus" is a plain
  // file, and one whose name must be percent-encoded in an address.
  const std::string withBus = temp.File("with-bus");
  const std::string withoutBus = temp.File("without-bus");
  const std::string plainFile = temp.File("plain-file");
  const std::string encoded = temp.File("run dir%");
  for (const std::string& folder : {withBus, withoutBus, plainFile, encoded}) {
    std::filesystem::create_directory(folder);
  }
  ASSERT_TRUE(MakeSocketFile(withBus + "/bus"));
  ASSERT_TRUE(MakeSocketFile(encoded + "/bus"));
  std::ofstream(plainFile + "/bus") << "not a socket";

  struct Case {
    const char* label;
    const char* address;  // DBUS_SESSION_BUS_ADDRESS; null: not set
    const char* runtime;  // XDG_RUNTIME_DIR; null: not set
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"the address, when set", "unix:path=/elsewhere/bus", withBus.c_str(),
       "unix:path=/elsewhere/bus"},
      {"the address, with no runtime folder", "unix:abstract=/tmp/dbus-x", nullptr,
       "unix:abstract=/tmp/dbus-x"},
      {"an empty address counts as none", "", withBus.c_str(), "unix:path=" + withBus + "/bus"},
      {"no address: the runtime folder's socket", nullptr, withBus.c_str(),
       "unix:path=" + withBus + "/bus"},
      {"the socket's path percent-encoded", nullptr, encoded.c_str(),
       "unix:path=" + temp.Path() + "/run%20dir%25/bus"},
      {"no socket in the runtime folder", nullptr, withoutBus.c_str(), std::nullopt},
      {"a plain file is no socket", nullptr, plainFile.c_str(), std::nullopt},
      {"a relative runtime folder", nullptr, "with-bus", std::nullopt},
      {"an empty address and no runtime folder", "", nullptr, std::nullopt},
      {"neither", nullptr, nullptr, std::nullopt},
  };
  // The relative case would find the socket from the temporary folder, were it taken as it is.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(temp.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", c.address);
    ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
    EXPECT_EQ(LinuxHost().SessionBusAddress(), c.expected);
  }
  std::filesystem::current_path(previous);
}

}  // namespace
