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
//                            use the same way.
// Afterwards Host::SessionBusAddress() answers none, and libdbus fails at once without
// autolaunching: the process runs as without a bus, and says nothing about it. Programs the
// process starts get the variable as it was (ChildEnvironment). Buses other than a local socket
// (tcp:, unixexec:) are not checked. GUI thread, before any other thread reads the environment.
#pragma once
#include <chrono>
#include <string>
#include <vector>

namespace kbx::host {

// What DBUS_SESSION_BUS_ADDRESS holds for "no session bus": libdbus rejects the address at once
// (an unknown transport), so nothing in the process connects, waits or autolaunches.
inline constexpr char kNoSessionBus[] = "disabled:";

// A local bus daemon answers the authentication within a millisecond; one that has not answered
// this long after the check began is taken as not working.
inline constexpr std::chrono::milliseconds kSessionBusAnswerBound{100};

void BeginSessionBusCheck();
void SettleSessionBusCheck(std::chrono::milliseconds bound = kSessionBusAnswerBound);

// Whether the bus at `address` answers the first line of the authentication within `bound`: a
// bounded look before a call that would otherwise wait on it for ever. True for buses other than
// a local socket, which are not checked.
bool SessionBusAnswers(const std::string& address, std::chrono::milliseconds bound);

// The process's environment ("NAME=value" entries) with DBUS_SESSION_BUS_ADDRESS as it was before
// the check changed it (or absent, as it was).
std::vector<std::string> ChildEnvironment();

}  // namespace kbx::host
