// SPDX-License-Identifier: GPL-3.0-or-later
// The rule of a gesture's end, case by case: each row is what the window system tells the rule and
// when (in ms), and the gestures that start and the ends delivered, in ms. The timer runs as the
// tracker runs it, to each deadline the rule asks for. The times are written out, not computed
// from the rule's constants, so that a constant changed far enough fails a row.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/vcl/GestureRule.h"

namespace {

using Kind = GestureRule::Kind;
using Mode = GestureRule::Mode;
using std::chrono::milliseconds;

// What the X server would answer now.
class FakeWindowSystem final : public GestureRule::WindowSystem {
 public:
  unsigned HeldButtons() override {
    ++questions;
    return held;
  }
  bool PointerOnFrame() override {
    ++questions;
    return onFrame;
  }
  GestureRule::Geometry WindowGeometry() override {
    ++questions;
    return geometry;
  }

  unsigned held = 0;
  bool onFrame = false;
  GestureRule::Geometry geometry{100, 100, 500, 400};
  int questions = 0;
};

enum class Do {
  kPressOnFrame,    // a button goes down on the title bar or a border (its raw event)
  kPressInClient,   // a button goes down inside the window
  kRelease,         // the button goes up (its raw event)
  kReleaseUnheard,  // the button goes up, and its raw event is lost
  kResize,          // the window manager or the compositor resizes the window
  kMove,            // ... or moves it
  kStaleEvent,      // a move event read late: the window is where it was
  kProgramResize,   // the program resizes its own window
  kGrab,            // the window loses the focus to a keyboard grab
  kUngrab,          // and gets it back
  kFocusMoved,      // the focus goes elsewhere
  kInput,           // an X input event (motion) reaches the program
  kMap,             // the window is shown
  kUnmap,           // and hidden
  kKey,             // an arrow key is pressed and released (its raw events)
  kEndKey,          // Return is pressed and released
  kEndKeyReleased,  // Return is released; its press went to the compositor
};

struct Step {
  Step(int time, Do action, int which = 1) : at(time), what(action), button(which) {}
  int at;
  Do what;
  int button;
};

struct Start {
  int at;
  Kind kind;
  bool operator==(const Start&) const = default;
};

void PrintTo(const Start& start, std::ostream* os) {
  *os << GestureRule::KindName(start.kind) << "@" << start.at;
}

struct Case {
  const char* name;
  Mode mode;
  std::vector<Step> steps;
  std::vector<Start> starts;
  std::vector<int> ends;
};

void PrintTo(const Case& row, std::ostream* os) {
  *os << row.name;
}

struct Outcome {
  std::vector<Start> starts;
  std::vector<int> ends;
  std::optional<milliseconds> deadlineLeft;  // once everything is over
};

// A change of the window's geometry, as the tracker hears of it: under XWayland its event filter
// first, then the form's own handler.
void Changed(GestureRule& rule, Mode mode, milliseconds now, bool byProgram) {
  if (mode == Mode::kXWayland) rule.Placed(now, byProgram);
  rule.Changed(now);
}

void Apply(GestureRule& rule, FakeWindowSystem& system, Mode mode, const Step& step) {
  const milliseconds now{step.at};
  const unsigned bit = 1u << (step.button - 1);
  switch (step.what) {
    case Do::kPressOnFrame:
    case Do::kPressInClient:
      system.held |= bit;
      system.onFrame = step.what == Do::kPressOnFrame;
      rule.RawPress(now);
      break;
    case Do::kRelease:
      system.held &= ~bit;
      rule.RawRelease(now);
      break;
    case Do::kReleaseUnheard:
      system.held &= ~bit;
      break;
    case Do::kResize:
      system.geometry[3] += 10;
      Changed(rule, mode, now, false);
      break;
    case Do::kMove:
      system.geometry[1] += 10;
      Changed(rule, mode, now, false);
      break;
    case Do::kStaleEvent:
      Changed(rule, mode, now, false);
      break;
    case Do::kProgramResize:
      system.geometry[2] += 10;
      Changed(rule, mode, now, true);
      break;
    case Do::kGrab:
      rule.FocusChanged(now, GestureRule::Focus::kGrabbed);
      break;
    case Do::kUngrab:
      rule.FocusChanged(now, GestureRule::Focus::kUngrabbed);
      break;
    case Do::kFocusMoved:
      rule.FocusChanged(now, GestureRule::Focus::kMoved);
      break;
    case Do::kInput:
      rule.InputSeen(now);
      break;
    case Do::kMap:
      rule.Mapped(now, true);
      break;
    case Do::kUnmap:
      rule.Mapped(now, false);
      break;
    case Do::kKey:
    case Do::kEndKey:
      rule.RawKey(now, true, step.what == Do::kEndKey);
      rule.RawKey(now, false, step.what == Do::kEndKey);
      break;
    case Do::kEndKeyReleased:
      rule.RawKey(now, false, true);
      break;
  }
}

Outcome Replay(const Case& row) {
  FakeWindowSystem system;
  Outcome outcome;
  int clock = 0;
  GestureRule rule(row.mode, system, [&outcome, &clock](Kind kind) {
    outcome.starts.push_back({clock, kind});
  });
  // The tracker's timer, which fires at each deadline.
  auto runUntil = [&](int until) {
    for (int fired = 0; fired < 10000; ++fired) {
      const std::optional<milliseconds> deadline = rule.Deadline();
      if (!deadline || deadline->count() > until) return;
      clock = static_cast<int>(deadline->count());
      const std::size_t ended = rule.DeadlineReached(*deadline).size();
      outcome.ends.insert(outcome.ends.end(), ended, clock);
    }
    ADD_FAILURE() << "the deadline does not move on";
  };
  for (const Step& step : row.steps) {
    EXPECT_GE(step.at, clock) << "steps out of order";
    runUntil(step.at);
    clock = step.at;
    Apply(rule, system, row.mode, step);
  }
  runUntil(clock + 5000);
  outcome.deadlineLeft = rule.Deadline();
  return outcome;
}

constexpr Kind kPointer = Kind::kPointer;
constexpr Kind kKeyboard = Kind::kKeyboard;
constexpr Kind kCompositor = Kind::kCompositor;

const Case kCases[] = {
    // ---- An X11 window manager (openbox): the pointer's raw events and the keyboard grab.
    {"BorderDrag",
     Mode::kWindowManager,
     {{1000, Do::kPressOnFrame},
      {1100, Do::kResize},
      {1200, Do::kResize},
      {1300, Do::kResize},
      {1410, Do::kRelease},
      {1413, Do::kResize}},  // the window manager's last configure, after the release
     {{1000, kPointer}},
     {1440}},
    // Openbox sends nothing while the title bar is dragged.
    {"TitleBarDrag",
     Mode::kWindowManager,
     {{1000, Do::kPressOnFrame}, {1610, Do::kRelease}, {1612, Do::kMove}},
     {{1000, kPointer}},
     {1640}},
    // The late configures, one before the end is delivered and one after it: neither has a
    // button held, so neither opens a gesture.
    {"LateConfigureAfterTheRelease",
     Mode::kWindowManager,
     {{1000, Do::kPressOnFrame},
      {1100, Do::kMove},
      {1210, Do::kRelease},
      {1214, Do::kMove},
      {1255, Do::kMove}},
     {{1000, kPointer}},
     {1240}},
    // The window manager's move with Alt held, from inside the window: no press on the frame,
    // but a move while a button is held.
    {"MoveWithAButtonHeldFromTheClient",
     Mode::kWindowManager,
     {{1000, Do::kPressInClient}, {1100, Do::kMove}, {1200, Do::kMove}, {1310, Do::kRelease}},
     {{1100, kPointer}},
     {1340}},
    {"ClickInTheClientIsNoGesture",
     Mode::kWindowManager,
     {{1000, Do::kPressInClient}, {1080, Do::kRelease}},
     {},
     {}},
    // A known edge: nothing was resized, but the click counts.
    {"ClickOnTheTitleBarCounts",
     Mode::kWindowManager,
     {{1000, Do::kPressOnFrame}, {1080, Do::kRelease}},
     {{1000, kPointer}},
     {1110}},
    // xdotool windowsize, or the system: no button held and no gesture open.
    {"ResizeWithNoButtonHeldIsNoGesture",
     Mode::kWindowManager,
     {{1000, Do::kResize}, {1100, Do::kMove}},
     {},
     {}},
    {"SecondButtonReleasedWhileTheFirstIsHeld",
     Mode::kWindowManager,
     {{1000, Do::kPressOnFrame, 1},
      {1100, Do::kResize},
      {1210, Do::kPressOnFrame, 3},
      {1260, Do::kResize},
      {1310, Do::kRelease, 3},
      {1360, Do::kResize},
      {1410, Do::kRelease, 1}},
     {{1000, kPointer}},
     {1440}},
    {"FirstButtonReleasedWhileASecondIsHeld",
     Mode::kWindowManager,
     {{1000, Do::kPressOnFrame, 1},
      {1100, Do::kResize},
      {1210, Do::kPressOnFrame, 3},
      {1310, Do::kRelease, 1},
      {1360, Do::kResize},
      {1410, Do::kRelease, 3}},
     {{1000, kPointer}},
     {1440}},
    // The poll ends a gesture whose release was not heard, at its next turn after the release.
    {"PollEndsAGestureWhoseReleaseWasLost",
     Mode::kWindowManager,
     {{1000, Do::kPressOnFrame}, {1100, Do::kResize}, {1510, Do::kReleaseUnheard}},
     {{1000, kPointer}},
     {1580}},
    // Two gestures, one per click; the maximise's resize comes with no button held and opens
    // none: the size change waits for the next gesture.
    {"DoubleClickMaximise",
     Mode::kWindowManager,
     {{1000, Do::kPressOnFrame},
      {1070, Do::kRelease},
      {1150, Do::kPressOnFrame},
      {1220, Do::kRelease},
      {1290, Do::kResize},
      {1291, Do::kMove}},
     {{1000, kPointer}, {1150, kPointer}},
     {1100, 1250}},
    // The window manager grabs the keyboard 80 ms after the release: its own, not a keyboard
    // gesture, even with a move inside the grab.
    {"KeyboardGrabRightAfterAPointerGesture",
     Mode::kWindowManager,
     {{1000, Do::kPressOnFrame},
      {1100, Do::kMove},
      {1210, Do::kRelease},
      {1290, Do::kGrab},
      {1295, Do::kMove},
      {1300, Do::kUngrab}},
     {{1000, kPointer}},
     {1240}},
    // A grab 120 ms after a pointer gesture is the user's keyboard move.
    {"KeyboardMoveSoonAfterAPointerGesture",
     Mode::kWindowManager,
     {{1000, Do::kPressOnFrame},
      {1210, Do::kRelease},
      {1330, Do::kGrab},
      {1400, Do::kMove},
      {1500, Do::kMove},
      {1610, Do::kUngrab}},
     {{1000, kPointer}, {1400, kKeyboard}},
     {1240, 1640}},
    // The window menu opened and closed changes nothing; a keyboard resize ends at the ungrab.
    {"KeyboardResizeEndsAtTheUngrab",
     Mode::kWindowManager,
     {{1000, Do::kGrab},
      {1500, Do::kUngrab},
      {2000, Do::kGrab},
      {2100, Do::kResize},
      {2200, Do::kResize},
      {2310, Do::kUngrab}},
     {{2100, kKeyboard}},
     {2340}},
    // Keys seen during a grab are the grab's: its ungrab ends the gesture.
    {"KeyboardResizeWithAGrabEndsAtTheUngrabNotAtReturn",
     Mode::kWindowManager,
     {{2000, Do::kGrab},
      {2100, Do::kKey},
      {2105, Do::kResize},
      {2300, Do::kEndKey},
      {2310, Do::kUngrab}},
     {{2105, kKeyboard}},
     {2340}},
    // KWin: the shortcut's own grab comes and goes, then the resize grabs the keyboard with no
    // word to the window; each arrow resizes a few ms after its press, Return ends it.
    {"KeyboardResizeWithNoGrabEndsAtReturn",
     Mode::kWindowManager,
     {{1000, Do::kGrab},
      {1010, Do::kUngrab},
      {1500, Do::kKey},
      {1505, Do::kResize},
      {1900, Do::kKey},
      {1905, Do::kResize},
      {2300, Do::kKey},
      {2305, Do::kResize},
      {2700, Do::kEndKey}},
     {{1505, kKeyboard}},
     {2730}},
    // Without its end key, it ends once the window has rested twice the longest pause between
    // the keys.
    {"KeyboardResizeWithNoGrabEndsWhenItHasRested",
     Mode::kWindowManager,
     {{1500, Do::kKey}, {1505, Do::kResize}, {1900, Do::kKey}, {1905, Do::kResize}},
     {{1505, kKeyboard}},
     {2735}},
    {"KeyboardResizeWithNoGrabEndsAtAClick",
     Mode::kWindowManager,
     {{1500, Do::kKey},
      {1505, Do::kResize},
      {1900, Do::kKey},
      {1905, Do::kResize},
      {2000, Do::kPressInClient},
      {2050, Do::kRelease}},
     {{1505, kKeyboard}},
     {2030}},
    // The keys that end a keyboard gesture start none: a dialog closed with Escape, then the
    // system resizes the window.
    {"ResizeSoonAfterEscapeIsNoGesture",
     Mode::kWindowManager,
     {{1000, Do::kKey}, {1010, Do::kEndKey}, {1030, Do::kResize}},
     {},
     {}},
    // A resize long after a key is not the key's: the system's, or another program's.
    {"ResizeLongAfterAKeyIsNoGesture",
     Mode::kWindowManager,
     {{1000, Do::kKey}, {1200, Do::kResize}},
     {},
     {}},
    {"FocusThatMovesOnIsNoGrab",
     Mode::kWindowManager,
     {{1000, Do::kGrab}, {1100, Do::kFocusMoved}, {1200, Do::kResize}, {1300, Do::kUngrab}},
     {},
     {}},

    // ---- XWayland under a Wayland compositor (sway): X hears nothing of the pointer during
    // the compositor's drag. Each row shows the window at 0; its place rests at 200.
    {"CompositorPlacesTheWindowWhenShown",
     Mode::kXWayland,
     {{0, Do::kMap}, {100, Do::kMove}},
     {},
     {}},
    // A maximise or tiling change counts as a gesture; one step alone waits for a next one as a
    // slow hand would make it.
    {"CompositorResizeEndsWhenItHasRested",
     Mode::kXWayland,
     {{0, Do::kMap}, {1000, Do::kResize}},
     {{1000, kCompositor}},
     {2230}},
    // Steps slower than a frame, up to the longest interval measured in a steady drag (128 ms),
    // stay one gesture, which rests for twice that; a move event read late after the end shows
    // where the window rests.
    {"SlowCompositorDragIsOneGesture",
     Mode::kXWayland,
     {{0, Do::kMap},
      {1000, Do::kResize},
      {1100, Do::kResize},
      {1228, Do::kResize},
      {1328, Do::kResize},
      {1456, Do::kResize},
      {1556, Do::kResize},
      {1800, Do::kStaleEvent}},
     {{1000, kCompositor}},
     {1842}},
    // A steady drag, a step a frame: it ends the least rest after its last step.
    {"SteadyCompositorDragEndsSoonAfterItsLastStep",
     Mode::kXWayland,
     {{0, Do::kMap},
      {1000, Do::kResize},
      {1016, Do::kResize},
      {1033, Do::kResize},
      {1050, Do::kResize},
      {1066, Do::kResize}},
     {{1000, kCompositor}},
     {1296}},
    // A slow hand on GNOME or KWin on Wayland: 5 px every 250 ms, 8 steps, one gesture.
    {"SlowHandAQuarterSecondAStepIsOneGesture",
     Mode::kXWayland,
     {{0, Do::kMap},
      {1000, Do::kResize},
      {1250, Do::kResize},
      {1500, Do::kResize},
      {1750, Do::kResize},
      {2000, Do::kResize},
      {2250, Do::kResize},
      {2500, Do::kResize},
      {2750, Do::kResize}},
     {{1000, kCompositor}},
     {3280}},
    // A keyboard resize of the compositor, or a hand that rests a second between steps.
    {"StepsASecondApartAreOneGesture",
     Mode::kXWayland,
     {{0, Do::kMap}, {1000, Do::kResize}, {2000, Do::kResize}, {3000, Do::kResize}},
     {{1000, kCompositor}},
     {4230}},
    // A late event that shows the window where it was is no step: the rest does not start again.
    {"AStaleEventIsNoStep",
     Mode::kXWayland,
     {{0, Do::kMap}, {1000, Do::kResize}, {1100, Do::kResize}, {1250, Do::kStaleEvent}},
     {{1000, kCompositor}},
     {1330}},
    // After steady steps, a pause of more than twice the longest interval ends the drag; the
    // drag that goes on is a second gesture.
    {"PauseLongerThanTheSettleTimeEndsTheDrag",
     Mode::kXWayland,
     {{0, Do::kMap},
      {1000, Do::kResize},
      {1100, Do::kResize},
      {1200, Do::kResize},
      {1450, Do::kResize},
      {1550, Do::kResize}},
     {{1000, kCompositor}, {1450, kCompositor}},
     {1430, 1780}},
    {"InputWithAllButtonsUpEndsACompositorDragAtOnce",
     Mode::kXWayland,
     {{0, Do::kMap},
      {1000, Do::kResize},
      {1100, Do::kResize},
      {1200, Do::kResize},
      {1250, Do::kInput}},
     {{1000, kCompositor}},
     {1280}},
    {"RawReleaseEndsACompositorDragAtOnce",
     Mode::kXWayland,
     {{0, Do::kMap}, {1000, Do::kResize}, {1100, Do::kMove}, {1150, Do::kRelease}},
     {{1000, kCompositor}},
     {1180}},
    // GNOME and KWin on Wayland: the arrows of a keyboard resize, a key every 400 ms, reach the
    // compositor alone; X hears the release of the Return that ends it.
    {"CompositorKeyboardResizeEndsAtReturnsRelease",
     Mode::kXWayland,
     {{0, Do::kMap},
      {1000, Do::kResize},
      {1400, Do::kResize},
      {1800, Do::kResize},
      {2200, Do::kResize},
      {2600, Do::kEndKeyReleased}},
     {{1000, kCompositor}},
     {2630}},
    // Keys typed meanwhile that end no keyboard gesture leave the compositor's drag to its rest.
    {"OtherKeysLeaveACompositorDragToItsRest",
     Mode::kXWayland,
     {{0, Do::kMap}, {1000, Do::kResize}, {1100, Do::kResize}, {1150, Do::kKey}},
     {{1000, kCompositor}},
     {1330}},
    // Return typed with no compositor gesture open (a name typed into a dialog) ends nothing:
    // the compositor's change just after it is a gesture that rests as a single step does.
    {"AnEndKeyWithNoCompositorGestureIsNothing",
     Mode::kXWayland,
     {{0, Do::kMap}, {1000, Do::kEndKey}, {1010, Do::kResize}},
     {{1010, kCompositor}},
     {2240}},
    {"HidingTheWindowEndsACompositorDrag",
     Mode::kXWayland,
     {{0, Do::kMap}, {1000, Do::kResize}, {1100, Do::kResize}, {1150, Do::kUnmap}},
     {{1000, kCompositor}},
     {1180}},
    // The program's resize, and the compositor's answer to it, are no gesture.
    {"ProgramsOwnResizeIsNoGesture",
     Mode::kXWayland,
     {{0, Do::kMap}, {1000, Do::kProgramResize}, {1010, Do::kResize}},
     {},
     {}},
};

class GestureRuleTest : public testing::TestWithParam<Case> {};

TEST_P(GestureRuleTest, StartsAndEnds) {
  const Case& row = GetParam();
  const Outcome outcome = Replay(row);
  EXPECT_EQ(outcome.starts, row.starts);
  EXPECT_EQ(outcome.ends, row.ends);
  // Idle, the program wakes for nothing.
  EXPECT_FALSE(outcome.deadlineLeft.has_value());
}

INSTANTIATE_TEST_SUITE_P(Cases, GestureRuleTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) -> std::string {
                           return info.param.name;
                         });

// Each question is a round trip to the X server: X input events, which come at every motion of
// the pointer, ask nothing while no compositor gesture is open.
TEST(GestureRule, AsksTheWindowSystemNothingWhileIdle) {
  for (Mode mode : {Mode::kWindowManager, Mode::kXWayland}) {
    FakeWindowSystem system;
    GestureRule rule(mode, system);
    for (int at = 0; at < 100; ++at) rule.InputSeen(milliseconds(at));
    EXPECT_EQ(system.questions, 0);
  }
}

}  // namespace
