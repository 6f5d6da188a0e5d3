// SPDX-License-Identifier: GPL-3.0-or-later
// The player behind the media player control: one libmpv instance, its video surface (a native
// child window that libmpv draws into) and a transport bar under it. GUI thread only: libmpv's
// wakeup callback merely posts to the GUI thread, which drains the events. The open player is the
// one the desktop bus sees (Mpris.h): it attaches when created and detaches when closed. A player
// that closes hands its engine on to the next one created (MpvEngine.h).
#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/wmp/MpvEngine.h"

struct mpv_handle;
class QWidget;
class PlayerView;

class MpvPlayer : public QObject {
  Q_OBJECT

 public:
  MpvPlayer();
  ~MpvPlayer() override;

  // False once closed, or when libmpv could not be started; the reason is then in Error(). The
  // player starts libmpv when it is first given a file, or takes over a closed player's.
  bool IsOpen() const { return !closed_ && error_.isEmpty(); }
  const QString& Error() const { return error_; }

  // Shows the player inside `container`, filling it, and lets libmpv draw there.
  void AttachTo(QWidget* container);
  // Stops drawing and playing, and removes the window; the player is closed afterwards.
  void Close();

  // Opens and plays a local file (a POSIX path) or a URL with a scheme.
  void Load(const QString& target, bool isUrl);
  // Stops and unloads.
  void Unload();
  // Shows `text` in the control instead of the picture (an address that cannot be placed).
  void ShowProblem(const QString& text);

  // True from Load until the file failed or was unloaded: a media item is current.
  bool HasMedia() const { return item_.current; }
  // True while the item shows a picture (a video, an image, cover art); false for sound alone.
  bool HasPicture() const { return engine_ && engine_->PictureShown(); }
  // True once the file has opened (its position and duration are known).
  bool IsLoaded() const { return item_.loaded; }
  // Seconds from the start; a position put before the file opened is applied when it opens.
  double Position() const;
  void SetPosition(double seconds);
  double Duration() const;
  // 0-100.
  int Volume() const { return volume_; }
  void SetVolume(int volume);
  bool Muted() const { return muted_; }
  void SetMuted(bool muted);
  bool Paused() const;
  void SetPaused(bool paused);
  // Pauses and rewinds, keeping the item.
  void Stop();
  // True after Stop() until played again, and once the item has played to its end.
  bool Stopped() const { return item_.stopped || item_.ended; }
  // True once the item has played to its end: it stays current, but must be opened again to play.
  bool Ended() const { return item_.ended; }
  // The item as Load received it: a POSIX path or, when SourceIsUrl(), a URL.
  const QString& Source() const { return item_.source; }
  bool SourceIsUrl() const { return item_.isUrl; }
  // A number for the current item, unique in the process: every load is a new item.
  quint64 ItemNumber() const { return item_.number; }
  // The item's title as its tags give it, else its file name.
  QString MediaTitle() const;
  // True: the picture fills the area keeping its aspect; false: its own size, centred.
  void SetStretchToFit(bool stretch);
  bool StretchToFit() const { return stretch_; }

  // A click on the picture: button (1 left, 2 right, 4 middle), shift state (1 shift, 2 ctrl,
  // 4 alt), position in the picture area.
  std::function<void(short button, short shift, int x, int y)> onClick;
  // Called at the first frame after a load or seek (libmpv's playback restart).
  std::function<void()> onPlaybackRestart;
  // Called when a file failed to open or play, with the reason.
  std::function<void(const QString& reason)> onFailure;

  QWidget* View() const;

 signals:
  // The playback state, the volume or the current item changed (not the advancing position).
  void stateChanged();
  // A seek has completed: the position jumped.
  void seeked();

 private:
  void Wakeup();
  void DrainEvents();
  void HandleEvent(void* event);
  void ApplyPendingPosition();
  double ReadDuration() const;
  void UpdateTransport();
  void Fail(const QString& reason);
  bool EnsureEngine();
  void ShowEngine();
  void ObserveClock(bool fine);
  void StartEngine();
  void TakeHeldFile();
  void DropHeldFile();
  static void WakeupCallback(void* self);

  // The current item: everything that belongs to one file given to the player, started afresh
  // by each Load and cleared by Unload.
  struct Item {
    QString source;  // a POSIX path, or a URL when isUrl
    bool isUrl = false;
    quint64 number = 0;            // unique in the process
    std::int64_t entry = 0;        // libmpv's playlist entry for it
    bool current = false;          // given and not failed or unloaded
    bool started = false;          // its entry has started: file events from here on are its own
    bool loaded = false;           // opened: its position and duration are known
    bool playedSomething = false;  // its clock has moved
    bool stopped = false;
    bool ended = false;
    bool resumed = false;      // taken over open from a closed player; no position put since
    bool seeking = false;      // a seek was started and its first frame is not there yet
    bool soughtToEnd = false;  // the last seek asked for the file's last seconds
    std::optional<double> pendingPosition;  // put before it opened
    std::optional<double> seekTarget;       // a seek asked for and not landed yet
    double duration = 0;
    double timePos = 0;
    QString title;  // as its tags give it, once opened
    // When it was given, until its first frame (for the log).
    std::optional<std::chrono::steady_clock::time_point> given;
  };

  std::unique_ptr<MpvEngine> engine_;  // the core and its window, handed on when closed
  mpv_handle* mpv_ = nullptr;          // engine_'s, while this player is open
  std::optional<HeldFile> held_;       // a file the engine kept open for this player
  QPointer<PlayerView> view_;
  QString error_;
  std::atomic<bool> wakeupQueued_{false};
  Item item_;
  // The settings, as put or as libmpv last told them; kept while there is no engine yet.
  bool stretch_ = true;
  int volume_ = kNewCoreVolume;
  bool muted_ = false;
  bool paused_ = false;
  bool closed_ = false;
  std::optional<bool> clockFine_;  // the clock observed to the frame, or in whole seconds
};
