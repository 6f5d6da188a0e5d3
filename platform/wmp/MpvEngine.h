// SPDX-License-Identifier: GPL-3.0-or-later
// One libmpv core and the native window it draws into. It outlives the player that made it:
// EngineKeeper.h hands it from a player that closes to the next one created.
//
// The window is the engine's own: libmpv's video output lives inside it, and it moves from one
// player's surface to the next. It leaves a surface before the surface's window is destroyed, so
// libmpv never draws into a window that is gone.
// GUI thread only.
#pragma once
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct mpv_handle;
struct mpv_event;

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
  // at the surface's size. The first time, libmpv is told to draw there. Where the application
  // has no X display, libmpv draws nothing and keeps its null video output.
  void ShowIn(QWidget* surface);
  // The engine's window covers the surface while libmpv has a picture; the surface (and a
  // message on it) shows otherwise.
  void SetPictureShown(bool shown);
  bool PictureShown() const { return pictureShown_; }
  // Takes the window out of its surface, hidden.
  void LeaveSurface();
  // A message of libmpv's, which tells among other things how its video output draws.
  void NoteMessage(const char* prefix, const char* text);
  // The video output libmpv draws with now (libmpv's current-vo): the GPU decodes where it draws.
  void NoteVideoOutput(const char* name);
  // Answers a hook of libmpv's that the engine set (a file's decoder threads, chosen once its
  // video is known); false for an event that is no hook. Whoever drains the events calls it.
  bool ContinueHook(const mpv_event& event);
  // The video output for this machine: KESTRELBOX_VO when set; else libmpv's OpenGL output, or
  // its X11 output once OpenGL has shown itself a software one in this run.
  static std::string VideoOutput();

 private:
  explicit MpvEngine(mpv_handle* mpv) : mpv_(mpv) {}
  static std::optional<bool>& SoftwareOpenGl();
  // The decoder's and the scaler's threads for the file about to open.
  void ChooseThreads();
  void SetAside(const char* property, const char* value);

  mpv_handle* mpv_;
  EngineWindow* window_ = nullptr;  // owned; created at the first ShowIn
  bool pictureShown_ = false;
  bool hardwareDecoding_ = false;
  std::uint64_t emergency_ = 0;  // the core's end, should the process have to end at once
};

// A file that a parked engine keeps open for the next player.
struct HeldFile {
  QString source;  // a POSIX path, or a URL
  bool isUrl = false;
};

// True for libmpv's message, as its OpenGL output starts, that the OpenGL it got renders in
// software or through an indirect context.
bool SaysSoftwareRenderer(const char* prefix, const char* text);
