// Tells the end of a move or size gesture on a top-level window under X11, which has no such
// message: a gesture opens when the window is resized or moved while a pointer button is held,
// or at a press on the window's frame outside its client area; it ends at the release of the
// last button held. Raw XInput2 button events (on Qt's own connection) and a 50 ms poll of the
// pointer state tell when that happens.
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
