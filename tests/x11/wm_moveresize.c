// SPDX-License-Identifier: GPL-3.0-or-later
// Asks the window manager to start a move or resize of a window, as a window's own menu or a
// client-side decoration does: the EWMH _NET_WM_MOVERESIZE client message to the root window.
//
//   kbx_wm_moveresize WINDOW DIRECTION
//
// DIRECTION is the EWMH number: 8 move, 0-7 size by an edge or corner, 9 size by the keyboard,
// 10 move by the keyboard. Exits 0 once the X server has the message.
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: kbx_wm_moveresize WINDOW DIRECTION\n");
    return 2;
  }
  Window window = strtoul(argv[1], NULL, 0);
  long direction = strtol(argv[2], NULL, 10);
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "kbx_wm_moveresize: no X display\n");
    return 1;
  }
  Window root = DefaultRootWindow(display), child = 0;
  int x = 0, y = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  XQueryPointer(display, root, &root, &child, &x, &y, &wx, &wy, &mask);

  XEvent event = {0};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_WM_MOVERESIZE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = x;
  event.xclient.data.l[1] = y;
  event.xclient.data.l[2] = direction;
  event.xclient.data.l[3] = 0;  // no button: the keyboard drives it
  event.xclient.data.l[4] = 1;  // from an application
  Status sent =
      XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return sent ? 0 : 1;
}
