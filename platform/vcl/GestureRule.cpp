// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/GestureRule.h"

#include <algorithm>
#include <utility>

GestureRule::GestureRule(Mode mode, WindowSystem& system, std::function<void(Kind)> started)
    : mode_(mode), system_(system), started_(std::move(started)) {
  // Under XWayland the compositor places the window when it maps it: until then, and until the
  // place rests, its changes are the program's.
  owned_ = mode_ == Mode::kXWayland;
}

void GestureRule::RawPress(Time now) {
  if (keysOnly_) {
    End(now);  // a click ends the window manager's keyboard move or size
    return;
  }
  if (open_ == Kind::kNone && system_.PointerOnFrame()) OpenPointer(now);
}

void GestureRule::RawRelease(Time now) {
  if ((open_ == Kind::kPointer || open_ == Kind::kCompositor) && system_.HeldButtons() == 0) {
    End(now);
  }
}

// A keyboard move or size steps at arrows and the like; the keys that end one start none (a
// dialog closed with Escape, a name typed and Return, Alt+Enter): after them a resize is not the
// keys'.
void GestureRule::RawKey(Time now, bool pressed, bool ends) {
  if (pressed) {
    if (ends) {
      lastKeyPress_.reset();
    } else {
      lastKeyPress_ = now;
    }
  }
  // A compositor keeps the keys of its keyboard move or size, the press of the one that ends it
  // included, and passes that key's release on to X.
  if (!pressed && ends && (keysOnly_ || open_ == Kind::kCompositor)) End(now);
}

void GestureRule::Changed(Time now) {
  if (open_ == Kind::kPointer) return;
  if (keysOnly_) {
    Step(now);
  } else if (system_.HeldButtons() != 0) {
    OpenPointer(now);
    settleAt_.reset();
  } else if (keyboardGrab_ && open_ == Kind::kNone) {
    Begin(Kind::kKeyboard);
  } else if (mode_ == Mode::kWindowManager && open_ == Kind::kNone && lastKeyPress_ &&
             now - *lastKeyPress_ < GestureTiming::kWindowManagerLag) {
    OpenKeysOnly(now);
  }
}

// Qt tells the program's own moves and resizes as events it sends itself, the window system's as
// spontaneous ones.
void GestureRule::Placed(Time now, bool byProgram) {
  if (mode_ != Mode::kXWayland) return;
  if (byProgram) {
    owned_ = true;  // and so is the compositor's answer to it
    Watch(now);
  } else if (owned_) {
    Watch(now);
  } else if (open_ == Kind::kCompositor) {
    Step(now);
  } else if (open_ == Kind::kNone && system_.HeldButtons() == 0 &&
             system_.WindowGeometry() != rested_) {
    // A late event of a gesture already over shows where the window rests now: no new one.
    Begin(Kind::kCompositor);
    steps_ = 0;
    Step(now);
  }
}

// The compositor places a window each time it maps it.
void GestureRule::Mapped(Time now, bool mapped) {
  if (mode_ != Mode::kXWayland) return;
  if (!mapped && open_ == Kind::kCompositor) End(now);
  mapped_ = mapped;
  owned_ = true;
  Watch(now);
}

// A grab that comes with a pointer gesture is the pointer's, also when the window manager starts
// it after a quick release.
void GestureRule::FocusChanged(Time now, Focus focus) {
  switch (focus) {
    case Focus::kGrabbed: {
      const bool afterPointer =
          pointerEnded_ && now - *pointerEnded_ < GestureTiming::kWindowManagerLag;
      keyboardGrab_ = open_ == Kind::kNone && !afterPointer && system_.HeldButtons() == 0;
      break;
    }
    case Focus::kUngrabbed:
      keyboardGrab_ = false;
      if (open_ == Kind::kKeyboard) End(now);
      break;
    case Focus::kMoved:
      keyboardGrab_ = false;
      break;
  }
}

// Under XWayland the X server hears of the pointer again once the compositor's gesture is over.
void GestureRule::InputSeen(Time now) {
  if (open_ == Kind::kCompositor && system_.HeldButtons() == 0) End(now);
}

std::optional<GestureRule::Time> GestureRule::Deadline() const {
  std::optional<Time> earliest;
  auto consider = [&earliest](std::optional<Time> at) {
    if (at && (!earliest || *at < *earliest)) earliest = at;
  };
  consider(nextPoll_);
  consider(settleAt_);
  if (!deliveries_.empty()) consider(deliveries_.front().at);
  return earliest;
}

std::vector<GestureRule::Kind> GestureRule::DeadlineReached(Time now) {
  if (nextPoll_ && *nextPoll_ <= now) {
    // A release whose raw event was missed still ends the gesture.
    nextPoll_ = now + GestureTiming::kPointerPoll;
    if (open_ == Kind::kPointer && system_.HeldButtons() == 0) End(now);
  }
  if (settleAt_ && *settleAt_ <= now) {
    settleAt_.reset();
    Rested(now);
  }
  std::vector<Kind> ended;
  while (!deliveries_.empty() && deliveries_.front().at <= now) {
    ended.push_back(deliveries_.front().kind);
    deliveries_.pop_front();
  }
  return ended;
}

const char* GestureRule::KindName(Kind kind) {
  switch (kind) {
    case Kind::kNone:
      return "none";
    case Kind::kPointer:
      return "pointer";
    case Kind::kKeyboard:
      return "keyboard";
    case Kind::kCompositor:
      return "compositor";
  }
  return "?";
}

void GestureRule::Begin(Kind kind) {
  const bool opens = open_ == Kind::kNone;
  open_ = kind;
  if (opens && started_) started_(kind);
}

// Polled from now on, until the gesture ends; idle, the program wakes for nothing.
void GestureRule::OpenPointer(Time now) {
  Begin(Kind::kPointer);
  nextPoll_ = now + GestureTiming::kPointerPoll;
}

void GestureRule::OpenKeysOnly(Time now) {
  Begin(Kind::kKeyboard);
  keysOnly_ = true;
  steps_ = 0;
  Step(now);
}

void GestureRule::Watch(Time now) {
  watched_ = system_.WindowGeometry();
  settleAt_ = now + Rest();
}

// A step of the compositor's gesture; an event that shows the window where it was is none.
void GestureRule::Step(Time now) {
  const Geometry geometry = system_.WindowGeometry();
  if (steps_ > 0 && geometry == watched_) return;
  if (steps_ > 0) longestGap_ = std::max(longestGap_, now - lastStep_);
  if (steps_ == 0) longestGap_ = Time{0};
  ++steps_;
  lastStep_ = now;
  watched_ = geometry;
  settleAt_ = now + Rest();
}

// The gestures that X hears only as the window's steps: a compositor's, and a keyboard gesture
// seen by its keys alone.
bool GestureRule::FollowsHand() const {
  return keysOnly_ || (open_ == Kind::kCompositor && !owned_);
}

GestureRule::Time GestureRule::Rest() const {
  if (!FollowsHand()) return GestureTiming::kSettle;
  if (steps_ < 2) return GestureTiming::kLongestRest;
  return std::clamp(2 * longestGap_, Time{GestureTiming::kSettle},
                    Time{GestureTiming::kLongestRest});
}

void GestureRule::Rested(Time now) {
  const Geometry geometry = system_.WindowGeometry();
  if (keysOnly_) {
    if (geometry != watched_) {
      Step(now);
    } else {
      End(now);
    }
    return;
  }
  // Events not read yet: the window moved on since the last one was handled.
  if (geometry != watched_) {
    if (FollowsHand()) {
      Step(now);
    } else {
      watched_ = geometry;
      settleAt_ = now + Rest();
    }
    return;
  }
  if (!mapped_) return;
  rested_ = geometry;
  owned_ = false;
  if (open_ == Kind::kCompositor) End(now);
}

void GestureRule::End(Time now) {
  if (open_ == Kind::kPointer) pointerEnded_ = now;
  deliveries_.push_back({now + GestureTiming::kFinalConfigure, open_});
  open_ = Kind::kNone;
  nextPoll_.reset();
  if (keysOnly_) {
    keysOnly_ = false;
    settleAt_.reset();
  }
  if (mode_ == Mode::kXWayland) {
    settleAt_.reset();
    rested_ = system_.WindowGeometry();
  }
}
