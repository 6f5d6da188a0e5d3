// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/X11Pointer.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

namespace x11 {

int SelectRawEvents(void* display) {
  auto* dpy = static_cast<Display*>(display);
  int opcode = 0, event = 0, error = 0;
  if (!XQueryExtension(dpy, "XInputExtension", &opcode, &event, &error)) return -1;
  // Without announcing 2.1 the release during the window manager's grab is not delivered. The
  // server refuses a lower version than the connection announced before (Qt asks for its own),
  // so ask from the newest down.
  bool announced = false;
  for (int wanted = 4; wanted >= 1 && !announced; --wanted) {
    int major = 2, minor = wanted;
    announced =
        XIQueryVersion(dpy, &major, &minor) == Success && (major > 2 || (major == 2 && minor >= 1));
  }
  if (!announced) return -1;
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawButtonPress);
  XISetMask(bits, XI_RawButtonRelease);
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawKeyRelease);
  // Qt selects its own events under XIAllDevices; ours under master devices replaces none.
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  XISelectEvents(dpy, DefaultRootWindow(dpy), &mask, 1);
  XFlush(dpy);
  return opcode;
}

bool EndsKeyboardGesture(void* display, unsigned keycode) {
  if (keycode > 255) return false;
  // Xlib keeps the keyboard mapping: a lookup after the first is no round trip.
  const KeySym sym =
      XkbKeycodeToKeysym(static_cast<Display*>(display), static_cast<KeyCode>(keycode), 0, 0);
  return sym == XK_Return || sym == XK_KP_Enter || sym == XK_Escape || sym == XK_space;
}

unsigned HeldButtons(void* display) {
  auto* dpy = static_cast<Display*>(display);
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned mask = 0;
  if (!XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &rootX, &rootY, &x, &y, &mask)) {
    return 0;
  }
  return (mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask)) >> 8;
}

namespace {

// The window's ancestor that is a direct child of the root: the window manager's frame.
Window TopLevelFrame(Display* dpy, Window window) {
  Window current = window;
  for (int depth = 0; depth < 64; ++depth) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, current, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    if (parent == root || parent == 0) return current;
    current = parent;
  }
  return 0;
}

}  // namespace

bool PointerOnFrame(void* display, unsigned long window) {
  auto* dpy = static_cast<Display*>(display);
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned mask = 0;
  if (!XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &rootX, &rootY, &x, &y, &mask)) {
    return false;
  }
  Window frame = TopLevelFrame(dpy, window);
  if (frame == 0 || child != frame) return false;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(dpy, window, &attributes)) return false;
  int clientX = 0, clientY = 0;
  Window ignored = 0;
  XTranslateCoordinates(dpy, window, root, 0, 0, &clientX, &clientY, &ignored);
  bool inside = rootX >= clientX && rootX < clientX + attributes.width && rootY >= clientY &&
                rootY < clientY + attributes.height;
  return !inside;
}

bool HasExtension(void* display, const char* name) {
  int opcode = 0, event = 0, error = 0;
  return XQueryExtension(static_cast<Display*>(display), name, &opcode, &event, &error);
}

bool WindowGeometry(void* display, unsigned long window, int geometry[4]) {
  auto* dpy = static_cast<Display*>(display);
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(dpy, window, &attributes)) return false;
  Window ignored = 0;
  if (!XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), 0, 0, &geometry[0], &geometry[1],
                             &ignored)) {
    return false;
  }
  geometry[2] = attributes.width;
  geometry[3] = attributes.height;
  return true;
}

}  // namespace x11
