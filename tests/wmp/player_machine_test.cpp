// SPDX-License-Identifier: GPL-3.0-or-later
// The item's life, case by case: each row is a run of requests and libmpv events given to the
// machine, with what the control must report after each step (its state, whether media is
// current and open, its position and length, what the bar shows) and what the player is told to
// do. The numbers are written out, not computed from the machine's constants.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/wmp/PlayerMachine.h"

namespace {

using Do = PlayerMachine::Do;
using Ending = PlayerMachine::Ending;
// The default for `live` in `Seek` below: the request is made with no position of libmpv's to go
// with it.
constexpr std::optional<double> kNoSeek = std::nullopt;

// What the machine must report after a step, with times in seconds. Whether media is current and
// open is not written here: the test derives both from `state`.
struct Expect {
  PlayState state;
  double position;
  double duration;
  // Set only where the bar and the position part, as at the end of a file: position 0, bar at 120.
  double shown = -1;  // what the bar shows; -1: the position
};

// One request or event and the report that must follow it. The steps of a case share one machine,
// so each starts from what the steps before it left.
struct Step {
  const char* what;
  std::function<void(PlayerMachine&, std::string& said)> act;
  Expect then;
  // Left empty, the returned value is not compared, whatever `act` wrote. Steps whose call returns
  // nothing leave it so.
  std::string said = "";  // what the step returned, as `act` wrote it
};

// Requests and events, each writing what it returned into `said`.
std::string Text(const Do& d) {
  // The words come in a fixed order, so a stop that does two things is written "pause seek 0.000"
  // in the table.
  std::string text;
  if (d.open) text += "open ";
  if (d.pause) text += "pause ";
  if (d.resume) text += "resume ";
  // Five characters of the six-decimal text are kept, cut and not rounded: 5 gives "5.000", 30
  // gives "30.00" and 120 gives "120.0". The expected texts in the table must be written the same
  // way.
  if (d.seek) text += "seek " + std::to_string(*d.seek).substr(0, 5) + " ";
  // Each word brings its own trailing space, and the last one is dropped here. An empty `Do`
  // becomes "-" and not "", because an empty `said` in a step means unchecked.
  return text.empty() ? "-" : text.substr(0, text.size() - 1);
}
// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when `Ending` gains one.
std::string Text(Ending e) {
  switch (e) {
    case Ending::kNone:
      return "none";
    case Ending::kError:
      return "error";
    case Ending::kEmpty:
      return "empty";
    case Ending::kEnded:
      return "ended";
    case Ending::kCutShort:
      return "cut short";
    case Ending::kNextEntry:
      return "next entry";
  }
  // Reached only by a value outside the enumerators above.
  return "?";
}

// Like the other makers below, this returns a lambda that holds its arguments by value, since the
// table runs it long after the maker has returned. `entry` is the number that the later start and
// end events must carry to count as this item's.
auto Load(std::int64_t entry) {
  return [entry](PlayerMachine& m, std::string&) { m.Load(entry); };
}
// "next" is the answer when a playlist goes on to an entry of its own: after `Load(1)` is
// expanded, entries 2 and 3 each give it.
auto Started(std::int64_t entry) {
  return
      [entry](PlayerMachine& m, std::string& said) { said = m.FileStarted(entry) ? "next" : "-"; };
}
// The answer carries the seek owed to a position put while opening: 40 asked before the file is
// loaded comes back as "seek 40.00".
auto Loaded(double duration) {
  return [duration](PlayerMachine& m, std::string& said) { said = Text(m.FileLoaded(duration)); };
}
// "moved" is expected once for an item, when its clock first really advances. A "-" does not say
// the time was refused: 119 after 10 gives "-" and is taken, while 10.2 during a seek to 30 gives
// "-" and is ignored. The expected position tells the two apart.
auto Clock(double seconds) {
  return [seconds](PlayerMachine& m, std::string& said) {
    said = m.ClockMoved(seconds) ? "moved" : "-";
  };
}
// Two answers in one text: whether this is the item's first frame, and whether a seek has landed
// with it. In the table " landed" follows only where `SeekEvent` came before the frame.
auto Frame() {
  return [](PlayerMachine& m, std::string& said) {
    PlayerMachine::Frame f = m.FirstFrameShown();
    said = std::string(f.first ? "first" : "-") + (f.landed ? " landed" : "");
  };
}
// libmpv's report that it has begun a seek, as opposed to `Seek`, which is the request.
auto SeekEvent() {
  return [](PlayerMachine& m, std::string&) { m.SeekStarted(); };
}
// `last` is the number of the playlist's last entry. Entry 2 reaching its end with `last` 3 gives
// "next entry", and entry 3 with `last` 3 gives "ended".
auto Ended(std::int64_t entry, EndReason reason, std::int64_t last) {
  return
      [=](PlayerMachine& m, std::string& said) { said = Text(m.FileEnded(entry, reason, last)); };
}
// `live` is where libmpv is at the time of the request. It matters after a takeover, where a put
// to 12.0 with libmpv at 12.04 is answered with no seek the first time.
auto Seek(double seconds, std::optional<double> live = kNoSeek) {
  return [=](PlayerMachine& m, std::string& said) { said = Text(m.Seek(seconds, live)); };
}
// The answer depends on the state: "resume" from a pause or a stop, "open" after the end, and "-"
// when idle or failed.
auto Play() {
  return [](PlayerMachine& m, std::string& said) { said = Text(m.Play()); };
}
auto Pause() {
  return [](PlayerMachine& m, std::string& said) { said = Text(m.Pause()); };
}
// With the file open this pauses and seeks to 0. After the end there is nothing to pause, so the
// answer is "-" and only the place where play will start is reset.
auto Stop() {
  return [](PlayerMachine& m, std::string& said) { said = Text(m.Stop()); };
}
// libmpv's report of its own pause. In a stopped item it must not turn the state into paused,
// which one of the cases checks.
auto CorePaused(bool paused) {
  return [=](PlayerMachine& m, std::string&) { m.PauseChanged(paused); };
}
auto Duration(double seconds) {
  return [=](PlayerMachine& m, std::string&) { m.DurationChanged(seconds); };
}

using S = PlayState;
// What a machine given no item reports. Requests made to it must leave this unchanged.
const Expect kIdle{S::kIdle, 0, 0};

// The name also becomes part of the test's name, so two cases must still differ once their
// punctuation is removed.
struct Case {
  const char* name;
  std::vector<Step> steps;
};

// The steps every case that plays a 120 s file starts with.
std::vector<Step> Playing120(std::vector<Step> more) {
  // These steps use up the item's first frame and its first clock movement, so in the steps added
  // later a frame is no longer "first" and a clock answers "-". An end event added later must name
  // entry 7 to count.
  std::vector<Step> steps = {
      {"load", Load(7), {S::kOpening, 0, 0}},
      {"started", Started(7), {S::kOpening, 0, 0}},
      {"loaded", Loaded(120), {S::kPlaying, 0, 120}, "-"},
      {"first frame", Frame(), {S::kPlaying, 0, 120}, "first"},
      {"clock", Clock(10), {S::kPlaying, 10, 120}, "moved"},
  };
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
}

// How a file ended is judged by where its clock was. At 60 of 120 it is cut short and at 119 it
// has ended. A clock that got no further than 0.02 makes the file empty, which counts as a
// failure. When the end comes while a seek to 60 is still on its way, with no frame in between, it
// is an ordinary end, although the reported position is just as far from 120.
const Case kCases[] = {
    {"nothing loaded answers as nothing",
     {{"play", Play(), kIdle, "-"}, {"seek", Seek(5), kIdle, "-"}}},
    {"a file plays, pauses and plays on",
     Playing120({{"pause", Pause(), {S::kPaused, 10, 120}, "pause"},
                 {"libmpv agrees", CorePaused(true), {S::kPaused, 10, 120}},
                 {"play", Play(), {S::kPlaying, 10, 120}, "resume"}})},
    {"events of the item before are not this one's",
     {{"load", Load(7), {S::kOpening, 0, 0}},
      {"the old one's clock", Clock(50), {S::kOpening, 0, 0}, "-"},
      {"the old one loaded", Loaded(300), {S::kOpening, 0, 0}, "-"},
      {"the old one ends", Ended(6, EndReason::kStop, 7), {S::kOpening, 0, 0}, "none"},
      {"started", Started(7), {S::kOpening, 0, 0}},
      {"loaded", Loaded(120), {S::kPlaying, 0, 120}, "-"}}},
    {"a position put while opening is where it starts",
     {{"load", Load(3), {S::kOpening, 0, 0}},
      {"seek", Seek(30), {S::kOpening, 30, 0}, "-"},
      {"below zero is the start", Seek(-5), {S::kOpening, 0, 0}, "-"},
      {"seek again", Seek(40), {S::kOpening, 40, 0}, "-"},
      {"started", Started(3), {S::kOpening, 40, 0}},
      {"loaded: it seeks there", Loaded(120), {S::kPlaying, 40, 120}, "seek 40.00"},
      {"the old clock is not believed", Clock(0), {S::kPlaying, 40, 120}, "-"},
      {"the seek lands", Frame(), {S::kPlaying, 40, 120}, "first"},
      {"and the clock speaks", Clock(40.5), {S::kPlaying, 40.5, 120}, "moved"}}},
    {"a quick second seek starts where the first one goes",
     Playing120({{"seek", Seek(30, 10), {S::kPlaying, 30, 120}, "seek 30.00"},
                 {"libmpv still at 10", Clock(10.2), {S::kPlaying, 30, 120}, "-"},
                 {"seek from there", Seek(35, 10.2), {S::kPlaying, 35, 120}, "seek 35.00"},
                 {"libmpv seeks", SeekEvent(), {S::kPlaying, 35, 120}},
                 {"it lands", Frame(), {S::kPlaying, 35, 120}, "- landed"},
                 {"the clock speaks again", Clock(35.1), {S::kPlaying, 35.1, 120}, "-"}})},
    {"positions beyond the ends are clamped",
     Playing120({{"below zero", Seek(-5, 10), {S::kPlaying, 0, 120}, "seek 0.000"},
                 {"beyond the end", Seek(500, 0), {S::kPlaying, 120, 120}, "seek 120.0"}})},
    {"the end of a file stops it at its start, showing its length",
     Playing120({{"clock", Clock(119), {S::kPlaying, 119, 120}, "-"},
                 {"ends", Ended(7, EndReason::kEof, 7), {S::kEnded, 0, 120, 120}, "ended"},
                 {"the clock of no file", Clock(0), {S::kEnded, 0, 120, 120}, "-"},
                 {"play opens it again", Play(), {S::kEnded, 0, 120, 120}, "open"}})},
    {"a seek after the end moves where play starts",
     Playing120({{"clock", Clock(119.5), {S::kPlaying, 119.5, 120}, "-"},
                 {"ends", Ended(7, EndReason::kEof, 7), {S::kEnded, 0, 120, 120}, "ended"},
                 {"seek", Seek(45), {S::kEnded, 45, 120}, "-"},
                 {"beyond the end", Seek(500), {S::kEnded, 120, 120}, "-"},
                 {"seek", Seek(45), {S::kEnded, 45, 120}, "-"},
                 {"play opens it there", Play(), {S::kEnded, 45, 120}, "open seek 45.00"},
                 {"stop: from the start", Stop(), {S::kEnded, 0, 120, 120}, "-"}})},
    {"the ended file given again starts where it was put",
     {{"load", Load(1), {S::kOpening, 0, 0}},
      {"started", Started(1), {S::kOpening, 0, 0}},
      {"loaded", Loaded(20), {S::kPlaying, 0, 20}, "-"},
      {"clock", Clock(19), {S::kPlaying, 19, 20}, "moved"},
      {"ends", Ended(1, EndReason::kEof, 1), {S::kEnded, 0, 20, 20}, "ended"},
      {"seek", Seek(5), {S::kEnded, 5, 20}, "-"},
      {"reopened", [](PlayerMachine& m, std::string&) { m.Reopen(2); }, {S::kOpening, 5, 0}},
      {"started", Started(2), {S::kOpening, 5, 0}},
      {"loaded", Loaded(20), {S::kPlaying, 5, 20}, "seek 5.000"}}},
    {"stop rewinds and pauses; play goes on from the start",
     Playing120(
         {{"stop", Stop(), {S::kStopped, 0, 120}, "pause seek 0.000"},
          {"libmpv pauses", CorePaused(true), {S::kStopped, 0, 120}},
          {"a seek while stopped stays stopped", Seek(20, 0), {S::kStopped, 20, 120}, "seek 20.00"},
          {"it lands", Frame(), {S::kStopped, 20, 120}, "-"},
          {"play", Play(), {S::kPlaying, 20, 120}, "resume"}})},
    {"a file that cannot be read fails",
     {{"load", Load(4), {S::kOpening, 0, 0}},
      {"started", Started(4), {S::kOpening, 0, 0}},
      {"error", Ended(4, EndReason::kError, 4), {S::kFailed, 0, 0}, "error"},
      {"play does nothing", Play(), {S::kFailed, 0, 0}, "-"}}},
    {"a file that opens and ends with its clock still is empty",
     {{"load", Load(4), {S::kOpening, 0, 0}},
      {"started", Started(4), {S::kOpening, 0, 0}},
      {"loaded", Loaded(60), {S::kPlaying, 0, 60}, "-"},
      {"still clock", Clock(0.02), {S::kPlaying, 0.02, 60}, "-"},
      {"ends", Ended(4, EndReason::kEof, 4), {S::kFailed, 0, 0}, "empty"}}},
    {"a file ending well short of its length is cut short",
     Playing120({{"clock", Clock(60), {S::kPlaying, 60, 120}, "-"},
                 {"ends", Ended(7, EndReason::kEof, 7), {S::kEnded, 0, 120, 120}, "cut short"}})},
    {"an end reached by a seek past the last frame is no cut",
     Playing120({{"seek", Seek(60, 10), {S::kPlaying, 60, 120}, "seek 60.00"},
                 {"libmpv seeks", SeekEvent(), {S::kPlaying, 60, 120}},
                 {"ends", Ended(7, EndReason::kEof, 7), {S::kEnded, 0, 120, 120}, "ended"}})},
    {"a playlist plays its entries, the bar following each",
     {{"load", Load(1), {S::kOpening, 0, 0}},
      {"started", Started(1), {S::kOpening, 0, 0}},
      {"expanded", Ended(1, EndReason::kRedirect, 3), {S::kOpening, 0, 0}, "none"},
      {"first entry", Started(2), {S::kOpening, 0, 0}, "next"},
      {"loaded", Loaded(30), {S::kPlaying, 0, 30}, "-"},
      {"clock", Clock(12), {S::kPlaying, 12, 30}, "moved"},
      {"seek", Seek(20, 12), {S::kPlaying, 20, 30}, "seek 20.00"},
      {"lands", Frame(), {S::kPlaying, 20, 30}, "first"},
      {"clock", Clock(29), {S::kPlaying, 29, 30}, "-"},
      {"entry ends", Ended(2, EndReason::kEof, 3), {S::kOpening, 0, 0}, "next entry"},
      {"second entry", Started(3), {S::kOpening, 0, 0}, "next"},
      {"loaded", Loaded(50), {S::kPlaying, 0, 50}, "-"},
      {"clock", Clock(49), {S::kPlaying, 49, 50}, "moved"},
      {"the last ends", Ended(3, EndReason::kEof, 3), {S::kEnded, 0, 50, 50}, "ended"}}},
    {"a file taken over plays on; the position saved just before it is no seek",
     {{"taken over",
       [](PlayerMachine& m, std::string&) { m.Resume(9, 12.0, 120, false); },
       {S::kPlaying, 12, 120}},
      {"put where it was", Seek(12.0, 12.04), {S::kPlaying, 12, 120}, "-"},
      {"a later put seeks", Seek(12.0, 12.04), {S::kPlaying, 12, 120}, "seek 12.00"}}},
    {"a position put ahead of a file taken over seeks",
     {{"taken over",
       [](PlayerMachine& m, std::string&) { m.Resume(9, 12.0, 120, false); },
       {S::kPlaying, 12, 120}},
      {"put ahead", Seek(12.5, 12.04), {S::kPlaying, 12.5, 120}, "seek 12.50"}}},
    {"a position put behind a file taken over seeks",
     {{"taken over",
       [](PlayerMachine& m, std::string&) { m.Resume(9, 12.0, 120, false); },
       {S::kPlaying, 12, 120}},
      {"put behind", Seek(11.0, 12.04), {S::kPlaying, 11, 120}, "seek 11.00"}}},
    {"a pause asked while opening opens paused",
     {{"load", Load(5), {S::kOpening, 0, 0}},
      {"pause", Pause(), {S::kOpening, 0, 0}, "pause"},
      {"started", Started(5), {S::kOpening, 0, 0}},
      {"loaded", Loaded(10), {S::kPaused, 0, 10}, "-"}}},
    {"the length follows libmpv and stays past the end",
     Playing120({{"length", Duration(118.5), {S::kPlaying, 10, 118.5}},
                 {"clock", Clock(118), {S::kPlaying, 118, 118.5}, "-"},
                 {"ends", Ended(7, EndReason::kEof, 7), {S::kEnded, 0, 118.5, 118.5}, "ended"}})},
    {"only the first frame of an item is its first",
     Playing120({{"seek", Seek(50, 10), {S::kPlaying, 50, 120}, "seek 50.00"},
                 {"libmpv seeks", SeekEvent(), {S::kPlaying, 50, 120}},
                 {"lands", Frame(), {S::kPlaying, 50, 120}, "- landed"}})},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of `Case`.
// Without it a parameter is printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// It holds no state: the machine is made in the test body, so every case starts from an idle one.
class PlayerMachineTest : public ::testing::TestWithParam<Case> {};

TEST_P(PlayerMachineTest, ReportsWhatTheControlMust) {
  PlayerMachine machine;
  for (const Step& step : GetParam().steps) {
    // Adds the step's name to a failure within this turn of the loop. The checks do not end the
    // test, so steps after a wrong one still run and may fail because of it.
    SCOPED_TRACE(step.what);
    std::string said;
    step.act(machine, said);
    // Compared as names so that a failure prints words, and through `std::string` so that the
    // characters are compared and not two pointers.
    EXPECT_EQ(PlayStateName(machine.State()), std::string(PlayStateName(step.then.state)));
    EXPECT_DOUBLE_EQ(machine.Position(), step.then.position);
    EXPECT_DOUBLE_EQ(machine.Duration(), step.then.duration);
    // An ended 120 s file is written {0, 120, 120}, so 120 is expected here. After a seek to 45
    // the fourth number is left out, and 45 is expected.
    const double shown = step.then.shown < 0 ? step.then.position : step.then.shown;
    EXPECT_DOUBLE_EQ(machine.ShownPosition(), shown);
    // An ended or stopped item still counts as media and as open. An item being opened is media
    // but not yet open.
    const bool media = step.then.state != S::kIdle && step.then.state != S::kFailed;
    EXPECT_EQ(machine.HasMedia(), media);
    EXPECT_EQ(machine.IsOpen(), media && step.then.state != S::kOpening);
    if (!step.said.empty()) {
      EXPECT_EQ(said, step.said);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerMachineTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // and each must be unique.
                           std::string name;
                           for (char c : std::string(info.param.name)) {
                             // The cast is needed because `std::isalnum` is undefined for a
                             // negative `char`. Punctuation matches neither test and is dropped:
                             // "pauses; play" becomes "pauses_play".
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             if (c == ' ') name += '_';
                           }
                           return name;
                         });

// The live position is libmpv's, except while a seek of ours is on its way.
TEST(PlayerMachineLive, ThePositionIsLibmpvsUnlessASeekIsOnItsWay) {
  // Brings a 60 s item to playing, since the live position is believed only once the file is
  // loaded and no seek is pending.
  PlayerMachine machine;
  machine.Load(1);
  machine.FileStarted(1);
  machine.FileLoaded(60);
  EXPECT_DOUBLE_EQ(machine.Position(4.25), 4.25);
  machine.Seek(30, 4.25);
  // libmpv still says 4.3, but the seek to 30 has not landed, so the target is reported.
  EXPECT_DOUBLE_EQ(machine.Position(4.3), 30);
  // A failed seek gives up its target. Otherwise the position would stay at 30 while libmpv plays
  // on from 4.3.
  machine.SeekFailed();
  EXPECT_DOUBLE_EQ(machine.Position(4.3), 4.3);
}

// A file that ends a little short of the length its header gives is whole; one that ends well
// short is cut.
TEST(PlayerMachineEnds, ShortByMoreThanFivePercentOrTwoSecondsIsCut) {
  struct Row {
    double duration, endedAt;
    bool cut;
  };
  // The larger of the two limits decides. For 600 s it is 5%, or 30 s: 10 s missing is whole and
  // 40 s is cut. For 20 s, 5% is only 1 s, so 2 s applies: 1.5 s missing is whole and 2.5 s is
  // cut. For 3600 s the limit is 180 s, so 150 s missing is still whole.
  const Row rows[] = {
      {600, 590, false}, {600, 560, true}, {20, 18.5, false}, {20, 17.5, true},
      {10, 9, false},    {10, 7.5, true},  {120, 119, false}, {3600, 3450, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(EndsShort(row.duration, row.endedAt), row.cut)
        << row.endedAt << " of " << row.duration;
  }
}

}  // namespace
