// SPDX-License-Identifier: GPL-3.0-or-later
// Asking the window manager for a window's frame before it is mapped: the answer arrives as soon
// as the window manager gives it, and without a window manager the wait ends at its bound.
// Xlib only: this file includes no Qt header.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/vcl/X11Window.h"

// Xlib after the test framework: its macros (None, Bool, Status) would rename the framework's.
#include <X11/Xlib.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A top-level window that is never mapped.
Window UnmappedWindow(Display* display) {
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 200, 100, 0, 0, 0);
  XSync(display, False);
  return window;
}

// Waits (at most `bound`) for an event of `type` on `window`, which selects StructureNotifyMask.
bool WaitForEvent(Display* display, Window window, int type, std::chrono::milliseconds bound) {
  const auto deadline = Clock::now() + bound;
  for (;;) {
    XEvent event;
    while (XCheckTypedWindowEvent(display, window, type, &event)) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd readable{ConnectionNumber(display), POLLIN, 0};
    poll(&readable, 1, static_cast<int>(left) + 1);
  }
}

// The window's ancestor that is a child of the root: the window manager's frame.
Window TopFrame(Display* display, Window window) {
  for (;;) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return window;
    if (children) XFree(children);
    if (parent == root || parent == 0) return window;
    window = parent;
  }
}

// An X server of the test's own with no window manager, ended by its PID.
class BareXServer {
 public:
  BareXServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"Xvfb",       "-displayfd", "3",   "-screen", "0",
                          "640x480x24", "-nolisten",  "tcp", nullptr};
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
      pid_ = 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    pollfd readable{fds[0], POLLIN, 0};
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (pid_ > 0 && Clock::now() < deadline) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (poll(&readable, 1, static_cast<int>(left) + 1) <= 0) break;
      char c = 0;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~BareXServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  BareXServer(const BareXServer&) = delete;
  BareXServer& operator=(const BareXServer&) = delete;

  const std::string& Name() const { return name_; }

 private:
  pid_t pid_ = 0;
  std::string name_;
};

// Openbox announces itself on the root window before it handles requests, and drops a request
// that comes in between: asks with a window of its own until it answers.
bool WindowManagerAnswers(Display* display) {
  const Window probe = UnmappedWindow(display);
  int extents[4];
  bool answered = false;
  for (int attempt = 0; attempt < 50 && !answered; ++attempt) {
    answered = x11::RequestFrameExtents(display, probe, extents, 200);
  }
  XDestroyWindow(display, probe);
  return answered;
}

TEST(FrameExtents, TheWindowManagerAnswersBeforeTheWindowIsMapped) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr) << "the test runs in a display with a window manager";
  ASSERT_TRUE(WindowManagerAnswers(display)) << "no window manager answers in this display";
  const Window window = UnmappedWindow(display);
  int asked[4] = {-1, -1, -1, -1};
  const auto start = Clock::now();
  ASSERT_TRUE(x11::RequestFrameExtents(display, window, asked, 5000));
  EXPECT_LT(MillisecondsSince(start), 1000) << "the answer is taken as it comes";
  EXPECT_GT(asked[2], 0) << "the window manager's title bar";

  // Once the window is mapped, the frame the window manager puts around it is the one it
  // announced: the client's size plus the extents.
  XSelectInput(display, window, StructureNotifyMask);
  XMapWindow(display, window);
  ASSERT_TRUE(WaitForEvent(display, window, ReparentNotify, std::chrono::seconds(5)));
  ASSERT_TRUE(WaitForEvent(display, window, MapNotify, std::chrono::seconds(5)));
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  ASSERT_TRUE(XGetGeometry(display, TopFrame(display, window), &root, &x, &y, &width, &height,
                           &border, &depth));
  EXPECT_EQ(static_cast<int>(width), 200 + asked[0] + asked[1]);
  EXPECT_EQ(static_cast<int>(height), 100 + asked[2] + asked[3]);
  XDestroyWindow(display, window);
  XCloseDisplay(display);
}

TEST(FrameExtents, WithoutAWindowManagerTheWaitEndsAtItsBound) {
  BareXServer server;
  ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
  Display* display = XOpenDisplay(server.Name().c_str());
  ASSERT_NE(display, nullptr);
  const Window window = UnmappedWindow(display);
  for (const int bound : {50, 300}) {
    SCOPED_TRACE(bound);
    int extents[4] = {-1, -1, -1, -1};
    const auto start = Clock::now();
    EXPECT_FALSE(x11::RequestFrameExtents(display, window, extents, bound));
    const double waited = MillisecondsSince(start);
    EXPECT_GE(waited, bound - 1);
    EXPECT_LT(waited, bound + 1000);
    EXPECT_EQ(extents[0], -1) << "nothing is written without an answer";
  }
  XDestroyWindow(display, window);
  XCloseDisplay(display);
}

}  // namespace
