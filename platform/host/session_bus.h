// SPDX-License-Identifier: GPL-3.0-or-later
// The session bus checked before the windowing system starts. Qt's accessibility bridge connects
// to the session bus synchronously when the first widget is made: with no bus announced, libdbus
// would autolaunch one (dbus-launch, a daemon that outlives the program), and a bus that accepts
// connections and never answers would hold the start for ever. So, before QApplication exists:
//   BeginSessionBusCheck()   with no bus announced (Host::SessionBusAddress), puts kNoSessionBus in
//                            DBUS_SESSION_BUS_ADDRESS at once; else connects to the bus's socket
//                            and asks to authenticate, without waiting for the answer;
//   SettleSessionBusCheck()  waits for that answer until kSessionBusAnswerBound after the begin
//                            (poll(), never a sleep); a bus that has not answered is put out of
//                            use the same way, and its connection is kept, still awaiting the
//                            answer, for TakeLateSessionBus().
// Afterwards Host::SessionBusAddress() answers none, and libdbus fails at once without
// autolaunching: the process runs as without a bus, and says nothing about it. A bus that answers
// late (a daemon still starting, a machine under load) is still used by whoever takes the late
// connection and connects to its address by name; Qt's accessibility bridge has gone without it.
// Programs the process starts get the variable as it was (ChildEnvironment). Buses other than a
// local socket (tcp:, unixexec:) are not checked. GUI thread, before any other thread reads the
// environment.
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kbx::host {

// What DBUS_SESSION_BUS_ADDRESS holds for "no session bus": libdbus rejects the address at once
// (an unknown transport), so nothing in the process connects, waits or autolaunches.
inline constexpr char kNoSessionBus[] = "disabled:";

// A local bus daemon answers the authentication within a millisecond of being woken, and the
// windowing system takes 10-17 ms to start meanwhile, so a working bus has answered by the
// settle. The bound counts only where the start was quick, on a machine with time to spare for
// the daemon too; on a loaded one the settle comes later, and the answer long before it. One that
// has not answered this long after the check began is not waited for any more: with a 40-50 ms
// start, each millisecond here delays the first window by 2 %.
inline constexpr std::chrono::milliseconds kSessionBusAnswerBound{15};

void BeginSessionBusCheck();
void SettleSessionBusCheck(std::chrono::milliseconds bound = kSessionBusAnswerBound);

// The connection of a bus that had not answered when the check settled, and the address it was
// found at. Its socket becomes readable when the bus answers (or closes); the taker owns it.
struct LateSessionBus {
  int socket;
  std::string address;
};
// The late connection, once; none when the bus answered in time, or was not checked.
std::optional<LateSessionBus> TakeLateSessionBus();

// Whether the bus at `address` answers the first line of the authentication within `bound`: a
// bounded look before a call that would otherwise wait on it for ever. True for buses other than
// a local socket, which are not checked.
bool SessionBusAnswers(const std::string& address, std::chrono::milliseconds bound);

// The process's environment ("NAME=value" entries) with DBUS_SESSION_BUS_ADDRESS as it was before
// the check changed it (or absent, as it was).
std::vector<std::string> ChildEnvironment();

}  // namespace kbx::host
