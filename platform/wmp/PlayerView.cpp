#include "platform/wmp/PlayerView.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <cmath>

namespace {

QString FormatTime(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  auto total = static_cast<long long>(seconds);
  long long h = total / 3600, m = (total / 60) % 60, s = total % 60;
  return h > 0 ? QString::asprintf("%lld:%02lld:%02lld", h, m, s)
               : QString::asprintf("%lld:%02lld", m, s);
}

QToolButton* MakeButton(QWidget* parent, QStyle::StandardPixmap icon, const char* name) {
  auto* button = new QToolButton(parent);
  button->setIcon(parent->style()->standardIcon(icon));
  button->setObjectName(name);
  button->setAutoRaise(true);
  return button;
}

}  // namespace

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent) {
  setObjectName("VideoSurface");
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::black);
  setPalette(palette);
  setMouseTracking(false);
}

void VideoSurface::mouseReleaseEvent(QMouseEvent* event) {
  if (onClick && rect().contains(event->position().toPoint())) onClick(event);
}

PlayerView::PlayerView() {
  setObjectName("PlayerView");
  surface_ = new VideoSurface(this);
  message_ = new QLabel(surface_);
  message_->setObjectName("PlayerMessage");
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  message_->setStyleSheet("color: white; background: transparent;");
  message_->hide();

  auto* bar = new QWidget(this);
  bar->setObjectName("TransportBar");
  // The bar keeps the system's colours whatever the host paints behind the control.
  bar->setAutoFillBackground(true);
  bar->setPalette(QApplication::palette());
  playPause_ = MakeButton(bar, QStyle::SP_MediaPlay, "PlayPause");
  stop_ = MakeButton(bar, QStyle::SP_MediaStop, "Stop");
  position_ = new QSlider(Qt::Horizontal, bar);
  position_->setObjectName("Position");
  position_->setRange(0, 0);
  times_ = new QLabel(FormatTime(0) + " / " + FormatTime(0), bar);
  times_->setObjectName("Times");
  mute_ = MakeButton(bar, QStyle::SP_MediaVolume, "Mute");
  volume_ = new QSlider(Qt::Horizontal, bar);
  volume_->setObjectName("Volume");
  volume_->setRange(0, 100);
  volume_->setFixedWidth(80);

  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(4, 2, 4, 2);
  row->addWidget(playPause_);
  row->addWidget(stop_);
  row->addWidget(position_, 1);
  row->addWidget(times_);
  row->addWidget(mute_);
  row->addWidget(volume_);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(surface_, 1);
  column->addWidget(bar);

  connect(playPause_, &QToolButton::clicked, [this] {
    if (onPlayPause) onPlayPause();
  });
  connect(stop_, &QToolButton::clicked, [this] {
    if (onStop) onStop();
  });
  connect(mute_, &QToolButton::clicked, [this] {
    if (onMute) onMute();
  });
  connect(position_, &QSlider::sliderPressed, [this] { dragging_ = true; });
  connect(position_, &QSlider::sliderReleased, [this] {
    dragging_ = false;
    if (onSeek) onSeek(position_->value() / 10.0);
  });
  connect(position_, &QSlider::actionTriggered, [this](int action) {
    // Page steps and keys seek at once; a drag seeks when released.
    if (action != QAbstractSlider::SliderMove && onSeek) onSeek(position_->sliderPosition() / 10.0);
  });
  connect(volume_, &QSlider::valueChanged, [this](int value) {
    if (onVolume) onVolume(value);
  });
}

void PlayerView::ShowMessage(const QString& text) {
  message_->setText(text);
  message_->setGeometry(surface_->rect().adjusted(8, 8, -8, -8));
  message_->show();
}

void PlayerView::ClearMessage() {
  message_->clear();
  message_->hide();
}

QString PlayerView::Message() const {
  return message_->isVisible() ? message_->text() : QString();
}

void PlayerView::SetTimes(double position, double duration) {
  times_->setText(FormatTime(position) + " / " + FormatTime(duration));
  if (dragging_) return;
  QSignalBlocker block(position_);
  position_->setRange(0, static_cast<int>(std::max(0.0, duration) * 10));
  position_->setValue(static_cast<int>(std::max(0.0, position) * 10));
}

void PlayerView::SetPaused(bool paused) {
  playPause_->setIcon(style()->standardIcon(paused ? QStyle::SP_MediaPlay : QStyle::SP_MediaPause));
}

void PlayerView::SetMuted(bool muted) {
  mute_->setIcon(
      style()->standardIcon(muted ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
}

void PlayerView::SetVolume(int volume) {
  QSignalBlocker block(volume_);
  volume_->setValue(volume);
}

int PlayerView::VolumeShown() const {
  return volume_->value();
}

void PlayerView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (message_->isVisible()) message_->setGeometry(surface_->rect().adjusted(8, 8, -8, -8));
}
