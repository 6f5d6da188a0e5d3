// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wmp/MpvPlayer.h"

#include <mpv/client.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <utility>

#include "platform/host/heap.h"
#include "platform/host/host.h"
#include "platform/host/logging.h"
#include "platform/vcl/OpenDialogListeners.h"
#include "platform/wmp/Mpris.h"
#include "platform/wmp/MpvEngine.h"
#include "platform/wmp/MpvLibrary.h"
#include "platform/wmp/PlayerView.h"

namespace {

enum Observed : std::uint64_t {
  kTimePos = 1,
  kDuration,
  kPause,
  kVolume,
  kMute,
  kTitle,
  kPicture,
};

// Positions closer than this are the same picture to the eye.
constexpr double kSameFrame = 0.1;

// How far before the length its header gives a file may end and still count as whole.
double EndMargin(double duration) {
  return std::max(2.0, duration * 0.05);
}

// Numbers the items loaded in the process, so that no two are taken for the same.
quint64 lastItemNumber = 0;

bool Headless() {
  return QGuiApplication::platformName() != "xcb";
}

// Options that keep the player from reading anything of the user's or the network's on its own.
void SetSafeDefaults(mpv_handle* mpv) {
  const char* options[][2] = {
      {"config", "no"},
      {"load-scripts", "no"},
      {"ytdl", "no"},
      {"osc", "no"},
      {"load-stats-overlay", "no"},
      {"load-osd-console", "no"},
      {"load-auto-profiles", "no"},
      {"input-default-bindings", "no"},
      {"input-vo-keyboard", "no"},
      {"input-cursor", "no"},
      {"input-terminal", "no"},
      {"terminal", "no"},
      {"save-position-on-quit", "no"},
      {"resume-playback", "no"},
      {"idle", "yes"},
      {"keep-open", "no"},
      {"force-window", "no"},
      {"osd-level", "0"},
      {"vo", "null"},  // until the control has a window to draw into
  };
  for (auto& option : options) Mpv().set_option_string(mpv, option[0], option[1]);
  // One decoder thread a core. libmpv's own choice is a core and one more (at most 16); each
  // frame thread holds a frame in flight, 1.4 MiB at 720p, and a player that decodes as fast as it
  // shows gains nothing from the extra one: measured at 720p30 on two cores, 4 MiB less private
  // memory and no more CPU time.
  const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
  Mpv().set_option_string(mpv, "vd-lavc-threads", std::to_string(cores).c_str());
  if (Headless()) Mpv().set_option_string(mpv, "ao", "null");
  // The user's choice of audio output (any of libmpv's --ao values), e.g. null on a machine
  // without sound.
  if (auto ao = kbx::host::CurrentHost().EnvironmentValue("KESTRELBOX_AO")) {
    Mpv().set_option_string(mpv, "ao", ao->c_str());
  }
}

// Events that belong to one file rather than to the player's settings.
bool IsFileEvent(const mpv_event& event) {
  switch (event.event_id) {
    case MPV_EVENT_FILE_LOADED:
    case MPV_EVENT_SEEK:
    case MPV_EVENT_PLAYBACK_RESTART:
    case MPV_EVENT_END_FILE:
      return true;
    case MPV_EVENT_PROPERTY_CHANGE:
      return event.reply_userdata == kTimePos || event.reply_userdata == kDuration ||
             event.reply_userdata == kTitle;
    default:
      return false;
  }
}

QString FileProblem(const QString& path) {
  QFileInfo info(path);
  if (!info.exists()) return QObject::tr("The file does not exist.");
  if (info.isDir()) return QObject::tr("This is a folder, not a media file.");
  if (!info.isReadable()) return QObject::tr("The file cannot be read: access is denied.");
  if (info.size() == 0) return QObject::tr("The file is empty.");
  return {};
}

// libmpv's own messages, as far as the player's log category is turned on: libmpv formats only
// those it is asked for.
const char* LogLevelWanted() {
  if (lcPlayer().isDebugEnabled()) return "v";
  if (lcPlayer().isInfoEnabled()) return "info";
  if (lcPlayer().isWarningEnabled()) return "warn";
  return "no";
}

void ForwardLogMessage(const mpv_event_log_message& message) {
  QString text =
      QStringLiteral("mpv[%1] %2")
          .arg(QString::fromUtf8(message.prefix), QString::fromUtf8(message.text).trimmed());
  if (message.log_level <= MPV_LOG_LEVEL_WARN) {
    qCWarning(lcPlayer).noquote() << text;
  } else if (message.log_level <= MPV_LOG_LEVEL_INFO) {
    qCInfo(lcPlayer).noquote() << text;
  } else {
    qCDebug(lcPlayer).noquote() << text;
  }
}

}  // namespace

MpvPlayer::MpvPlayer() {
  view_ = new PlayerView;
  view_->Surface()->onClick = [this](QMouseEvent* event) {
    if (!onClick) return;
    short button = event->button() == Qt::RightButton    ? 2
                   : event->button() == Qt::MiddleButton ? 4
                                                         : 1;
    short shift = 0;
    if (event->modifiers() & Qt::ShiftModifier) shift |= 1;
    if (event->modifiers() & Qt::ControlModifier) shift |= 2;
    if (event->modifiers() & Qt::AltModifier) shift |= 4;
    QPoint at = event->position().toPoint();
    onClick(button, shift, at.x(), at.y());
  };
  view_->onPlayPause = [this] { SetPaused(!Paused()); };
  view_->onStop = [this] { Stop(); };
  view_->onSeek = [this](double seconds) { SetPosition(seconds); };
  view_->position = [this] { return Position(); };
  view_->onMute = [this] { SetMuted(!Muted()); };
  view_->onVolume = [this](int volume) { SetVolume(volume); };

  // The engine of the player closed last is taken over when there is one; else one is started
  // when a file is first given.
  engine_ = TakeParkedEngine(&held_);
  if (engine_) StartEngine();
  view_->SetVolume(Volume());
  view_->SetPaused(true);
  MprisAttach(this);
  // libmpv loads while the user chooses the first file, rather than after.
  static const bool listening = (AddOpenDialogListener(&PreloadMpv), true);
  (void)listening;
}

bool MpvPlayer::EnsureEngine() {
  if (mpv_) return true;
  if (closed_ || !error_.isEmpty()) return false;
  std::string reason;
  engine_ = MpvEngine::Create(&SetSafeDefaults, &reason);
  if (!engine_) {
    error_ = tr("The media player could not be started.");
    if (!reason.empty()) error_ += "\n" + QString::fromStdString(reason);
    if (view_) view_->ShowMessage(error_);
    emit stateChanged();
    return false;
  }
  StartEngine();
  // What was set before the engine existed.
  if (volume_ != kNewCoreVolume) SetVolume(volume_);
  if (muted_) SetMuted(true);
  SetStretchToFit(stretch_);
  ShowEngine();
  return true;
}

void MpvPlayer::StartEngine() {
  mpv_ = engine_->Handle();
  ObserveClock(true);
  Mpv().observe_property(mpv_, kDuration, "duration", MPV_FORMAT_DOUBLE);
  Mpv().observe_property(mpv_, kPause, "pause", MPV_FORMAT_FLAG);
  Mpv().observe_property(mpv_, kVolume, "volume", MPV_FORMAT_DOUBLE);
  Mpv().observe_property(mpv_, kMute, "mute", MPV_FORMAT_FLAG);
  Mpv().observe_property(mpv_, kTitle, "media-title", MPV_FORMAT_STRING);
  // The video output outlives files (MpvEngine.h); a picture is there while a video track is.
  Mpv().observe_property(mpv_, kPicture, "video-params", MPV_FORMAT_NODE);
  Mpv().request_log_messages(mpv_, LogLevelWanted());
  Mpv().set_wakeup_callback(mpv_, &MpvPlayer::WakeupCallback, this);
  // A parked engine waits paused; the getters answer from what libmpv tells from here on.
  int paused = 0;
  Mpv().get_property(mpv_, "pause", MPV_FORMAT_FLAG, &paused);
  paused_ = paused != 0;
  if (held_) {
    // The file the engine kept open is this player's only if the host gives it back while it
    // sets the player up, before the event loop turns again.
    QMetaObject::invokeMethod(this, &MpvPlayer::DropHeldFile, Qt::QueuedConnection);
  }
}

MpvPlayer::~MpvPlayer() {
  Close();
}

void MpvPlayer::Close() {
  MprisDetach(this);
  closed_ = true;
  if (mpv_) {
    Mpv().set_wakeup_callback(mpv_, nullptr, nullptr);
    for (std::uint64_t id = kTimePos; id <= kPicture; ++id) Mpv().unobserve_property(mpv_, id);
    mpv_ = nullptr;
    // The next player may take the engine over, and with it the file open in it.
    std::optional<HeldFile> open;
    if (item_.current && item_.loaded && !item_.ended) open = HeldFile{item_.source, item_.isUrl};
    ParkEngine(std::move(engine_), std::move(open));
  }
  held_.reset();
  delete view_.data();
  item_.current = item_.loaded = false;
}

QWidget* MpvPlayer::View() const {
  return view_.data();
}

void MpvPlayer::AttachTo(QWidget* container) {
  if (!view_ || !container) return;
  auto* layout = container->layout();
  if (!layout) {
    layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  layout->addWidget(view_);
  view_->show();
  ShowEngine();
}

void MpvPlayer::ShowEngine() {
  // Once there is both an engine and a container to draw in.
  if (mpv_ && view_ && view_->parentWidget() && !Headless()) engine_->ShowIn(view_->Surface());
}

void MpvPlayer::Load(const QString& target, bool isUrl) {
  if (!EnsureEngine()) return;
  view_->ClearMessage();
  ObserveClock(true);
  item_ = Item{};
  item_.source = target;
  item_.isUrl = isUrl;
  item_.number = ++lastItemNumber;
  if (!isUrl) {
    QString problem = FileProblem(target);
    if (!problem.isEmpty()) {
      item_.current = false;
      Fail(problem);
      Mpv().command_string(mpv_, "stop");
      return;
    }
  }
  item_.current = true;
  if (held_ && held_->source == target && held_->isUrl == isUrl) {
    qCInfo(lcPlayer).noquote() << "plays on, taken over from the closed player:" << target;
    TakeHeldFile();
    return;
  }
  qCInfo(lcPlayer).noquote() << "opening" << target;
  item_.given = std::chrono::steady_clock::now();
  held_.reset();
  QByteArray name = target.toUtf8();
  // The name is one argument of its own: nothing in it is read as a command or an option.
  // A local file needs no read-ahead cache, and without one the player stops sooner.
  // An image stays on screen as a still rather than ending after a second.
  const char* options =
      isUrl ? "image-display-duration=inf" : "cache=no,image-display-duration=inf";
  const char* command[] = {"loadfile", name.constData(), "replace", options, nullptr};
  int rc = Mpv().command(mpv_, command);
  if (rc < 0) {
    item_.current = false;
    Fail(QString::fromUtf8(Mpv().error_string(rc)));
    return;
  }
  // "replace" leaves the new entry alone in the playlist.
  Mpv().get_property(mpv_, "playlist/0/id", MPV_FORMAT_INT64, &item_.entry);
  SetPaused(false);
  UpdateTransport();
  emit stateChanged();
}

void MpvPlayer::Unload() {
  held_.reset();
  item_ = Item{};
  if (view_) {
    view_->ClearMessage();
    view_->SetTimes(0, 0);
  }
  if (mpv_) Mpv().command_string(mpv_, "stop");
  UpdateTransport();
  emit stateChanged();
}

void MpvPlayer::ShowProblem(const QString& text) {
  Unload();
  Fail(text);
}

void MpvPlayer::Fail(const QString& reason) {
  qCInfo(lcPlayer).noquote() << "cannot play" << item_.source << "-" << reason;
  item_.given.reset();
  if (view_) {
    view_->ShowMessage(tr("Cannot play this media.") + "\n" + reason);
    view_->SetTimes(0, 0);  // nothing is current
  }
  UpdateTransport();
  emit stateChanged();
  if (onFailure) onFailure(reason);
}

double MpvPlayer::Position() const {
  if (!item_.current) return 0;
  if (!item_.loaded) return item_.pendingPosition.value_or(0);
  if (item_.seekTarget) return *item_.seekTarget;  // where the host put it, until the seek lands
  double position = 0;
  if (Mpv().get_property(mpv_, "time-pos", MPV_FORMAT_DOUBLE, &position) < 0) {
    return item_.pendingPosition.value_or(item_.timePos);
  }
  return position;
}

void MpvPlayer::SetPosition(double seconds) {
  if (!mpv_ || !item_.current || !std::isfinite(seconds)) return;
  seconds = std::max(0.0, seconds);
  if (!item_.loaded) {
    item_.pendingPosition = seconds;  // applied when the file has opened
    return;
  }
  if (std::exchange(item_.resumed, false)) {
    // The file taken over went on for a moment after its position was read: it is there.
    double now = -1;
    Mpv().get_property(mpv_, "time-pos", MPV_FORMAT_DOUBLE, &now);
    if (now >= seconds && now < seconds + kSameFrame) return;
  }
  double duration = Duration();
  if (duration > 0) seconds = std::min(seconds, duration);
  QByteArray target = QByteArray::number(seconds, 'f', 3);
  const char* command[] = {"seek", target.constData(), "absolute+exact", nullptr};
  // Asynchronous: the core may be busy decoding, and the GUI thread does not wait for it. The
  // reply names the item, so that a seek that failed lets the clock of that item speak again.
  if (Mpv().command_async(mpv_, item_.number, command) < 0) return;
  // The position jumps now: a second seek from the bar's keys starts here, and an end reached
  // by seeking is not taken for a file cut short.
  item_.timePos = seconds;
  item_.seekTarget = seconds;
  item_.soughtToEnd = duration > 0 && duration - seconds <= EndMargin(duration);
  if (view_) view_->SetTimes(item_.timePos, item_.duration);
}

void MpvPlayer::ApplyPendingPosition() {
  if (!item_.pendingPosition) return;
  double seconds = *item_.pendingPosition;
  item_.pendingPosition.reset();
  SetPosition(seconds);
}

double MpvPlayer::Duration() const {
  // A file held for this player is not its own yet.
  return held_ ? 0 : item_.duration;
}

double MpvPlayer::ReadDuration() const {
  double duration = 0;
  if (!mpv_ || Mpv().get_property(mpv_, "duration", MPV_FORMAT_DOUBLE, &duration) < 0) return 0;
  return duration;
}

void MpvPlayer::SetVolume(int volume) {
  if (closed_) return;
  volume_ = std::clamp(volume, 0, 100);
  double value = volume_;
  if (mpv_) Mpv().set_property(mpv_, "volume", MPV_FORMAT_DOUBLE, &value);
  if (view_) view_->SetVolume(volume_);
}

void MpvPlayer::SetMuted(bool muted) {
  if (closed_) return;
  int value = muted ? 1 : 0;
  if (mpv_ && Mpv().set_property(mpv_, "mute", MPV_FORMAT_FLAG, &value) < 0) return;
  muted_ = muted;
  if (view_) view_->SetMuted(muted);
}

bool MpvPlayer::Paused() const {
  if (held_) return false;  // waits paused, as no new core does
  return mpv_ && paused_;
}

void MpvPlayer::SetPaused(bool paused) {
  int value = paused ? 1 : 0;
  if (mpv_ && Mpv().set_property(mpv_, "pause", MPV_FORMAT_FLAG, &value) >= 0) paused_ = paused;
  if (!paused && item_.stopped) {
    item_.stopped = false;
    emit stateChanged();
  }
  UpdateTransport();
}

void MpvPlayer::Stop() {
  // Stopping keeps the media item and rewinds it, ready to play again.
  SetPaused(true);
  SetPosition(0);
  item_.stopped = item_.current;
  emit stateChanged();
}

QString MpvPlayer::MediaTitle() const {
  if (!item_.current) return {};
  if (item_.loaded && !item_.title.isEmpty()) return item_.title;
  return item_.isUrl ? item_.source : QFileInfo(item_.source).fileName();
}

void MpvPlayer::ObserveClock(bool fine) {
  // Once the file's clock has moved, whole seconds are all the bar shows: libmpv then tells this
  // player of the clock once a second instead of at every frame. Position() reads it exactly.
  if (fine == clockFine_) return;
  clockFine_ = fine;
  Mpv().unobserve_property(mpv_, kTimePos);
  Mpv().observe_property(mpv_, kTimePos, "time-pos", fine ? MPV_FORMAT_DOUBLE : MPV_FORMAT_INT64);
}

void MpvPlayer::TakeHeldFile() {
  // The file plays on where it stopped: no new open, no seek.
  held_.reset();
  Mpv().get_property(mpv_, "playlist/0/id", MPV_FORMAT_INT64, &item_.entry);
  item_.started = item_.loaded = item_.playedSomething = item_.resumed = true;
  ObserveClock(false);
  item_.duration = ReadDuration();
  Mpv().get_property(mpv_, "time-pos", MPV_FORMAT_DOUBLE, &item_.timePos);
  SetPaused(false);
  view_->SetTimes(item_.timePos, item_.duration);
  UpdateTransport();
  emit stateChanged();
}

void MpvPlayer::DropHeldFile() {
  if (!held_ || !mpv_) return;
  held_.reset();
  Mpv().command_string(mpv_, "stop");
  SetPaused(false);
}

void MpvPlayer::UpdateTransport() {
  // The button offers what a press would do: pause while playing, play otherwise.
  if (view_) view_->SetPaused(!item_.current || Stopped() || Paused());
}

void MpvPlayer::SetStretchToFit(bool stretch) {
  stretch_ = stretch;
  if (mpv_) Mpv().set_property_string(mpv_, "video-unscaled", stretch ? "no" : "yes");
}

void MpvPlayer::WakeupCallback(void* self) {
  static_cast<MpvPlayer*>(self)->Wakeup();
}

void MpvPlayer::Wakeup() {
  // Called on a libmpv thread: only post to the GUI thread, once until it has drained.
  if (wakeupQueued_.exchange(true)) return;
  QMetaObject::invokeMethod(this, &MpvPlayer::DrainEvents, Qt::QueuedConnection);
}

void MpvPlayer::DrainEvents() {
  wakeupQueued_ = false;
  while (mpv_) {
    mpv_event* event = Mpv().wait_event(mpv_, 0);
    if (event->event_id == MPV_EVENT_NONE) break;
    HandleEvent(event);
  }
}

void MpvPlayer::HandleEvent(void* raw) {
  auto* event = static_cast<mpv_event*>(raw);
  // Until the item last loaded has started, file events are an earlier item's: its clock or its
  // end must not count for this one.
  if (event->event_id == MPV_EVENT_START_FILE) {
    item_.started =
        static_cast<mpv_event_start_file*>(event->data)->playlist_entry_id == item_.entry;
  }
  if (!item_.started && IsFileEvent(*event)) return;
  switch (event->event_id) {
    case MPV_EVENT_COMMAND_REPLY:
      if (event->error < 0 && event->reply_userdata == item_.number) {
        item_.seekTarget.reset();
        item_.soughtToEnd = false;
      }
      break;
    case MPV_EVENT_LOG_MESSAGE:
      ForwardLogMessage(*static_cast<mpv_event_log_message*>(event->data));
      break;
    case MPV_EVENT_FILE_LOADED:
      qCInfo(lcPlayer).noquote() << "opened" << item_.source;
      item_.loaded = true;
      // Read now: a file cut short may end before the duration's change is announced.
      if (double duration = ReadDuration(); duration > 0) item_.duration = duration;
      ApplyPendingPosition();
      UpdateTransport();
      emit stateChanged();
      break;
    case MPV_EVENT_SEEK:
      item_.seeking = true;
      break;
    case MPV_EVENT_PLAYBACK_RESTART:
      if (item_.given) {
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - *std::exchange(item_.given, std::nullopt);
        qCInfo(lcPlayer, "first frame %.1f ms after the file was given", took.count());
      }
      item_.seekTarget.reset();
      if (item_.seeking) {
        item_.seeking = false;
        emit seeked();
      }
      if (onPlaybackRestart) onPlaybackRestart();
      break;
    case MPV_EVENT_END_FILE: {
      item_.seekTarget.reset();
      auto* end = static_cast<mpv_event_end_file*>(event->data);
      if (end && end->reason == MPV_END_FILE_REASON_ERROR) {
        item_.current = item_.loaded = false;
        item_.pendingPosition.reset();
        QString reason = end->error == MPV_ERROR_UNKNOWN_FORMAT
                             ? tr("It is not a media file that this player can read.")
                             : QString::fromUtf8(Mpv().error_string(end->error));
        Fail(reason);
      } else if (end && end->reason == MPV_END_FILE_REASON_EOF && !item_.playedSomething) {
        item_.current = item_.loaded = false;
        item_.pendingPosition.reset();
        Fail(tr("The file holds nothing that can be played; it may be cut short."));
      } else if (end && end->reason == MPV_END_FILE_REASON_EOF) {
        item_.loaded = false;  // the item stays current, at its end
        item_.ended = true;
        // Played, but ended well before the length its header gives, and not by a seek that
        // landed past the last frame: the rest of the file is missing.
        if (view_ && !item_.seeking && !item_.soughtToEnd &&
            item_.duration - item_.timePos > EndMargin(item_.duration)) {
          view_->ShowMessage(tr("The file ends after %1 of its %2 seconds; it may be cut short.")
                                 .arg(std::floor(item_.timePos))
                                 .arg(std::round(item_.duration)));
        }
      }
      UpdateTransport();
      emit stateChanged();
      break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
      auto* property = static_cast<mpv_event_property*>(event->data);
      std::uint64_t id = event->reply_userdata;
      if (id == kPicture) {
        bool shown = property->format != MPV_FORMAT_NONE;
        if (shown != engine_->PictureShown()) {
          engine_->SetPictureShown(shown);
          emit stateChanged();
        }
      }
      // What the getters answer.
      if (id == kTitle) {
        item_.title = property->format == MPV_FORMAT_STRING
                          ? QString::fromUtf8(*static_cast<char**>(property->data))
                          : QString();
      } else if (id == kDuration && property->format == MPV_FORMAT_DOUBLE) {
        item_.duration = *static_cast<double*>(property->data);  // kept past the end
      } else if (id == kVolume && property->format == MPV_FORMAT_DOUBLE) {
        volume_ = static_cast<int>(std::lround(*static_cast<double*>(property->data)));
      } else if (id == kMute && property->format == MPV_FORMAT_FLAG) {
        muted_ = *static_cast<int*>(property->data) != 0;
      } else if (id == kPause && property->format == MPV_FORMAT_FLAG) {
        paused_ = *static_cast<int*>(property->data) != 0;
      }
      if (id == kPause || id == kVolume || id == kDuration || id == kTitle) emit stateChanged();
      if (!view_) break;
      if (id == kTimePos &&
          (property->format == MPV_FORMAT_DOUBLE || property->format == MPV_FORMAT_INT64)) {
        // Until a seek lands, the clock still tells where the file was before it.
        if (item_.seekTarget) break;
        item_.timePos = property->format == MPV_FORMAT_DOUBLE
                            ? *static_cast<double*>(property->data)
                            : static_cast<double>(*static_cast<std::int64_t*>(property->data));
        // A file cut short opens and ends without its clock ever moving.
        if (item_.timePos > 0.05 && !item_.playedSomething) {
          item_.playedSomething = true;
          ObserveClock(false);
          // The file plays: what choosing and opening it ran through is not needed again.
          kbx::host::ReturnFreedMemory();
        }
        view_->SetTimes(item_.timePos, item_.duration);
      } else if (property->format == MPV_FORMAT_DOUBLE) {
        if (id == kVolume) view_->SetVolume(volume_);
        view_->SetTimes(item_.timePos, item_.duration);
      } else if (property->format == MPV_FORMAT_FLAG) {
        bool flag = *static_cast<int*>(property->data) != 0;
        if (id == kPause) UpdateTransport();
        if (id == kMute) view_->SetMuted(flag);
      }
      break;
    }
    default:
      break;
  }
}
