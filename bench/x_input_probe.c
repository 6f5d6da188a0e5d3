// SPDX-License-Identifier: GPL-3.0-or-later
// What an X client hears of the pointer and the keyboard, with the time of each in milliseconds
// since the epoch, one line each: every XInput2 raw event on the root window (motion, button and
// key presses and releases, with the button or key code), and every change of the pointer's state
// as XQueryPointer reports it (position, buttons, the top-level window under it), polled every
// 5 ms. Used by bench/xwayland_gesture_input.sh to see what XWayland passes on around a
// compositor's move or resize. Runs until it is ended.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>
#include <stdio.h>
#include <time.h>

static long long NowMs(void) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

static const char* RawName(int type) {
  switch (type) {
    case XI_RawKeyPress:
      return "raw-key-press";
    case XI_RawKeyRelease:
      return "raw-key-release";
    case XI_RawButtonPress:
      return "raw-button-press";
    case XI_RawButtonRelease:
      return "raw-button-release";
    case XI_RawMotion:
      return "raw-motion";
    default:
      return "raw-other";
  }
}

int main(void) {
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "x_input_probe: cannot open the display\n");
    return 1;
  }
  int opcode = 0, event = 0, error = 0, major = 2, minor = 2;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
      XIQueryVersion(display, &major, &minor) != Success) {
    fprintf(stderr, "x_input_probe: no XInput 2.2\n");
    return 1;
  }
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {0};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawKeyRelease);
  XISetMask(bits, XI_RawButtonPress);
  XISetMask(bits, XI_RawButtonRelease);
  XISetMask(bits, XI_RawMotion);
  XIEventMask mask = {XIAllMasterDevices, sizeof bits, bits};
  XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
  XFlush(display);
  setvbuf(stdout, NULL, _IOLBF, 0);

  int lastX = -1, lastY = -1;
  unsigned lastButtons = ~0u;
  Window lastChild = ~0ul;
  for (;;) {
    struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, 5);
    while (XPending(display)) {
      XEvent next;
      XNextEvent(display, &next);
      XGenericEventCookie* cookie = &next.xcookie;
      if (cookie->type != GenericEvent || cookie->extension != opcode ||
          !XGetEventData(display, cookie)) {
        continue;
      }
      const XIRawEvent* raw = cookie->data;
      printf("%lld %s %d\n", NowMs(), RawName(raw->evtype), raw->detail);
      XFreeEventData(display, cookie);
    }
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned state = 0;
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y,
                       &state)) {
      continue;
    }
    const unsigned buttons = (state >> 8) & 0x1F;
    if (rootX != lastX || rootY != lastY || buttons != lastButtons || child != lastChild) {
      printf("%lld pointer %d,%d buttons=%x over=0x%lx\n", NowMs(), rootX, rootY, buttons, child);
      lastX = rootX;
      lastY = rootY;
      lastButtons = buttons;
      lastChild = child;
    }
  }
}
