// SPDX-License-Identifier: GPL-3.0-or-later
// The reference figures for bench/compare.sh, with nothing of the program in them.
//
//   bare_libmpv open FILE START [REPEAT]
//     A cold open by hand, REPEAT times (default 5): libmpv created with the options the player
//     control uses, drawing with the same video output into a fresh X child window, the file
//     opened at START seconds until its first frame (PLAYBACK_RESTART), played for 0.2 s, then
//     destroyed. Prints each run's times in ms, then "median create=… open=… cold=… destroy=…".
//
//   bare_libmpv start [--log FILE] COMMAND [ARGUMENT...]
//     Starts COMMAND and prints "pid=… start_ms=…": from just before the start until a window
//     of it that the window manager manages is viewable. COMMAND goes on running; the caller
//     ends it by its PID. Needs a window manager (_NET_CLIENT_LIST) on a display of its own.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <mpv/client.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Waits for `id`; false on an error end of the file or after 20 s.
bool WaitForEvent(mpv_handle* mpv, mpv_event_id id) {
  auto deadline = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < deadline) {
    mpv_event* event = mpv_wait_event(mpv, 1.0);
    if (event->event_id == id) return true;
    if (event->event_id == MPV_EVENT_END_FILE) {
      auto* end = static_cast<mpv_event_end_file*>(event->data);
      if (end && end->reason == MPV_END_FILE_REASON_ERROR) return false;
    }
  }
  return false;
}

int Open(const char* file, const char* start, int repeat) {
  std::setlocale(LC_NUMERIC, "C");
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "bare_libmpv: no X display\n");
    return 1;
  }
  Window top = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 480, 320, 0, 0, 0);
  XStoreName(display, top, "bare_libmpv");
  XSelectInput(display, top, StructureNotifyMask);
  XMapWindow(display, top);
  for (XEvent event;;) {  // mapped, through the window manager if there is one
    XNextEvent(display, &event);
    if (event.type == MapNotify) break;
  }
  std::vector<double> creates, opens, colds, destroys;
  std::string startOption = std::string("start=") + start + ",cache=no";
  for (int i = 0; i < repeat; ++i) {
    Window child = XCreateSimpleWindow(display, top, 0, 0, 480, 320, 0, 0, 0);
    XMapWindow(display, child);
    XSync(display, False);

    auto t0 = Clock::now();
    mpv_handle* mpv = mpv_create();
    if (!mpv) {
      std::fprintf(stderr, "bare_libmpv: libmpv could not be created\n");
      return 1;
    }
    const char* options[][2] = {
        {"config", "no"},
        {"load-scripts", "no"},
        {"ytdl", "no"},
        {"osc", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"input-cursor", "no"},
        {"input-terminal", "no"},
        {"terminal", "no"},
        {"idle", "yes"},
        {"keep-open", "no"},
        {"force-window", "no"},
        {"osd-level", "0"},
        {"vo", "null"},
        {"ao", "null"},
    };
    for (auto& option : options) mpv_set_option_string(mpv, option[0], option[1]);
    if (mpv_initialize(mpv) < 0) {
      std::fprintf(stderr, "bare_libmpv: libmpv could not be started\n");
      return 1;
    }
    auto t1 = Clock::now();
    std::int64_t wid = static_cast<std::int64_t>(child);
    mpv_set_property(mpv, "wid", MPV_FORMAT_INT64, &wid);
    mpv_set_property_string(mpv, "gpu-context", "x11egl");
    mpv_set_property_string(mpv, "vo", "gpu,x11");
    const char* command[] = {"loadfile", file, "replace", startOption.c_str(), nullptr};
    mpv_command(mpv, command);
    if (!WaitForEvent(mpv, MPV_EVENT_PLAYBACK_RESTART)) {
      std::fprintf(stderr, "bare_libmpv: %s did not play\n", file);
      return 1;
    }
    auto t2 = Clock::now();
    auto playUntil = t2 + std::chrono::milliseconds(200);
    while (Clock::now() < playUntil) mpv_wait_event(mpv, 0.02);
    auto t3 = Clock::now();
    mpv_terminate_destroy(mpv);
    auto t4 = Clock::now();
    XDestroyWindow(display, child);
    XSync(display, False);

    creates.push_back(Ms(t0, t1));
    opens.push_back(Ms(t1, t2));
    colds.push_back(Ms(t0, t2));
    destroys.push_back(Ms(t3, t4));
    std::printf("run %d create=%.1f open=%.1f cold=%.1f destroy=%.1f\n", i + 1, creates.back(),
                opens.back(), colds.back(), destroys.back());
  }
  std::printf("median create=%.1f open=%.1f cold=%.1f destroy=%.1f\n", Median(creates),
              Median(opens), Median(colds), Median(destroys));
  XDestroyWindow(display, top);
  XCloseDisplay(display);
  return 0;
}

std::vector<Window> Clients(Display* display, Atom clientList) {
  std::vector<Window> clients;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, DefaultRootWindow(display), clientList, 0, 4096, False, XA_WINDOW,
                         &type, &format, &count, &after, &data) == Success &&
      data) {
    if (format == 32) {
      auto* windows = reinterpret_cast<Window*>(data);
      clients.assign(windows, windows + count);
    }
    XFree(data);
  }
  return clients;
}

bool Viewable(Display* display, Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

int Start(int argc, char** argv) {
  const char* log = "/dev/null";
  int first = 0;
  if (argc >= 2 && std::strcmp(argv[0], "--log") == 0) {
    log = argv[1];
    first = 2;
  }
  if (first >= argc) return 2;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "bare_libmpv: no X display\n");
    return 1;
  }
  fcntl(ConnectionNumber(display), F_SETFD, FD_CLOEXEC);
  Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", False);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask | PropertyChangeMask);
  XSync(display, False);
  std::vector<Window> before = Clients(display, clientList);
  std::set<Window> known(before.begin(), before.end());

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log, O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  auto t0 = Clock::now();
  if (posix_spawnp(&pid, argv[first], &actions, nullptr, argv + first, environ) != 0) {
    std::fprintf(stderr, "bare_libmpv: could not start %s\n", argv[first]);
    return 1;
  }
  auto deadline = t0 + std::chrono::seconds(30);
  while (Clock::now() < deadline) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
    }
    for (Window client : Clients(display, clientList)) {
      if (!known.count(client) && Viewable(display, client)) {
        auto t1 = Clock::now();
        std::printf("pid=%d start_ms=%.1f\n", static_cast<int>(pid), Ms(t0, t1));
        return 0;
      }
    }
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, 1);
  }
  std::printf("pid=%d start_ms=timeout\n", static_cast<int>(pid));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "open") == 0) {
    return Open(argv[2], argv[3], argc >= 5 ? std::max(1, std::atoi(argv[4])) : 5);
  }
  if (argc >= 3 && std::strcmp(argv[1], "start") == 0) return Start(argc - 2, argv + 2);
  std::fprintf(stderr,
               "usage: bare_libmpv open FILE START [REPEAT]\n"
               "       bare_libmpv start [--log FILE] COMMAND [ARGUMENT...]\n");
  return 2;
}
