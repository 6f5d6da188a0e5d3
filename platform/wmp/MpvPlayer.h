// SPDX-License-Identifier: GPL-3.0-or-later
// The player behind the media player control: one libmpv instance, its video surface (a native
// child window that libmpv draws into) and a transport bar under it.
//
// The item's life is PlayerMachine's (PlayerMachine.h): every libmpv event goes to one small
// handler here that tells the machine, and every request asks the machine what to do and does it.
// A player that closes hands its engine on to the next one created (EngineKeeper.h).
// Threading: GUI thread only; libmpv's wakeup callback merely posts to the GUI thread, which
// drains the events. Errors: a file that cannot be played, or a libmpv that cannot start, is shown
// in the control and told through onFailure; the player goes on answering.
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
#include <vector>

#include "platform/wmp/MediaTracks.h"
#include "platform/wmp/MpvEngine.h"
#include "platform/wmp/PlayerMachine.h"

struct mpv_handle;
struct mpv_event;
struct mpv_event_property;
class QWidget;
class PlayerView;

class MpvPlayer : public QObject {
  Q_OBJECT

 public:
  MpvPlayer();
  ~MpvPlayer() override;

  // False once closed. A player whose libmpv could not be started stays open: it shows why
  // (Error()) and answers with what it was given.
  bool IsOpen() const { return !closed_; }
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

  PlayState State() const { return machine_.State(); }
  // A media item is current: from Load until it failed or was unloaded, also once ended.
  bool HasMedia() const { return machine_.HasMedia(); }
  // True while the item shows a picture (a video, an image, cover art); false for sound alone.
  bool HasPicture() const { return engine_ && engine_->PictureShown(); }
  // True once the file has opened (its position and duration are known), and once ended.
  bool IsLoaded() const { return machine_.IsOpen(); }
  // Seconds from the start; a position put before the file opened, or after it ended, is where
  // it starts.
  double Position() const;
  void SetPosition(double seconds);
  double Duration() const { return machine_.Duration(); }
  // 0-100.
  int Volume() const { return volume_; }
  void SetVolume(int volume);
  bool Muted() const { return muted_; }
  void SetMuted(bool muted);
  bool Paused() const { return machine_.Paused(); }
  // Plays (an ended item again from its start, or from where it was put) or pauses.
  void SetPaused(bool paused);
  // Pauses and rewinds, keeping the item.
  void Stop();
  // True after Stop() until played again, and once the item has played to its end.
  bool Stopped() const { return machine_.Stopped(); }
  // True once the item has played to its end; Play starts it again.
  bool Ended() const { return machine_.Ended(); }
  // The item as Load received it: a POSIX path or, when SourceIsUrl(), a URL.
  const QString& Source() const { return source_; }
  bool SourceIsUrl() const { return isUrl_; }
  // A number for the current item, unique in the process: every load is a new item.
  quint64 ItemNumber() const { return number_; }
  // The playing entry's title as its tags give it, else its file name.
  QString MediaTitle() const;
  // The audio and subtitle tracks of the file playing, as libmpv announces them.
  std::vector<MediaTrack> Tracks() const;
  // Plays track `id` of `kind` (audio or subtitles) of the file playing; 0 turns subtitles off.
  // The choice stays with the file while it plays on, across a rebuild that hands it over.
  void ChooseTrack(MediaTrack::Kind kind, std::int64_t id);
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
  // The player closes: whoever watches it lets go.
  void closing();

 private:
  static QPointer<MpvPlayer>& Newest();
  static void WarmUpWhileChoosing();
  bool EnsureEngine();
  void StartEngine();
  void ShowEngine();
  void ObserveClock(bool fine);
  void Open();
  bool TakeHeldFile();
  void Carry(const PlayerMachine::Do& what);
  void Fail(const QString& reason);
  std::optional<double> LivePosition() const;
  std::int64_t PlaylistEntryId(std::int64_t index) const;
  void ShowTimes();
  void UpdateTransport();
  void Changed();
  // What the bar and the listeners see, after the item's state changed.
  void Refresh();

  void Wakeup();
  void DrainEvents();
  static void WakeupCallback(void* self);
  // One handler per libmpv event.
  void HandleEvent(const mpv_event& event);
  void OnStartFile(std::int64_t entry);
  void OnFileLoaded();
  void OnPlaybackRestart();
  void OnEndFile(const mpv_event& event);
  void OnCommandReply(const mpv_event& event);
  void OnProperty(std::uint64_t id, const mpv_event_property& property);
  void OnClock(double seconds);
  void OnVolume(int volume);
  void OnMute(bool muted);
  void OnPicture(bool shown);

  std::unique_ptr<MpvEngine> engine_;  // the core and its window, handed on when closed
  mpv_handle* mpv_ = nullptr;          // engine_'s, while this player is open
  std::optional<HeldFile> held_;       // a file the engine kept open for this player
  QPointer<PlayerView> view_;
  QString error_;
  std::atomic<bool> wakeupQueued_{false};

  // The current item: what Load was given, and its life.
  PlayerMachine machine_;
  QString source_;  // a POSIX path, or a URL when isUrl_
  bool isUrl_ = false;
  quint64 number_ = 0;  // unique in the process
  // When it was given, until its first frame (for the log).
  std::optional<std::chrono::steady_clock::time_point> given_;

  // The settings, as put or as libmpv last told them; kept while there is no engine yet.
  bool stretch_ = true;
  int volume_ = kNewCoreVolume;
  bool muted_ = false;
  bool closed_ = false;
  std::optional<bool> clockFine_;   // the clock observed to the frame, or in whole seconds
  std::vector<MediaTrack> tracks_;  // the file's, as libmpv last told them
};
