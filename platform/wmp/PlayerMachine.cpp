// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wmp/PlayerMachine.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Positions closer than this are the same picture to the eye.
constexpr double kSameFrame = 0.1;
// A clock at or below this has not moved yet: a file cut short opens and ends at zero.
constexpr double kStill = 0.05;

// How far before the length its header gives a file may end and still count as whole.
double EndMargin(double duration) {
  return std::max(2.0, duration * 0.05);
}

}  // namespace

const char* PlayStateName(PlayState state) {
  switch (state) {
    case PlayState::kIdle:
      return "idle";
    case PlayState::kOpening:
      return "opening";
    case PlayState::kPlaying:
      return "playing";
    case PlayState::kPaused:
      return "paused";
    case PlayState::kStopped:
      return "stopped";
    case PlayState::kEnded:
      return "ended";
    case PlayState::kFailed:
      return "failed";
  }
  return "?";
}

bool EndsShort(double duration, double endedAt) {
  return duration - endedAt > EndMargin(duration);
}

void PlayerMachine::Load(std::int64_t entry) {
  *this = PlayerMachine{};
  state_ = PlayState::kOpening;
  first_ = entry;
}

void PlayerMachine::Reopen(std::int64_t entry) {
  const std::optional<double> start = startAt_;
  Load(entry);
  startAt_ = start;
}

void PlayerMachine::Resume(std::int64_t entry, double position, double duration, bool corePaused) {
  Load(entry);
  state_ = corePaused ? PlayState::kPaused : PlayState::kPlaying;
  corePaused_ = corePaused;
  started_ = resumed_ = firstFrameSeen_ = true;
  entry_ = Entry{entry, duration, position, true, {}};
}

void PlayerMachine::Fail() {
  *this = PlayerMachine{};
  state_ = PlayState::kFailed;
}

void PlayerMachine::Unload() {
  *this = PlayerMachine{};
}

bool PlayerMachine::Loaded() const {
  return state_ == PlayState::kPlaying || state_ == PlayState::kPaused ||
         state_ == PlayState::kStopped;
}

PlayerMachine::Do PlayerMachine::Play() {
  switch (state_) {
    case PlayState::kEnded:
      return Do::Open(startAt_);
    case PlayState::kOpening:
      corePaused_ = false;
      return Do::Resuming();
    case PlayState::kPaused:
    case PlayState::kStopped:
      state_ = PlayState::kPlaying;
      corePaused_ = false;
      return Do::Resuming();
    default:
      return {};
  }
}

PlayerMachine::Do PlayerMachine::Pause() {
  switch (state_) {
    case PlayState::kPlaying:
      state_ = PlayState::kPaused;
      corePaused_ = true;
      return Do::Pausing();
    case PlayState::kOpening:
      corePaused_ = true;
      return Do::Pausing();
    default:
      return {};
  }
}

PlayerMachine::Do PlayerMachine::Stop() {
  switch (state_) {
    case PlayState::kPlaying:
    case PlayState::kPaused:
    case PlayState::kStopped: {
      Do seek = SeekLoaded(0, std::nullopt);
      state_ = PlayState::kStopped;
      corePaused_ = true;
      return Do::Pausing(seek.seek);
    }
    case PlayState::kOpening:
      corePaused_ = true;
      startAt_.reset();
      return Do::Pausing();
    case PlayState::kEnded:
      startAt_.reset();
      return {};
    default:
      return {};
  }
}

PlayerMachine::Do PlayerMachine::Seek(double seconds, std::optional<double> live) {
  if (!std::isfinite(seconds)) return {};
  // Before the start is the start; libmpv would count a negative position from the end.
  seconds = std::max(0.0, seconds);
  switch (state_) {
    case PlayState::kOpening:
      startAt_ = seconds;  // applied when the file has opened
      return {};
    case PlayState::kEnded:
      startAt_ = entry_.duration > 0 ? std::min(seconds, entry_.duration) : seconds;
      return {};
    case PlayState::kPlaying:
    case PlayState::kPaused:
    case PlayState::kStopped:
      return SeekLoaded(seconds, live);
    default:
      return {};
  }
}

PlayerMachine::Do PlayerMachine::SeekLoaded(double seconds, std::optional<double> live) {
  // A file taken over went on for a moment after its position was read: it is there already.
  if (std::exchange(resumed_, false) && live && *live >= seconds && *live < seconds + kSameFrame) {
    return {};
  }
  const double duration = entry_.duration;
  if (duration > 0) seconds = std::min(seconds, duration);
  // The position jumps now: a second seek from the bar's keys starts here, and an end reached by
  // seeking is not taken for a file cut short.
  seekTarget_ = seconds;
  entry_.timePos = seconds;
  soughtToEnd_ = duration > 0 && duration - seconds <= EndMargin(duration);
  return Do::SeekTo(seconds);
}

bool PlayerMachine::FileStarted(std::int64_t entry) {
  if (!Ours(entry)) return false;
  if (!started_ || entry == entry_.id) {
    started_ = true;
    entry_.id = entry;
    return false;
  }
  // The next entry of a playlist: its own length, clock and title.
  entry_ = Entry{entry, 0, 0, false, {}};
  state_ = PlayState::kOpening;
  seekTarget_.reset();
  seeking_ = soughtToEnd_ = false;
  return true;
}

PlayerMachine::Do PlayerMachine::FileLoaded(double duration) {
  if (!started_ || state_ != PlayState::kOpening) return {};
  state_ = corePaused_ ? PlayState::kPaused : PlayState::kPlaying;
  if (duration > 0) entry_.duration = duration;
  const std::optional<double> start = std::exchange(startAt_, std::nullopt);
  if (!start || *start <= 0) return {};
  return SeekLoaded(*start, std::nullopt);
}

PlayerMachine::Frame PlayerMachine::FirstFrameShown() {
  if (!started_ || !Live()) return {};
  seekTarget_.reset();
  Frame frame;
  frame.first = !std::exchange(firstFrameSeen_, true);
  frame.landed = std::exchange(seeking_, false);
  return frame;
}

void PlayerMachine::SeekStarted() {
  if (started_ && Loaded()) seeking_ = true;
}

void PlayerMachine::SeekFailed() {
  seekTarget_.reset();
  soughtToEnd_ = false;
}

PlayerMachine::Ending PlayerMachine::FileEnded(std::int64_t entry, EndReason reason,
                                               std::int64_t lastEntry) {
  if (!Ours(entry) || !started_ || entry != entry_.id) return Ending::kNone;
  seekTarget_.reset();
  const bool byASeek = std::exchange(seeking_, false) || soughtToEnd_;
  switch (reason) {
    case EndReason::kError:
      Fail();
      return Ending::kError;
    case EndReason::kEof:
      if (entry < lastEntry) {
        // libmpv goes on with the next entry; one with nothing to play is passed over.
        state_ = PlayState::kOpening;
        return Ending::kNextEntry;
      }
      if (!entry_.played) {
        Fail();
        return Ending::kEmpty;
      }
      state_ = PlayState::kEnded;
      startAt_.reset();
      // Ended well before the length its header gives, and not by a seek that landed past the
      // last frame: the rest of the file is missing.
      if (!byASeek && EndsShort(entry_.duration, entry_.timePos)) return Ending::kCutShort;
      return Ending::kEnded;
    default:
      return Ending::kNone;
  }
}

bool PlayerMachine::ClockMoved(double seconds) {
  if (!ClockCounts() || !std::isfinite(seconds)) return false;
  entry_.timePos = seconds;
  if (seconds <= kStill || entry_.played) return false;
  entry_.played = true;
  return true;
}

bool PlayerMachine::ClockCounts() const {
  return started_ && Loaded() && !seekTarget_;
}

void PlayerMachine::DurationChanged(double seconds) {
  if (started_ && Live() && std::isfinite(seconds)) entry_.duration = seconds;  // kept past the end
}

void PlayerMachine::TitleChanged(const std::string& title) {
  if (started_ && Live()) entry_.title = title;
}

bool PlayerMachine::PauseChanged(bool paused) {
  corePaused_ = paused;
  const PlayState before = state_;
  if (paused && state_ == PlayState::kPlaying) state_ = PlayState::kPaused;
  if (!paused && (state_ == PlayState::kPaused || state_ == PlayState::kStopped)) {
    state_ = PlayState::kPlaying;
  }
  return state_ != before;
}

bool PlayerMachine::HasMedia() const {
  return Live();
}

bool PlayerMachine::IsOpen() const {
  return Loaded() || state_ == PlayState::kEnded;
}

double PlayerMachine::Position(std::optional<double> live) const {
  switch (state_) {
    case PlayState::kOpening:
    case PlayState::kEnded:
      return startAt_.value_or(0);
    case PlayState::kPlaying:
    case PlayState::kPaused:
    case PlayState::kStopped:
      // Where the host put it, until the seek lands.
      if (seekTarget_) return *seekTarget_;
      return live.value_or(entry_.timePos);
    default:
      return 0;
  }
}

double PlayerMachine::Duration() const {
  // Unknown until the file has opened.
  if (!IsOpen()) return 0;
  return entry_.duration;
}

double PlayerMachine::ShownPosition() const {
  if (state_ == PlayState::kEnded && !startAt_) return entry_.duration;
  return Position();
}
