// SPDX-License-Identifier: GPL-3.0-or-later
// The control's window: the video surface, a message shown in place of the picture, and the
// transport bar (play/pause, stop, position slider with times, mute, volume slider).
// Keys with the picture (or the bar) focused: Space plays or pauses, Left/Right seek 5 s,
// Up/Down change the volume by 5, M mutes, Esc leaves full screen, the Menu key or Shift+F10
// opens the control's menu. Keys anywhere in the window the view is in: Ctrl+P plays or pauses,
// Ctrl+S stops, F7 mutes, F8/F9 lower and raise the volume, Alt+Enter toggles full screen, Esc
// leaves it. The wheel over the picture changes the volume; a double-click on it toggles full
// screen; a right-click opens the menu. A click on a slider's groove puts it there; dragging the
// position seeks as the knob goes.
// To assistive technology every control has a name in the user's language: the picture (an
// image, named for what plays), play/pause by what it does, stop, mute as a toggle, the position
// as a time and the volume in percent; a slider set through assistive technology seeks or sets
// the volume as a drag does, and a message on the picture is announced as an alert.
#pragma once
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "platform/wmp/AccessibleWidgets.h"
#include "platform/wmp/PlayerMenu.h"

class QLabel;
class QToolButton;
class QShortcut;
class TimeLabel;
class QMouseEvent;

// The native child window that libmpv draws into; a click on it is the control's click.
class VideoSurface : public PictureSurface {
 public:
  explicit VideoSurface(QWidget* parent);
  std::function<void(QMouseEvent*)> onClick;
  // A right-click: the menu, at a point on the screen.
  std::function<void(QPoint)> onMenu;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

class PlayerView : public QWidget {
  Q_DECLARE_TR_FUNCTIONS(PlayerView)

 public:
  PlayerView();
  ~PlayerView() override;

  VideoSurface* Surface() const { return surface_; }
  void ShowMessage(const QString& text);
  void ClearMessage();
  QString Message() const;
  // Shows position and duration in seconds.
  void SetTimes(double position, double duration);
  // The times as the bar shows them at its present width.
  QString TimesShown() const;
  // Play/pause and stop while a media item is current; the position slider once it has opened.
  void SetAvailable(bool media, bool open);
  // True: the button offers to play (paused, stopped or idle); false: it offers to pause.
  void SetPaused(bool paused);
  void SetMuted(bool muted);
  void SetVolume(int volume);
  int VolumeShown() const;
  // The picture's accessible name: what plays (its title), or, empty, the picture as such.
  void SetPictureName(const QString& name);

  // Full screen for the view alone: it leaves its container for a full-screen window of its own
  // and returns there. The surface keeps its native window throughout, so libmpv draws on.
  void SetFullScreen(bool on);
  bool FullScreen() const { return stage_ != nullptr; }

  std::function<void()> onPlayPause;
  std::function<void()> onStop;
  std::function<void(double seconds)> onSeek;
  // The player's exact position, where the keys seek from.
  std::function<double()> position;
  std::function<void()> onMute;
  std::function<void(int volume)> onVolume;
  // What the control's menu offers now, and a track chosen in it (id 0: the kind off).
  std::function<std::vector<MediaTrack>()> tracks;
  std::function<void(MediaTrack::Kind kind, std::int64_t id)> onTrack;

  // Opens the control's menu at `global`, a point on the screen.
  void OpenMenu(QPoint global);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RequestFullScreen(bool on);
  void ToggleFullScreen();
  void SeekBy(double seconds);
  void ChangeVolume(int by);
  // The picture's black frame, with the picture and its message in it.
  QWidget* MakePicture();
  // The transport bar, its controls in Tab order.
  void MakeBar();
  // What the bar's controls do.
  void ConnectBar();
  void AddWindowKeys();
  void Scrub(int tenths);
  // The buttons' pictures for the state shown, in the bar's colours.
  void ShowIcons();

  VideoSurface* surface_;
  AlertLabel* message_;
  QWidget* bar_ = nullptr;
  QToolButton* playPause_;
  QToolButton* stop_;
  AccessibleSlider* position_;
  TimeLabel* times_;
  QToolButton* mute_;
  AccessibleSlider* volume_;
  bool paused_ = true;
  bool muted_ = false;
  bool dragging_ = false;
  bool hasMedia_ = false;
  double duration_ = 0;
  QTimer scrub_;         // spaces the seeks of a drag
  int scrubbedTo_ = -1;  // the knob's place at the drag's last seek, in tenths
  QShortcut* leaveFullScreen_ = nullptr;
  QPointer<QWidget> stage_;  // the full-screen window, while there is one
  QPointer<QWidget> home_;   // the container to return to from full screen
  int wheelRest_ = 0;        // wheel turn short of a whole step, kept for the next event
};
