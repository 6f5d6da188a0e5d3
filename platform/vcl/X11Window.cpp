// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/X11Window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>
#include <vector>

namespace x11 {
namespace {

std::vector<Atom> States(Display* dpy, Window window, Atom state) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<Atom> states;
  if (XGetWindowProperty(dpy, window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    if (type == XA_ATOM && format == 32) {
      auto* atoms = reinterpret_cast<Atom*>(data);
      states.assign(atoms, atoms + count);
    }
    XFree(data);
  }
  return states;
}

bool Mapped(Display* dpy, Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(dpy, window, &attributes) && attributes.map_state != IsUnmapped;
}

}  // namespace

void SetSkipTaskbar(void* display, unsigned long window, bool skip) {
  auto* dpy = static_cast<Display*>(display);
  if (!dpy || !window) return;
  Atom state = XInternAtom(dpy, "_NET_WM_STATE", False);
  Atom skipTaskbar = XInternAtom(dpy, "_NET_WM_STATE_SKIP_TASKBAR", False);
  if (Mapped(dpy, window)) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = state;
    event.xclient.format = 32;
    event.xclient.data.l[0] = skip ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
    event.xclient.data.l[1] = static_cast<long>(skipTaskbar);
    event.xclient.data.l[3] = 1;  // a normal application
    XSendEvent(dpy, DefaultRootWindow(dpy), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
  } else {
    std::vector<Atom> states = States(dpy, window, state);
    std::erase(states, skipTaskbar);
    if (skip) states.push_back(skipTaskbar);
    XChangeProperty(dpy, window, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states.data()),
                    static_cast<int>(states.size()));
  }
  XFlush(dpy);
}

bool SkipsTaskbar(void* display, unsigned long window) {
  auto* dpy = static_cast<Display*>(display);
  if (!dpy || !window) return false;
  Atom skipTaskbar = XInternAtom(dpy, "_NET_WM_STATE_SKIP_TASKBAR", False);
  for (Atom a : States(dpy, window, XInternAtom(dpy, "_NET_WM_STATE", False))) {
    if (a == skipTaskbar) return true;
  }
  return false;
}

bool RequestFrameExtents(void* display, unsigned long window, int extents[4], int timeoutMs) {
  auto* dpy = static_cast<Display*>(display);
  if (!dpy || !window) return false;
  Atom property = XInternAtom(dpy, "_NET_FRAME_EXTENTS", False);
  auto read = [&] {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(dpy, window, property, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
      if (type == XA_CARDINAL && format == 32 && count == 4) {
        auto* values = reinterpret_cast<long*>(data);
        for (int i = 0; i < 4; ++i) extents[i] = static_cast<int>(values[i]);
        found = true;
      }
      XFree(data);
    }
    return found;
  };
  if (read()) return true;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(dpy, "_NET_REQUEST_FRAME_EXTENTS", False);
  event.xclient.format = 32;
  XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  XFlush(dpy);
  // The answer is a property change; the window is not mapped, so there is nothing else to
  // wait on. Openbox answers within a few milliseconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    XSync(dpy, False);
    if (read()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

}  // namespace x11
