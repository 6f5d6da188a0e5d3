// SPDX-License-Identifier: GPL-3.0-or-later
// The life of the item a player plays, as one state and the events that change it.
//
// The machine knows nothing of libmpv or of widgets: the player hands it each libmpv event
// (a file started, loaded, its first frame shown, ended; a property changed) and each request of
// the user or the host (load, play, pause, stop, seek), and carries out what a request returns
// (open the file again, seek, pause, resume). Everything the control reports (its play state,
// whether media is current, the position, the length) is derived from the state here.
//
// An item is what one address names; a playlist file is one item whose entries play in turn,
// and the item's position, length and title are those of the entry playing.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

enum class PlayState {
  kIdle,     // nothing given
  kOpening,  // given, not opened yet (or the next entry of a playlist opening)
  kPlaying,
  kPaused,
  kStopped,  // opened, paused and rewound by a stop
  kEnded,    // played to its end: libmpv let it go; play opens it again
  kFailed,   // could not be opened or played; the reason is shown
};

const char* PlayStateName(PlayState state);

// How libmpv says a file ended.
enum class EndReason { kEof, kStop, kError, kRedirect, kOther };

class PlayerMachine {
 public:
  // What the player must do for a request: in this order, open the item again (at `seek` when
  // set), pause or resume, seek.
  struct Do {
    bool open = false;
    bool pause = false;
    bool resume = false;
    std::optional<double> seek;
    bool operator==(const Do&) const = default;

    static Do Open(std::optional<double> at) { return {true, false, false, at}; }
    static Do Pausing(std::optional<double> at = std::nullopt) { return {false, true, false, at}; }
    static Do Resuming() { return {false, false, true, std::nullopt}; }
    static Do SeekTo(double at) { return {false, false, false, at}; }
  };

  // What the end of a file means for the user.
  enum class Ending {
    kNone,       // not this item's, or nothing to tell
    kError,      // it could not be read: the item failed
    kEmpty,      // it opened but nothing in it played: the item failed
    kEnded,      // it played to its end
    kCutShort,   // it played, but stopped well before the length its header gives
    kNextEntry,  // an entry of a playlist ended; the next one follows
  };
  // The first frame after an open or a seek.
  struct Frame {
    bool first = false;   // the item's first: it took this long to open
    bool landed = false;  // a seek landed: announce it
  };

  PlayState State() const { return state_; }

  // Requests.
  // A new item, whose first libmpv playlist entry is `entry`; the player starts it unpaused.
  void Load(std::int64_t entry);
  // The ended item given to libmpv again, as entry `entry`, to start where it was put.
  void Reopen(std::int64_t entry);
  // An item taken over open and playing from a closed player, at entry `entry`, `position`
  // seconds in, `duration` long.
  void Resume(std::int64_t entry, double position, double duration, bool corePaused);
  // The item could not be given to libmpv at all, or its address cannot be placed.
  void Fail();
  void Unload();
  Do Play();
  Do Pause();
  Do Stop();
  // A position put by the host, the bar or the desktop; `live` is where libmpv says the file is.
  Do Seek(double seconds, std::optional<double> live);

  // libmpv's events. Events of files other than this item's are ignored.
  // Returns true when a later entry of a playlist starts.
  bool FileStarted(std::int64_t entry);
  // Returns the seek that applies a position put before it opened, if any.
  Do FileLoaded(double duration);
  Frame FirstFrameShown();
  void SeekStarted();
  // A seek we asked for could not be done.
  void SeekFailed();
  // `lastEntry` is the last entry of libmpv's playlist.
  Ending FileEnded(std::int64_t entry, EndReason reason, std::int64_t lastEntry);
  // Returns true when the entry's clock moves for the first time.
  bool ClockMoved(double seconds);
  void DurationChanged(double seconds);
  void TitleChanged(const std::string& title);
  // libmpv's pause flag; returns true when the state changed with it.
  bool PauseChanged(bool paused);

  // What the control reports.
  // A media item is current: given, and neither failed nor unloaded.
  bool HasMedia() const;
  // Opened: its length is known and it can be sought (also once ended, to where play starts).
  bool IsOpen() const;
  bool Paused() const { return state_ == PlayState::kPaused; }
  // Playing, or opening to play: what the play/pause button would pause.
  bool WillPlay() const {
    return state_ == PlayState::kPlaying || (state_ == PlayState::kOpening && !corePaused_);
  }
  bool Stopped() const { return state_ == PlayState::kStopped || state_ == PlayState::kEnded; }
  bool Ended() const { return state_ == PlayState::kEnded; }
  // Seconds from the start; `live` is libmpv's exact position where it has one.
  double Position(std::optional<double> live = std::nullopt) const;
  double Duration() const;
  const std::string& Title() const { return entry_.title; }
  // The entry's clock as libmpv last told it (or as a seek put it).
  double Clock() const { return entry_.timePos; }
  // What the bar shows: an ended item shows its whole length played until a seek moves it.
  double ShownPosition() const;
  // True while libmpv's own clock is to be believed (no seek of ours on its way).
  bool ClockCounts() const;

 private:
  struct Entry {
    std::int64_t id = 0;
    double duration = 0;
    double timePos = 0;
    bool played = false;
    std::string title;
  };
  bool Live() const { return state_ != PlayState::kIdle && state_ != PlayState::kFailed; }
  bool Ours(std::int64_t entry) const { return Live() && entry >= first_; }
  bool Loaded() const;
  Do SeekLoaded(double seconds, std::optional<double> live);

  PlayState state_ = PlayState::kIdle;
  std::int64_t first_ = 0;  // the item's first libmpv playlist entry; later ones are its too
  bool started_ = false;    // an entry of the item has started: file events are its own
  Entry entry_;
  std::optional<double> startAt_;     // where it starts: put before it opened, or after it ended
  std::optional<double> seekTarget_;  // a seek asked for and not landed yet
  bool seeking_ = false;              // libmpv is seeking; its first frame is not there yet
  bool soughtToEnd_ = false;          // the last seek asked for the file's last seconds
  bool resumed_ = false;              // taken over from a closed player; no position put since
  bool firstFrameSeen_ = false;
  bool corePaused_ = false;
};

// True when a file that played to `endedAt` of the `duration` its header gives stopped well short
// of it: more than 5 % or 2 s early.
bool EndsShort(double duration, double endedAt);
