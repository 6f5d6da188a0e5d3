// SPDX-License-Identifier: GPL-3.0-or-later
// The session bus checked at start-up: a bus that answers is left as it is; one that never
// answers, and no bus at all, are put out of use (libdbus then fails at once and autolaunches
// nothing), within the bound, and the connection to a silent one is kept for its answer;
// programs started later see the variable as the user left it.
#include "platform/host/session_bus.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/linux_host.h"
#include "tests/support/dbus_daemon.h"
#include "tests/support/scoped_env.h"
#include "tests/support/silent_bus.h"
#include "tests/support/temp_files.h"

namespace {

using Clock = std::chrono::steady_clock;
using kbx::host::kNoSessionBus;
using kbx::host::kSessionBusAnswerBound;

constexpr char kVariable[] = "DBUS_SESSION_BUS_ADDRESS";

std::optional<std::string> Variable() {
  const char* value = getenv(kVariable);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// The variable as ChildEnvironment hands it to a child; none when it has no entry.
std::optional<std::string> ChildsVariable() {
  const std::string prefix = std::string(kVariable) + "=";
  std::optional<std::string> found;
  for (const std::string& entry : kbx::host::ChildEnvironment()) {
    if (entry.starts_with(prefix)) found = entry.substr(prefix.size());
  }
  return found;
}

// Begins and settles the check as the application's start does; returns how long it took.
std::chrono::milliseconds Check() {
  const auto start = Clock::now();
  kbx::host::BeginSessionBusCheck();
  kbx::host::SettleSessionBusCheck();
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

TEST(SessionBusCheck, ABusThatAnswersIsLeftAsItIs) {
  TempDir dir;
  const std::string config = dir.File("bus.conf");
  std::ofstream(config)
      << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig>\n  <type>session</type>\n  <listen>unix:dir="
      << dir.Path()
      << "</listen>\n  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
         "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
         "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n";
  TestDbusDaemon daemon("--config-file=" + config);
  ASSERT_TRUE(daemon.Running());
  ScopedEnv bus(kVariable, daemon.Address());
  const auto took = Check();
  EXPECT_EQ(Variable(), daemon.Address());
  EXPECT_EQ(kbx::host::LinuxHost().SessionBusAddress(), daemon.Address());
  EXPECT_EQ(ChildsVariable(), daemon.Address());
  EXPECT_LT(took, kSessionBusAnswerBound) << "the answer is taken as it comes";
  EXPECT_FALSE(kbx::host::TakeLateSessionBus()) << "nothing is late";
}

TEST(SessionBusCheck, ABusThatNeverAnswersIsPutOutOfUseAtTheBound) {
  struct Case {
    const char* label;
    bool announced;  // in DBUS_SESSION_BUS_ADDRESS, else only as $XDG_RUNTIME_DIR/bus
  };
  for (const Case c : {Case{"announced", true}, Case{"in the runtime folder", false}}) {
    SCOPED_TRACE(c.label);
    TempDir runtime;
    SilentBus silent(runtime.File("bus"));
    ASSERT_TRUE(silent.Listening());
    ScopedEnv folder("XDG_RUNTIME_DIR", runtime.Path());
    ScopedEnv bus(kVariable, c.announced ? std::optional<std::string>(silent.Address())
                                         : std::optional<std::string>());
    ASSERT_EQ(kbx::host::LinuxHost().SessionBusAddress(), silent.Address());
    const auto took = Check();
    EXPECT_GE(took, kSessionBusAnswerBound - std::chrono::milliseconds(1));
    EXPECT_LT(took, kSessionBusAnswerBound + std::chrono::seconds(1));
    EXPECT_EQ(Variable(), kNoSessionBus);
    EXPECT_EQ(kbx::host::LinuxHost().SessionBusAddress(), std::nullopt);
    EXPECT_EQ(ChildsVariable(), c.announced ? std::optional<std::string>(silent.Address())
                                            : std::optional<std::string>())
        << "a child sees the variable as it was";

    // The connection is kept: when the bus answers at last, its socket tells.
    std::optional<kbx::host::LateSessionBus> late = kbx::host::TakeLateSessionBus();
    ASSERT_TRUE(late);
    EXPECT_EQ(late->address, silent.Address());
    EXPECT_FALSE(kbx::host::TakeLateSessionBus()) << "taken once";
    pollfd answer{late->socket, POLLIN, 0};
    EXPECT_EQ(poll(&answer, 1, 0), 0) << "no answer yet";
    const int accepted = accept(silent.Socket(), nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    ASSERT_EQ(write(accepted, "OK 0\r\n", 6), 6);
    EXPECT_EQ(poll(&answer, 1, 5000), 1) << "the answer shows on the late socket";
    close(accepted);
    close(late->socket);
  }
}

TEST(SessionBusCheck, NoBusAtAllIsPutOutOfUseAtOnce) {
  TempDir runtime;  // no socket in it
  ScopedEnv folder("XDG_RUNTIME_DIR", runtime.Path());
  ScopedEnv bus(kVariable, nullptr);
  kbx::host::BeginSessionBusCheck();
  EXPECT_EQ(Variable(), kNoSessionBus) << "before the windowing system starts";
  const auto start = Clock::now();
  kbx::host::SettleSessionBusCheck();
  EXPECT_LT(Clock::now() - start, kSessionBusAnswerBound) << "nothing to wait for";
  EXPECT_EQ(kbx::host::LinuxHost().SessionBusAddress(), std::nullopt);
  EXPECT_EQ(ChildsVariable(), std::nullopt);
}

}  // namespace
