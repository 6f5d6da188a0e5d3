// SPDX-License-Identifier: GPL-3.0-or-later
// How the process ends while the message loop runs, other than by its main form closing:
// - SIGTERM and SIGINT (a logout sends them) become a quit through the loop, so that everything
//   that runs at a normal end runs (aboutToQuit, the forms' destruction, the players' engines, the
//   screen saver's release) and the status is 0; a second one ends the process as the default
//   does, should the first end hang.
// - A lost display (the X server gone; Qt then exits, Xlib's default handler too, from whatever
//   thread notices) ends the process at once through its emergency end (platform/host/
//   emergency.h), which stops the engines first, with status 1: no crash, no signal.
// The signals reach the GUI thread through a pipe read by a socket notifier. GUI thread only.
#pragma once
#include <memory>

class QSocketNotifier;

class ProcessEndGuard {
 public:
  ProcessEndGuard();
  ~ProcessEndGuard();
  ProcessEndGuard(const ProcessEndGuard&) = delete;
  ProcessEndGuard& operator=(const ProcessEndGuard&) = delete;

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
};
