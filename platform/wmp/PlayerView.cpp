// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wmp/PlayerView.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "platform/vcl/FocusRing.h"
#include "platform/wmp/TimeLabel.h"
#include "platform/wmp/TransportIcons.h"

namespace {

constexpr double kSeekStep = 5;  // seconds, for Left/Right
constexpr int kVolumeStep = 5;   // of 100, for Up/Down and one wheel notch
constexpr int kKnobStep = 3;   // tenths of a second: the position knob moves about 3 times a second
constexpr int kScrubMs = 250;  // a drag of the knob seeks at most four times a second

// A click on a slider's groove puts the knob there, rather than a page step towards it.
class JumpToClickStyle final : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == SH_Slider_AbsoluteSetButtons) return Qt::LeftButton;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

QStyle* SliderStyle() {
  static QPointer<QStyle> style;
  if (!style) {
    style = new JumpToClickStyle;
    style->setParent(qApp);  // goes with the application
  }
  return style;
}

// A bar button: its picture comes with the state it shows (ShowIcons).
QToolButton* MakeButton(QWidget* parent, const char* name, const QString& tip,
                        const QString& spoken) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setToolTip(tip);
  button->setAccessibleName(spoken);
  button->setAutoRaise(true);
  return button;
}

// Names `widget` for assistive technology; a name it has already is not announced again.
void SetSpokenName(QWidget* widget, const QString& name) {
  if (widget->accessibleName() != name) widget->setAccessibleName(name);
}

// A black background, so that the picture's frame looks like the picture's own edge.
void PaintBlack(QWidget* widget) {
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, Qt::black);
  widget->setPalette(palette);
}

}  // namespace

VideoSurface::VideoSurface(QWidget* parent) : PictureSurface(parent) {
  setObjectName("VideoSurface");
  PaintBlack(this);
  setMouseTracking(false);
  // A click on the picture gives it the keys; Tab reaches it too.
  setFocusPolicy(Qt::StrongFocus);
}

void VideoSurface::mouseReleaseEvent(QMouseEvent* event) {
  if (!rect().contains(event->position().toPoint())) return;
  // The control's click goes to the host for every button; a right-click opens the menu too.
  if (onClick) onClick(event);
  if (event->button() == Qt::RightButton && onMenu) onMenu(event->globalPosition().toPoint());
}

PlayerView::PlayerView() {
  setObjectName("PlayerView");
  QWidget* frame = MakePicture();
  MakeBar();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(frame, 1);
  column->addWidget(bar_);

  ConnectBar();
  surface_->onMenu = [this](QPoint at) { OpenMenu(at); };
  AddWindowKeys();
}

QWidget* PlayerView::MakePicture() {
  // The picture sits in a black frame as wide as the focus ring: libmpv's window covers the
  // picture, the ring goes round it.
  auto* frame = new QWidget(this);
  frame->setObjectName("PictureFrame");
  PaintBlack(frame);
  auto* framing = new QVBoxLayout(frame);
  framing->setContentsMargins(kFocusRingWidth, kFocusRingWidth, kFocusRingWidth, kFocusRingWidth);
  surface_ = new VideoSurface(frame);
  framing->addWidget(surface_);
  surface_->installEventFilter(this);
  SetPictureName(QString());
  message_ = new AlertLabel(surface_);
  message_->setObjectName("PlayerMessage");
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  message_->setStyleSheet("color: white; background: transparent;");
  message_->hide();

  return frame;
}

void PlayerView::MakeBar() {
  bar_ = new QWidget(this);
  auto* bar = bar_;
  bar->setObjectName("TransportBar");
  // The bar paints itself in the desktop's colours, whatever the host paints behind the
  // control, and follows a change of theme; its pictures follow it (eventFilter).
  bar->setAutoFillBackground(true);
  bar->installEventFilter(this);
  playPause_ = MakeButton(bar, "PlayPause", tr("Play (Space)"), tr("Play"));
  stop_ = MakeButton(bar, "Stop", tr("Stop"), tr("Stop"));
  position_ = new AccessibleSlider(Qt::Horizontal, bar);
  position_->setObjectName("Position");
  position_->setToolTip(tr("Position (Left/Right: 5 seconds)"));
  position_->setAccessibleName(tr("Position"));
  position_->valueText = [](int value, int maximum) {
    return tr("%1 of %2").arg(FormatTime(value / 10.0), FormatTime(maximum / 10.0));
  };
  position_->setRange(0, 0);
  position_->setSingleStep(static_cast<int>(kSeekStep * 10));  // tenths of a second
  times_ = new TimeLabel(bar);
  times_->setObjectName("Times");
  times_->setAccessibleName(tr("Time"));
  mute_ = MakeButton(bar, "Mute", tr("Mute (M)"), tr("Mute"));
  mute_->setCheckable(true);  // checked while muted (SetMuted)
  volume_ = new AccessibleSlider(Qt::Horizontal, bar);
  volume_->setObjectName("Volume");
  volume_->setToolTip(tr("Volume (Up/Down)"));
  volume_->setAccessibleName(tr("Volume"));
  volume_->valueText = [](int value, int) { return tr("%1%").arg(value); };
  volume_->setRange(0, 100);
  volume_->setSingleStep(kVolumeStep);
  volume_->setFixedWidth(80);
  position_->setStyle(SliderStyle());
  volume_->setStyle(SliderStyle());
  ShowIcons();

  // Tab walks the bar after the picture; a click on the bar leaves the keys with the picture.
  QWidget* chain[] = {surface_, playPause_, stop_, position_, mute_, volume_};
  for (std::size_t i = 1; i < std::size(chain); ++i) {
    chain[i]->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(chain[i - 1], chain[i]);
  }

  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(4, 2, 4, 2);
  row->addWidget(playPause_);
  row->addWidget(stop_);
  row->addWidget(position_, 1);
  row->addWidget(times_);
  row->addWidget(mute_);
  row->addWidget(volume_);
}

void PlayerView::ConnectBar() {
  connect(playPause_, &QToolButton::clicked, [this] {
    if (onPlayPause) onPlayPause();
  });
  connect(stop_, &QToolButton::clicked, [this] {
    if (onStop) onStop();
  });
  // A click, and assistive technology's toggle, which clicks nothing; SetMuted says nothing here.
  connect(mute_, &QToolButton::toggled, [this] {
    if (onMute) onMute();
  });
  connect(position_, &QSlider::sliderPressed, [this] {
    dragging_ = true;
    scrubbedTo_ = -1;
  });
  connect(position_, &QSlider::sliderMoved, this, &PlayerView::Scrub);
  connect(position_, &QSlider::sliderReleased, [this] {
    // The last seek of a drag is exact, where the knob was let go.
    dragging_ = false;
    scrub_.stop();
    if (onSeek) onSeek(position_->value() / 10.0);
  });
  scrub_.setSingleShot(true);
  scrub_.setInterval(kScrubMs);
  connect(&scrub_, &QTimer::timeout, [this] {
    if (dragging_ && position_->sliderPosition() != scrubbedTo_) Scrub(position_->sliderPosition());
  });
  connect(position_, &QSlider::actionTriggered, [this](int action) {
    // Page steps and keys seek at once; a drag seeks when released.
    if (action != QAbstractSlider::SliderMove && onSeek) onSeek(position_->sliderPosition() / 10.0);
  });
  // A position set through assistive technology seeks as the end of a drag does.
  position_->onValueSet = [this](int value) {
    if (!dragging_ && onSeek) onSeek(value / 10.0);
  };
  connect(volume_, &QSlider::valueChanged, [this](int value) {
    if (onVolume) onVolume(value);
  });
}

PlayerView::~PlayerView() {
  // Later: the view is still the full-screen window's child while it is being destroyed.
  if (stage_) stage_->deleteLater();
}

void PlayerView::ShowMessage(const QString& text) {
  message_->setGeometry(surface_->rect().adjusted(8, 8, -8, -8));
  message_->Alert(text);
}

void PlayerView::ClearMessage() {
  message_->clear();
  message_->hide();
}

QString PlayerView::Message() const {
  return message_->isVisible() ? message_->text() : QString();
}

void PlayerView::SetTimes(double position, double duration) {
  // Called at every frame while playing: only what changes on screen is redrawn. The times
  // change once a second; the knob moves in steps of kKnobStep, which the eye sees as smooth,
  // while a jump (a seek, a stop, a new file) shows at once.
  duration_ = duration;
  if (dragging_) return;  // the time shows where the knob is held
  times_->SetTimes(position, duration);
  const int range = static_cast<int>(std::max(0.0, duration) * 10);
  const int value = std::min(static_cast<int>(std::max(0.0, position) * 10), range);
  if (range == position_->maximum() && std::abs(value - position_->value()) < kKnobStep) return;
  QSignalBlocker block(position_);
  position_->setRange(0, range);
  position_->setValue(value);
}

void PlayerView::SetAvailable(bool media, bool open) {
  hasMedia_ = media;
  // What would do nothing is greyed and left out of Tab's way.
  playPause_->setEnabled(media);
  stop_->setEnabled(media);
  position_->setEnabled(open);
}

QString PlayerView::TimesShown() const {
  return times_->Shown();
}

void PlayerView::Scrub(int tenths) {
  // The time shows where the knob is; the picture follows it a few times a second.
  times_->SetTimes(tenths / 10.0, duration_);
  if (scrub_.isActive()) return;
  scrubbedTo_ = tenths;
  if (onSeek) onSeek(tenths / 10.0);
  scrub_.start();
}

void PlayerView::AddWindowKeys() {
  struct Key {
    QKeySequence keys;
    std::function<void()> action;
  };
  const Key keys[] = {
      // A key does what its button does: a greyed button's key does nothing either.
      {QKeySequence(Qt::CTRL | Qt::Key_P), [this] { playPause_->click(); }},
      {QKeySequence(Qt::CTRL | Qt::Key_S), [this] { stop_->click(); }},
      {QKeySequence(Qt::Key_F7), [this] { mute_->click(); }},
      {QKeySequence(Qt::Key_F8), [this] { ChangeVolume(-kVolumeStep); }},
      {QKeySequence(Qt::Key_F9), [this] { ChangeVolume(kVolumeStep); }},
      {QKeySequence(Qt::ALT | Qt::Key_Return), [this] { ToggleFullScreen(); }},
      {QKeySequence(Qt::ALT | Qt::Key_Enter), [this] { ToggleFullScreen(); }},
  };
  for (const Key& key : keys) {
    // Anywhere in the window the view is in, whatever has the focus there.
    auto* shortcut = new QShortcut(key.keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(false);
    connect(shortcut, &QShortcut::activated, this, key.action);
  }
  // Escape is the focused control's, but in full screen it leaves full screen.
  leaveFullScreen_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  leaveFullScreen_->setContext(Qt::WindowShortcut);
  leaveFullScreen_->setEnabled(false);
  connect(leaveFullScreen_, &QShortcut::activated, [this] { RequestFullScreen(false); });
}

void PlayerView::ToggleFullScreen() {
  RequestFullScreen(!FullScreen());
}

void PlayerView::OpenMenu(QPoint global) {
  PlayerMenuState state;
  state.playing = !paused_;
  state.hasMedia = hasMedia_;
  state.fullScreen = FullScreen();
  if (tracks) state.tracks = tracks();
  PlayerMenuActions actions;
  actions.playPause = [this] { playPause_->click(); };
  actions.stop = [this] { stop_->click(); };
  actions.fullScreen = [this] { ToggleFullScreen(); };
  actions.chooseTrack = [this](MediaTrack::Kind kind, std::int64_t id) {
    if (onTrack) onTrack(kind, id);
  };
  MakePlayerMenu(this, state, actions)->popup(global);
}

void PlayerView::SetPaused(bool paused) {
  paused_ = paused;
  ShowIcons();
  playPause_->setToolTip(paused ? tr("Play (Space)") : tr("Pause (Space)"));
  SetSpokenName(playPause_, paused ? tr("Play") : tr("Pause"));
}

void PlayerView::SetMuted(bool muted) {
  muted_ = muted;
  ShowIcons();
  {
    QSignalBlocker block(mute_);  // the player's state, not the user's wish
    mute_->setChecked(muted);
  }
  mute_->setToolTip(muted ? tr("Unmute (M)") : tr("Mute (M)"));
}

void PlayerView::ShowIcons() {
  const QColor colour = TransportIconColour(bar_->palette());
  playPause_->setIcon(
      TransportIcon(paused_ ? TransportPicture::Play : TransportPicture::Pause, colour));
  stop_->setIcon(TransportIcon(TransportPicture::Stop, colour));
  mute_->setIcon(
      TransportIcon(muted_ ? TransportPicture::Muted : TransportPicture::Volume, colour));
}

void PlayerView::SetPictureName(const QString& name) {
  SetSpokenName(surface_, name.isEmpty() ? tr("Picture") : name);
}

void PlayerView::SetVolume(int volume) {
  QSignalBlocker block(volume_);
  volume_->setValue(volume);
}

int PlayerView::VolumeShown() const {
  return volume_->value();
}

void PlayerView::SetFullScreen(bool on) {
  if (on == FullScreen()) return;
  if (on) {
    home_ = parentWidget();
    if (!home_) return;  // not hosted yet
    // The view moves, as a child, into a full-screen window of its own: the surface's native
    // window then passes between two windows of ours and never becomes one the window manager
    // manages. The host's form keeps its size, so the host sees no resize.
    stage_ = new QWidget(nullptr, Qt::Window);
    stage_->setObjectName("FullScreenPlayer");
    stage_->installEventFilter(this);
    auto* layout = new QVBoxLayout(stage_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(this);
    stage_->showFullScreen();
    stage_->activateWindow();
    leaveFullScreen_->setEnabled(true);
  } else {
    if (home_) {
      setParent(home_);
      if (QLayout* layout = home_->layout()) layout->addWidget(this);
      show();
    } else {
      setParent(nullptr);  // the container has gone; the player closes with its host
    }
    delete stage_.data();
    leaveFullScreen_->setEnabled(false);
  }
  surface_->setFocus();
}

void PlayerView::RequestFullScreen(bool on) {
  // Later, from the event loop: the window that delivered the event may be the one that goes.
  QMetaObject::invokeMethod(
      this, [this, on] { SetFullScreen(on); }, Qt::QueuedConnection);
}

void PlayerView::SeekBy(double seconds) {
  if (dragging_ || !onSeek) return;
  // From the exact position, which reads the target of a seek at once, so that quick presses add
  // up; the knob only shows it to the step.
  const double from = position ? position() : position_->value() / 10.0;
  onSeek(std::max(0.0, from + seconds));
}

void PlayerView::ChangeVolume(int by) {
  volume_->setValue(volume_->value() + by);  // the slider clamps and tells onVolume
}

void PlayerView::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
    QWidget::keyPressEvent(event);
    return;
  }
  switch (event->key()) {
    case Qt::Key_Space:
      // A held key toggles once.
      if (onPlayPause && !event->isAutoRepeat()) onPlayPause();
      break;
    case Qt::Key_Left:
    case Qt::Key_Right:
      SeekBy(event->key() == Qt::Key_Left ? -kSeekStep : kSeekStep);
      break;
    case Qt::Key_Up:
    case Qt::Key_Down:
      ChangeVolume(event->key() == Qt::Key_Up ? kVolumeStep : -kVolumeStep);
      break;
    case Qt::Key_M:
      if (onMute && !event->isAutoRepeat()) onMute();
      break;
    case Qt::Key_F10:
      if (!(event->modifiers() & Qt::ShiftModifier)) {
        QWidget::keyPressEvent(event);
        return;
      }
      OpenMenu(surface_->mapToGlobal(surface_->rect().center()));
      break;
    case Qt::Key_Escape:
      if (!FullScreen()) {
        QWidget::keyPressEvent(event);  // the host's to handle
        return;
      }
      RequestFullScreen(false);
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
}

bool PlayerView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == bar_) {
    if (event->type() == QEvent::PaletteChange) ShowIcons();
    return false;
  }
  if (watched == stage_ && event->type() == QEvent::Close) {
    // Closing the full-screen window returns the view to its container rather than losing it.
    RequestFullScreen(false);
    event->ignore();
    return true;
  }
  if (watched != surface_) return false;
  if (event->type() == QEvent::ContextMenu) {
    // From the keyboard (the Menu key) the menu opens over the picture; a right-click has
    // opened it already, at its release.
    auto* menu = static_cast<QContextMenuEvent*>(event);
    if (menu->reason() != QContextMenuEvent::Mouse) {
      OpenMenu(surface_->mapToGlobal(surface_->rect().center()));
    }
    return true;
  }
  if (event->type() == QEvent::MouseButtonDblClick &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    ToggleFullScreen();
    return true;
  }
  if (event->type() == QEvent::Wheel) {
    // A notch is 120; finer wheels send parts of one.
    wheelRest_ += static_cast<QWheelEvent*>(event)->angleDelta().y();
    int notches = wheelRest_ / 120;
    wheelRest_ -= notches * 120;
    if (notches != 0) ChangeVolume(notches * kVolumeStep);
    return true;
  }
  return false;
}

void PlayerView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (message_->isVisible()) message_->setGeometry(surface_->rect().adjusted(8, 8, -8, -8));
}
