// The control's window: the video surface, a message shown in place of the picture, and the
// transport bar (play/pause, stop, position slider with times, mute, volume slider).
#pragma once
#include <QWidget>
#include <functional>

class QLabel;
class QSlider;
class QToolButton;
class QMouseEvent;

// The native child window that libmpv draws into; a click on it is the control's click.
class VideoSurface : public QWidget {
 public:
  explicit VideoSurface(QWidget* parent);
  std::function<void(QMouseEvent*)> onClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

class PlayerView : public QWidget {
 public:
  PlayerView();

  VideoSurface* Surface() const { return surface_; }
  void ShowMessage(const QString& text);
  void ClearMessage();
  QString Message() const;
  // Shows position and duration in seconds.
  void SetTimes(double position, double duration);
  void SetPaused(bool paused);
  void SetMuted(bool muted);
  void SetVolume(int volume);
  int VolumeShown() const;

  std::function<void()> onPlayPause;
  std::function<void()> onStop;
  std::function<void(double seconds)> onSeek;
  std::function<void()> onMute;
  std::function<void(int volume)> onVolume;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  VideoSurface* surface_;
  QLabel* message_;
  QToolButton* playPause_;
  QToolButton* stop_;
  QSlider* position_;
  QLabel* times_;
  QToolButton* mute_;
  QSlider* volume_;
  bool dragging_ = false;
};
