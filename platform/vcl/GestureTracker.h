// SPDX-License-Identifier: GPL-3.0-or-later
// Tells the end of a move or size gesture on a top-level window under X11, which has no such
// message: feeds GestureRule (which holds the rule) from X11 or XWayland. Raw XInput2 button
// events, read on Qt's own connection, tell the pointer's presses and releases; focus events the
// window manager's keyboard grabs; under XWayland, map events and Qt's move and resize events who
// placed the window. Each end comes from the event loop, never from inside the event it was read
// from.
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
