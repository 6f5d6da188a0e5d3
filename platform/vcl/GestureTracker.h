// SPDX-License-Identifier: GPL-3.0-or-later
// Tells the end of a move or size gesture on a top-level window under X11, which has no such
// message. One gesture, one end:
// - by the pointer: it opens when the window is resized or moved while a pointer button is held,
//   or at a press on the window's frame outside its client area; it ends at the release of the
//   last button held. Raw XInput2 button events (on Qt's own connection) and a 50 ms poll of the
//   pointer state tell when that happens.
// - by the keyboard: the window manager's keyboard move or size grabs the keyboard (the window
//   loses the focus with mode NotifyGrab, and gets it back with NotifyUngrab); a move or resize
//   inside that pair is a gesture that ends when the focus comes back.
// - by a Wayland compositor, under XWayland: the compositor moves and resizes the window without
//   telling X of the pointer. A change the program did not make, with no button seen held, opens
//   a gesture that ends once the window's geometry has rested for a settle time, or earlier at an
//   X input event that shows every button up.
#pragma once
#include <functional>
#include <memory>

class QWidget;

class GestureTracker {
 public:
  // Returns none when the platform is not X11 or the server lacks XInput 2.1.
  static std::unique_ptr<GestureTracker> Create(QWidget* window, std::function<void()> onEnd);
  virtual ~GestureTracker() = default;
  // The window was resized or moved: part of a gesture when a button is held.
  virtual void WindowChanged() = 0;
};
