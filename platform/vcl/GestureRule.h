// SPDX-License-Identifier: GPL-3.0-or-later
// The rule of a move or size gesture's end on a top-level window, apart from any window system:
// events and the time in, "a gesture has ended" out. GestureTracker feeds it from X11 and runs a
// timer to the rule's next deadline. One gesture, one end:
// - by the pointer: it opens at a press on the window's frame outside its client area (a title-bar
//   drag under openbox sends no events until after the release), or when the window is resized or
//   moved while a pointer button is held; it ends at the release of the last button held. Raw
//   releases tell that, and a poll of the pointer state every kPointerPoll backs them up.
//   Known edges: a click on the title bar counts as a gesture (nothing was resized). A double-click
//   maximise gives two ends, one per click; the maximise's own resize comes with no button held
//   and opens none, so the size change waits for the next gesture, as a resize by the system does.
// - by the keyboard: the window manager's keyboard move or size grabs the keyboard; a move or
//   resize between the grab and the ungrab is a gesture that ends at the ungrab. A grab within
//   kWindowManagerLag of a pointer gesture's end is the window manager catching up with that one.
//   Some window managers (KWin) grab the keyboard so that the window hears of no grab: there a
//   resize or move that follows the press of a key other than those below within
//   kWindowManagerLag, with none of those in between, opens a keyboard gesture,
//   which ends at the release of a key that ends a keyboard move or size (Return, Enter, Escape,
//   Space), at a press of a pointer button, or once the window has rested as after a compositor's
//   steps.
// - by a Wayland compositor, under XWayland: X hears nothing of the pointer while the compositor
//   moves or resizes the window. A change the program did not make, with no button seen held,
//   opens a gesture that ends once the window's geometry has rested for as long as the hand's
//   pauses between its steps suggest (GestureTiming), or at once when an X input event or a raw
//   release shows every button up, when a key that ends a keyboard move or size is released (the
//   compositor keeps the keys of its keyboard gesture, but X hears the release of the key that
//   ended it; the pointer's release it does not hear), or when the window is hidden. A drag
//   whose steps come within kSettle of each other is one gesture; a pause of more than kSettle in
//   the middle of a drag ends it, and the drag that goes on is a second gesture. A maximise or a
//   tiling change counts as a gesture.
// A resize or move with no button held and no gesture open (another program's, the system's) is
// no gesture on X11. Each end is delivered kFinalConfigure after the rule saw it: the window
// manager's last ConfigureNotify of a gesture follows the release by 0.4-5 ms, and a size change
// read after the end would count for the next gesture.
#pragma once
#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

// Every time the rule waits for.
struct GestureTiming {
  // How often the pointer state is polled while a pointer gesture is open.
  static constexpr std::chrono::milliseconds kPointerPoll{50};
  // How long a compositor's move or resize must rest to count as ended. Under sway each pointer
  // motion of a drag reaches the window as one ConfigureNotify, up to 28 ms late on a loaded
  // machine: a drag at 10 pixels a second gave intervals of at most 128 ms
  // (bench/sway_configure_intervals.sh).
  static constexpr std::chrono::milliseconds kSettle{200};
  // A compositor's gesture rests for twice the longest interval between its steps so far, at
  // least kSettle and at most kLongestRest; with one step so far, for kLongestRest. A slow hand
  // (GNOME and KWin on Wayland: steps 250 ms to 1 s apart, and a keyboard resize's keys) stays one
  // gesture; a steady drag (steps a frame apart) ends kSettle after its last step, and a single
  // step (a maximise, a tiling change) kLongestRest after it.
  static constexpr std::chrono::milliseconds kLongestRest{1200};
  // How long after a pointer gesture a keyboard grab is still the window manager catching up
  // with it: its last ConfigureNotify came 0.4-5 ms after the release under openbox.
  static constexpr std::chrono::milliseconds kWindowManagerLag{100};
  // How long the end of a gesture waits for the window manager's last ConfigureNotify.
  static constexpr std::chrono::milliseconds kFinalConfigure{30};
};

class GestureRule {
 public:
  using Time = std::chrono::milliseconds;  // on a monotonic clock
  using Geometry = std::array<int, 4>;     // x, y, width, height on the root window

  // Who performs moves and resizes: an X11 window manager, or a Wayland compositor with the
  // program on XWayland.
  enum class Mode { kWindowManager, kXWayland };
  enum class Kind { kNone, kPointer, kKeyboard, kCompositor };
  // How the window's keyboard focus changed: lost to a grab (X's FocusOut with NotifyGrab), back
  // from it (FocusIn with NotifyUngrab), or any other change.
  enum class Focus { kGrabbed, kUngrabbed, kMoved };

  // What the rule asks of the window system, only when it needs the answer: each question is a
  // round trip to the X server.
  class WindowSystem {
   public:
    virtual ~WindowSystem() = default;
    // The pointer buttons held now, as a bit mask (button 1 = bit 0).
    virtual unsigned HeldButtons() = 0;
    // Whether the pointer is on the window's frame (title bar or border), outside its client area.
    virtual bool PointerOnFrame() = 0;
    // The window's geometry as the server has it now, rather than as the events read so far tell.
    virtual Geometry WindowGeometry() = 0;
  };

  // `started` hears of each gesture that opens (may be empty).
  GestureRule(Mode mode, WindowSystem& system, std::function<void(Kind)> started = {});

  // A raw (XInput2) press or release of a pointer button, anywhere on the screen.
  void RawPress(Time now);
  void RawRelease(Time now);
  // A raw press or release of a key, anywhere on the screen. `ends`: the key ends a window
  // manager's or a compositor's keyboard move or size.
  void RawKey(Time now, bool pressed, bool ends);
  // The window was resized or moved, by anyone.
  void Changed(Time now);
  // XWayland: a resize or move reached the window, made by the program itself or not.
  void Placed(Time now, bool byProgram);
  // XWayland: the window was shown on the screen or hidden.
  void Mapped(Time now, bool mapped);
  void FocusChanged(Time now, Focus focus);
  // An X input event (button, motion) reached the program.
  void InputSeen(Time now);

  // When the rule next needs the time to pass: the adapter calls DeadlineReached then. None when
  // nothing is pending.
  std::optional<Time> Deadline() const;
  // Handles everything due by `now`; returns the kinds of the gestures whose end is to be
  // delivered now, in order.
  std::vector<Kind> DeadlineReached(Time now);

  static const char* KindName(Kind kind);

 private:
  struct Delivery {
    Time at;
    Kind kind;
  };

  void Begin(Kind kind);
  void OpenPointer(Time now);
  void OpenKeysOnly(Time now);
  bool FollowsHand() const;
  void Watch(Time now);
  void Step(Time now);
  Time Rest() const;
  void Rested(Time now);
  void End(Time now);

  const Mode mode_;
  WindowSystem& system_;
  std::function<void(Kind)> started_;
  Kind open_ = Kind::kNone;
  bool keyboardGrab_ = false;
  std::optional<Time> pointerEnded_;
  std::optional<Time> nextPoll_;  // while a pointer gesture is open
  std::deque<Delivery> deliveries_;
  // A window manager's keyboard gesture that no grab announced, seen by its keys alone.
  bool keysOnly_ = false;
  std::optional<Time> lastKeyPress_;
  // XWayland, and a keyboard gesture seen by its keys alone.
  std::optional<Time> settleAt_;
  bool owned_ = false;   // the geometry changes are the program's until they rest
  bool mapped_ = false;  // the window has been shown on the screen
  Geometry watched_{};   // where the window was when the settle time started
  Geometry rested_{};    // where the window rested last
  // The gesture that follows the hand: its steps so far, the last one's time, the longest
  // interval.
  int steps_ = 0;
  Time lastStep_{};
  Time longestGap_{};
};
