// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/X11Window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/host/emergency.h"

namespace x11 {
namespace {

// Reads at most 64 atoms. An absent property, or one of another type or format, gives an empty
// list, so callers need no separate failure case.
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
      // Xlib hands out format-32 items as C longs, eight bytes each on 64-bit Linux, which is also
      // the size of an Atom; the cast relies on that.
      auto* atoms = reinterpret_cast<Atom*>(data);
      states.assign(atoms, atoms + count);
    }
    XFree(data);
  }
  return states;
}

// A window that is mapped below an unmapped ancestor (IsUnviewable) counts as mapped; a failed
// query counts as unmapped.
bool Mapped(Display* dpy, Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(dpy, window, &attributes) && attributes.map_state != IsUnmapped;
}

// The window's _NET_FRAME_EXTENTS (left, right, top, bottom), when the window manager has set it.
bool ReadFrameExtents(Display* dpy, Window window, int extents[4]) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(dpy, window, XInternAtom(dpy, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data) {
    // Anything but exactly four cardinals is refused, and `extents` then keeps what the caller had
    // in it.
    if (type == XA_CARDINAL && format == 32 && count == 4) {
      auto* values = reinterpret_cast<long*>(data);
      for (int i = 0; i < 4; ++i) extents[i] = static_cast<int>(values[i]);
      found = true;
    }
    XFree(data);
  }
  return found;
}

pthread_t g_guiThread{};
int g_wakeFd = -1;

// Xlib exits the process itself once an I/O error handler returns, so a thread other than the GUI
// thread must stay in here until the GUI thread has ended the process.
int OnDisplayLoss(Display*) {
  if (pthread_equal(pthread_self(), g_guiThread)) kbx::host::EndProcessNow(1);
  if (g_wakeFd >= 0) {
    const char lost = 'x';
    [[maybe_unused]] const ssize_t written = write(g_wakeFd, &lost, 1);
  }
  kbx::host::AwaitProcessEnd(1);
}

}  // namespace

void EndProcessOnDisplayLoss(int wakeFd) {
  // Both values are stored before the handler is installed, because it reads them and can run on
  // any thread from then on.
  g_guiThread = pthread_self();
  g_wakeFd = wakeFd;
  XSetIOErrorHandler(OnDisplayLoss);
}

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
    // The event goes to the root window with these two masks, as EWMH asks, so that it reaches the
    // window manager, which holds the redirect selection there.
    XSendEvent(dpy, DefaultRootWindow(dpy), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
  } else {
    std::vector<Atom> states = States(dpy, window, state);
    // Erasing first keeps the atom from being listed twice when the call is repeated, and the
    // other states read are written back with it: {A, skip} becomes {A, skip} for true and {A} for
    // false.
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
  if (ReadFrameExtents(dpy, window, extents)) return true;
  // The answer is a property change on the window. Qt reads every event of its own connection,
  // so the wait is on a connection of our own, which hears the window's property changes and is
  // closed again once the answer is read: poll() on its socket, never a sleep.
  std::unique_ptr<Display, int (*)(Display*)> own(XOpenDisplay(DisplayString(dpy)), XCloseDisplay);
  if (!own) return false;
  Display* ours = own.get();
  const Atom property = XInternAtom(ours, "_NET_FRAME_EXTENTS", False);
  XSelectInput(ours, window, PropertyChangeMask);
  XSync(ours, False);  // listening before the request goes, so that no answer is missed
  // An answer set between the first read and XSelectInput raises no event here, so the property is
  // read once more before asking.
  if (ReadFrameExtents(ours, window, extents)) return true;
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = window;
  request.xclient.message_type = XInternAtom(ours, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  XSendEvent(ours, DefaultRootWindow(ours), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &request);
  XFlush(ours);
  // Openbox answers within a few milliseconds; without a window manager nothing comes.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // The queue is emptied before each poll, since events Xlib has already read no longer make the
    // socket readable. A PropertyNotify also reports a deletion, so only a successful read ends
    // the wait.
    while (XPending(ours) > 0) {
      XEvent event;
      XNextEvent(ours, &event);
      if (event.type == PropertyNotify && event.xproperty.window == window &&
          event.xproperty.atom == property && ReadFrameExtents(ours, window, extents)) {
        return true;
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd socket{ConnectionNumber(ours), POLLIN, 0};
    // The cast above drops fractions, so one is added: with 4.7 ms left, `left` is 4 and poll
    // waits up to 5, not ending short of the deadline. Its result is not needed, as a timeout, a
    // signal and new data all lead back to the queue and then the deadline.
    poll(&socket, 1, static_cast<int>(left.count()) + 1);
  }
}

}  // namespace x11
