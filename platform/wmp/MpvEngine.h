// SPDX-License-Identifier: GPL-3.0-or-later
// One libmpv core and the native window it draws into, and their hand-over from a player that
// closes to the next one created. A rebuilt control thus starts no new core and no new video
// output, and a file it is given back that the core still has open plays on where it was.
//
// The window is the engine's own: libmpv's video output lives inside it, and it moves from one
// player's surface to the next. It leaves a surface before the surface's window is destroyed, so
// libmpv never draws into a window that is gone.
//
// A parked engine that no player takes before the event loop turns again is ended then; once the
// application is quitting, an engine is ended at once instead of parked. GUI thread only.
#pragma once
#include <QString>
#include <memory>
#include <optional>
#include <string>

struct mpv_handle;

// A new core's volume, which a player that has no core yet also reports.
constexpr int kNewCoreVolume = 100;
class QWidget;
class EngineWindow;

class MpvEngine {
 public:
  // A new core, with `configure` applied before it starts; null when libmpv cannot be loaded
  // (the reason is in `error`) or cannot start one.
  static std::unique_ptr<MpvEngine> Create(void (*configure)(mpv_handle*), std::string* error);
  // Ends the core, then the window it drew into.
  ~MpvEngine();
  MpvEngine(const MpvEngine&) = delete;
  MpvEngine& operator=(const MpvEngine&) = delete;

  mpv_handle* Handle() const { return mpv_; }

  // Lets libmpv draw inside `surface` (made a native widget here), into the engine's window kept
  // at the surface's size. The first time, libmpv is told to draw there. X11 only.
  void ShowIn(QWidget* surface);
  // The engine's window covers the surface while libmpv has a picture; the surface (and a
  // message on it) shows otherwise.
  void SetPictureShown(bool shown);
  bool PictureShown() const { return pictureShown_; }
  // Takes the window out of its surface, hidden.
  void LeaveSurface();

 private:
  explicit MpvEngine(mpv_handle* mpv) : mpv_(mpv) {}

  mpv_handle* mpv_;
  EngineWindow* window_ = nullptr;  // owned; created at the first ShowIn
  bool pictureShown_ = false;
};

// A file that a parked engine keeps open for the next player.
struct HeldFile {
  QString source;  // a POSIX path, or a URL
  bool isUrl = false;
};

// Parks the engine of a player that closed: out of its surface, paused, with the volume, mute and
// scaling of a new core, and its events no longer observed. It keeps `file` open when given; a
// core with anything else open stops it. An engine parked before is ended.
void ParkEngine(std::unique_ptr<MpvEngine> engine, std::optional<HeldFile> file);

// The parked engine with its queued events dropped, and the file it keeps open; null when none.
std::unique_ptr<MpvEngine> TakeParkedEngine(std::optional<HeldFile>* file);
