// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wmp/MpvPlayer.h"

#include <mpv/client.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/host/heap.h"
#include "platform/host/host.h"
#include "platform/host/logging.h"
#include "platform/vcl/OpenDialogListeners.h"
#include "platform/wmp/EngineKeeper.h"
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
  kTracks,
  kAudioTrack,
  kSubtitleTrack,
  kVideoOutput,
  kPicture,
};

// Numbers the items loaded in the process, so that no two are taken for the same.
quint64 lastItemNumber = 0;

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
  // The user's choice of audio output (any of libmpv's --ao values), e.g. null on a machine
  // without sound.
  if (auto ao = kbx::host::CurrentHost().EnvironmentValue("KESTRELBOX_AO")) {
    Mpv().set_option_string(mpv, "ao", ao->c_str());
  }
}

QString FileProblem(const QString& path) {
  QFileInfo info(path);
  if (!info.exists()) return QObject::tr("The file does not exist.");
  if (info.isDir()) return QObject::tr("This is a folder, not a media file.");
  if (!info.isReadable()) return QObject::tr("The file cannot be read: access is denied.");
  // A pipe, a device or a socket is a stream that libmpv reads as it comes; only a regular file
  // can be empty for good.
  if (std::error_code error;
      std::filesystem::is_regular_file(path.toStdString(), error) && info.size() == 0) {
    return QObject::tr("The file is empty.");
  }
  return {};
}

// libmpv's own messages, as far as the player's log category is turned on, and its warnings,
// which tell how its video output draws: libmpv formats only those it is asked for.
const char* LogLevelWanted() {
  if (lcPlayer().isDebugEnabled()) return "v";
  if (lcPlayer().isInfoEnabled()) return "info";
  return "warn";
}

// A message of libmpv's into the player's log at its level, formatted only when that level is on.
void ForwardLogMessage(const mpv_event_log_message& message) {
  const QtMsgType type = message.log_level <= MPV_LOG_LEVEL_WARN   ? QtWarningMsg
                         : message.log_level <= MPV_LOG_LEVEL_INFO ? QtInfoMsg
                                                                   : QtDebugMsg;
  if (!lcPlayer().isEnabled(type)) return;
  const QString text =
      QStringLiteral("mpv[%1] %2")
          .arg(QString::fromUtf8(message.prefix), QString::fromUtf8(message.text).trimmed());
  if (type == QtWarningMsg) {
    qCWarning(lcPlayer).noquote() << text;
  } else if (type == QtInfoMsg) {
    qCInfo(lcPlayer).noquote() << text;
  } else {
    qCDebug(lcPlayer).noquote() << text;
  }
}

// A property's value as libmpv gives it, read as the type it comes in.
struct PropertyValue {
  const mpv_event_property& property;

  std::optional<double> Number() const {
    if (property.format == MPV_FORMAT_DOUBLE) return *static_cast<double*>(property.data);
    if (property.format == MPV_FORMAT_INT64) {
      return static_cast<double>(*static_cast<std::int64_t*>(property.data));
    }
    return std::nullopt;
  }
  std::optional<bool> Flag() const {
    if (property.format != MPV_FORMAT_FLAG) return std::nullopt;
    return *static_cast<int*>(property.data) != 0;
  }
  std::optional<std::string> Text() const {
    if (property.format != MPV_FORMAT_STRING) return std::nullopt;
    return std::string(*static_cast<char**>(property.data));
  }
};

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
  view_->onPlayPause = [this] { SetPaused(machine_.WillPlay()); };
  view_->onStop = [this] { Stop(); };
  view_->onSeek = [this](double seconds) { SetPosition(seconds); };
  view_->position = [this] { return Position(); };
  view_->onMute = [this] { SetMuted(!Muted()); };
  view_->onVolume = [this](int volume) { SetVolume(volume); };
  view_->tracks = [this] { return Tracks(); };
  view_->onTrack = [this](MediaTrack::Kind kind, std::int64_t id) { ChooseTrack(kind, id); };

  // The engine of the player closed last is taken over when there is one; else one is started
  // when a file is first given.
  EngineKeeper::Parked adopted = EngineKeeper::Instance().Adopt();
  engine_ = std::move(adopted.engine);
  held_ = std::move(adopted.file);
  if (engine_) StartEngine();
  view_->SetVolume(Volume());
  UpdateTransport();
  // libmpv loads while the user chooses the first file, rather than after, and the newest
  // player then starts its engine.
  static const bool listening = (AddOpenDialogListener(&MpvPlayer::WarmUpWhileChoosing), true);
  (void)listening;
  Newest() = this;
}

QPointer<MpvPlayer>& MpvPlayer::Newest() {
  static QPointer<MpvPlayer> newest;
  return newest;
}

void MpvPlayer::WarmUpWhileChoosing() {
  PreloadMpv();
  // Once libmpv has loaded on its own thread, the player the dialog will give its file to starts
  // its engine and video output while the user still chooses: the first file then opens as fast
  // as a later one. Without libmpv nothing happens until a file is given, which then says why.
  auto* poll = new QTimer(QCoreApplication::instance());
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, poll, [poll] {
    if (!MpvLoadFinished()) return;
    poll->deleteLater();
    if (MpvPlayer* player = Newest(); player && LoadedMpv()) player->EnsureEngine();
  });
  poll->start();
}

MpvPlayer::~MpvPlayer() {
  Close();
}

bool MpvPlayer::EnsureEngine() {
  if (mpv_) return true;
  if (closed_) return false;
  if (error_.isEmpty()) {
    std::string reason;
    if (!LoadedMpv(&reason)) {
      error_ = tr("The media player cannot start: libmpv is not installed.");
    } else if (!(engine_ = MpvEngine::Create(&SetSafeDefaults, &reason))) {
      error_ = tr("The media player could not be started.");
    }
    if (!error_.isEmpty() && !reason.empty()) error_ += "\n" + QString::fromStdString(reason);
  }
  if (!error_.isEmpty()) {
    qCInfo(lcPlayer).noquote() << "no player:" << error_;
    if (view_) view_->ShowMessage(error_);
    return false;
  }
  // What was set before the engine existed.
  const int volume = volume_;
  const bool muted = muted_;
  StartEngine();
  if (volume != volume_) SetVolume(volume);
  if (muted != muted_) SetMuted(muted);
  SetStretchToFit(stretch_);
  ShowEngine();
  return true;
}

void MpvPlayer::StartEngine() {
  mpv_ = engine_->Handle();
  clockFine_.reset();
  ObserveClock(true);
  Mpv().observe_property(mpv_, kDuration, "duration", MPV_FORMAT_DOUBLE);
  Mpv().observe_property(mpv_, kPause, "pause", MPV_FORMAT_FLAG);
  Mpv().observe_property(mpv_, kVolume, "volume", MPV_FORMAT_DOUBLE);
  Mpv().observe_property(mpv_, kMute, "mute", MPV_FORMAT_FLAG);
  Mpv().observe_property(mpv_, kTitle, "media-title", MPV_FORMAT_STRING);
  Mpv().observe_property(mpv_, kTracks, "track-list", MPV_FORMAT_NODE);
  Mpv().observe_property(mpv_, kAudioTrack, "aid", MPV_FORMAT_STRING);
  Mpv().observe_property(mpv_, kSubtitleTrack, "sid", MPV_FORMAT_STRING);
  Mpv().observe_property(mpv_, kVideoOutput, "current-vo", MPV_FORMAT_STRING);
  // The video output outlives files (MpvEngine.h); a picture is there while a video track is.
  Mpv().observe_property(mpv_, kPicture, "video-params", MPV_FORMAT_NODE);
  Mpv().request_log_messages(mpv_, LogLevelWanted());
  Mpv().set_wakeup_callback(mpv_, &MpvPlayer::WakeupCallback, this);
  // The getters answer from what libmpv tells from here on.
  double volume = kNewCoreVolume;
  int muted = 0;
  Mpv().get_property(mpv_, "volume", MPV_FORMAT_DOUBLE, &volume);
  Mpv().get_property(mpv_, "mute", MPV_FORMAT_FLAG, &muted);
  volume_ = static_cast<int>(std::lround(volume));
  muted_ = muted != 0;
  if (view_) {
    view_->SetVolume(volume_);
    view_->SetMuted(muted_);
  }
}

void MpvPlayer::Close() {
  if (closed_) return;
  emit closing();
  closed_ = true;
  if (mpv_) {
    Mpv().set_wakeup_callback(mpv_, nullptr, nullptr);
    for (std::uint64_t id = kTimePos; id <= kPicture; ++id) Mpv().unobserve_property(mpv_, id);
    mpv_ = nullptr;
    // The next player may take the engine over, and with it the file open in it: this player's,
    // or the one it was handed and never claimed.
    std::optional<HeldFile> open = std::move(held_);
    if (machine_.IsOpen() && !machine_.Ended()) open = HeldFile{source_, isUrl_};
    EngineKeeper::Instance().Park(std::move(engine_), std::move(open));
  }
  held_.reset();
  delete view_.data();
  machine_.Unload();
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
  if (mpv_ && view_ && view_->parentWidget()) engine_->ShowIn(view_->Surface());
}

void MpvPlayer::Load(const QString& target, bool isUrl) {
  if (closed_) return;
  source_ = target;
  isUrl_ = isUrl;
  number_ = ++lastItemNumber;
  given_.reset();
  if (view_) view_->ClearMessage();
  if (!isUrl) {
    if (QString problem = FileProblem(target); !problem.isEmpty()) {
      held_.reset();
      if (mpv_) Mpv().command_string(mpv_, "stop");
      Fail(problem);
      return;
    }
  }
  if (!EnsureEngine()) {
    machine_.Fail();
    Refresh();
    if (onFailure) onFailure(error_);
    return;
  }
  if (TakeHeldFile()) return;
  machine_.Unload();
  Open();
}

void MpvPlayer::Open() {
  held_.reset();
  ObserveClock(true);
  qCInfo(lcPlayer).noquote() << "opening" << source_;
  given_ = std::chrono::steady_clock::now();
  QByteArray name = source_.toUtf8();
  // The name is one argument of its own: nothing in it is read as a command or an option.
  // A local file needs no read-ahead cache, and without one the player stops sooner.
  // An image stays on screen as a still rather than ending after a second. The tracks are the
  // file's own choice until the user makes one for this file.
  const char* options = isUrl_ ? "image-display-duration=inf,aid=auto,sid=auto"
                               : "cache=no,image-display-duration=inf,aid=auto,sid=auto";
  const char* command[] = {"loadfile", name.constData(), "replace", options, nullptr};
  if (int rc = Mpv().command(mpv_, command); rc < 0) {
    Fail(QString::fromUtf8(Mpv().error_string(rc)));
    return;
  }
  // "replace" leaves the new entry alone in the playlist.
  const std::int64_t entry = PlaylistEntryId(0);
  if (machine_.Ended()) {
    machine_.Reopen(entry);  // from where it was put after its end
  } else {
    machine_.Load(entry);
  }
  Carry(PlayerMachine::Do::Resuming());
  Refresh();
}

bool MpvPlayer::TakeHeldFile() {
  if (!held_ || held_->source != source_ || held_->isUrl != isUrl_) return false;
  // The file plays on where it stopped: no new open, no seek.
  held_.reset();
  qCInfo(lcPlayer).noquote() << "plays on, taken over from the closed player:" << source_;
  std::int64_t playing = 0;
  Mpv().get_property(mpv_, "playlist-playing-pos", MPV_FORMAT_INT64, &playing);
  const std::int64_t entry = PlaylistEntryId(playing);
  double position = 0, duration = 0;
  Mpv().get_property(mpv_, "time-pos", MPV_FORMAT_DOUBLE, &position);
  Mpv().get_property(mpv_, "duration", MPV_FORMAT_DOUBLE, &duration);
  machine_.Resume(entry, position, duration, false);
  ObserveClock(false);
  Carry(PlayerMachine::Do::Resuming());
  Refresh();
  return true;
}

std::int64_t MpvPlayer::PlaylistEntryId(std::int64_t index) const {
  std::int64_t id = 0;
  const std::string key = "playlist/" + std::to_string(std::max<std::int64_t>(0, index)) + "/id";
  Mpv().get_property(mpv_, key.c_str(), MPV_FORMAT_INT64, &id);
  return id;
}

void MpvPlayer::Unload() {
  held_.reset();
  given_.reset();
  machine_.Unload();
  if (view_) view_->ClearMessage();
  if (mpv_) Mpv().command_string(mpv_, "stop");
  Refresh();
}

void MpvPlayer::ShowProblem(const QString& text) {
  Unload();
  Fail(text);
}

void MpvPlayer::Fail(const QString& reason) {
  qCInfo(lcPlayer).noquote() << "cannot play" << source_ << "-" << reason;
  machine_.Fail();
  given_.reset();
  if (view_) view_->ShowMessage(tr("Cannot play this media.") + "\n" + reason);
  Refresh();
  if (onFailure) onFailure(reason);
}

void MpvPlayer::Carry(const PlayerMachine::Do& what) {
  if (!mpv_) return;
  if (what.open) {
    Open();  // at the position the machine keeps for it
    return;
  }
  if (what.pause || what.resume) {
    int value = what.pause ? 1 : 0;
    Mpv().set_property(mpv_, "pause", MPV_FORMAT_FLAG, &value);
  }
  if (what.seek) {
    QByteArray target = QByteArray::number(*what.seek, 'f', 3);
    const char* command[] = {"seek", target.constData(), "absolute+exact", nullptr};
    // Asynchronous: the core may be busy decoding, and the GUI thread does not wait for it. The
    // reply names the item, so that a seek that failed lets the clock of that item speak again.
    if (Mpv().command_async(mpv_, number_, command) < 0) machine_.SeekFailed();
  }
}

std::optional<double> MpvPlayer::LivePosition() const {
  double position = 0;
  if (mpv_ && machine_.ClockCounts() &&
      Mpv().get_property(mpv_, "time-pos", MPV_FORMAT_DOUBLE, &position) >= 0) {
    return position;
  }
  return std::nullopt;
}

double MpvPlayer::Position() const {
  return machine_.Position(LivePosition());
}

void MpvPlayer::SetPosition(double seconds) {
  if (!mpv_) return;
  Carry(machine_.Seek(seconds, LivePosition()));
  ShowTimes();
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

void MpvPlayer::SetPaused(bool paused) {
  if (!mpv_) return;
  Carry(paused ? machine_.Pause() : machine_.Play());
  Refresh();
}

void MpvPlayer::Stop() {
  if (!mpv_) return;
  Carry(machine_.Stop());
  Refresh();
}

std::vector<MediaTrack> MpvPlayer::Tracks() const {
  return machine_.IsOpen() && !machine_.Ended() ? tracks_ : std::vector<MediaTrack>{};
}

void MpvPlayer::ChooseTrack(MediaTrack::Kind kind, std::int64_t id) {
  if (!mpv_ || kind == MediaTrack::Kind::kVideo) return;
  const std::string value = id > 0 ? std::to_string(id) : "no";
  qCInfo(lcPlayer).noquote() << (kind == MediaTrack::Kind::kAudio ? "audio" : "subtitles")
                             << "chosen:" << value.c_str();
  Mpv().set_property_string(mpv_, kind == MediaTrack::Kind::kAudio ? "aid" : "sid", value.c_str());
}

QString MpvPlayer::MediaTitle() const {
  if (!HasMedia()) return {};
  if (IsLoaded() && !machine_.Title().empty()) return QString::fromStdString(machine_.Title());
  return isUrl_ ? source_ : QFileInfo(source_).fileName();
}

void MpvPlayer::ObserveClock(bool fine) {
  // Once the file's clock has moved, whole seconds are all the bar shows: libmpv then tells this
  // player of the clock once a second instead of at every frame. Position() reads it exactly.
  if (fine == clockFine_) return;
  clockFine_ = fine;
  Mpv().unobserve_property(mpv_, kTimePos);
  Mpv().observe_property(mpv_, kTimePos, "time-pos", fine ? MPV_FORMAT_DOUBLE : MPV_FORMAT_INT64);
}

void MpvPlayer::ShowTimes() {
  if (view_) view_->SetTimes(machine_.ShownPosition(), machine_.Duration());
}

void MpvPlayer::UpdateTransport() {
  if (!view_) return;
  // The button offers what a press would do: pause while playing, play otherwise.
  view_->SetPaused(!machine_.WillPlay());
  view_->SetAvailable(machine_.HasMedia(), machine_.IsOpen());
}

void MpvPlayer::Refresh() {
  ShowTimes();
  UpdateTransport();
  Changed();
}

void MpvPlayer::Changed() {
  // A listener hears the picture named after what plays.
  if (view_) view_->SetPictureName(MediaTitle());
  emit stateChanged();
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
    HandleEvent(*event);
  }
}

void MpvPlayer::HandleEvent(const mpv_event& event) {
  if (engine_->ContinueHook(event)) return;
  switch (event.event_id) {
    case MPV_EVENT_START_FILE:
      OnStartFile(static_cast<mpv_event_start_file*>(event.data)->playlist_entry_id);
      break;
    case MPV_EVENT_FILE_LOADED:
      OnFileLoaded();
      break;
    case MPV_EVENT_SEEK:
      machine_.SeekStarted();
      break;
    case MPV_EVENT_PLAYBACK_RESTART:
      OnPlaybackRestart();
      break;
    case MPV_EVENT_END_FILE:
      OnEndFile(event);
      break;
    case MPV_EVENT_COMMAND_REPLY:
      OnCommandReply(event);
      break;
    case MPV_EVENT_PROPERTY_CHANGE:
      OnProperty(event.reply_userdata, *static_cast<mpv_event_property*>(event.data));
      break;
    case MPV_EVENT_LOG_MESSAGE: {
      const auto& message = *static_cast<mpv_event_log_message*>(event.data);
      engine_->NoteMessage(message.prefix, message.text);
      ForwardLogMessage(message);
      break;
    }
    default:
      break;
  }
}

void MpvPlayer::OnStartFile(std::int64_t entry) {
  if (!machine_.FileStarted(entry)) return;
  // The next entry of a playlist: the bar and the desktop follow it.
  ObserveClock(true);
  Refresh();
}

void MpvPlayer::OnFileLoaded() {
  if (machine_.State() != PlayState::kOpening) return;
  double duration = 0;
  // Read now: a file cut short may end before the duration's change is announced.
  Mpv().get_property(mpv_, "duration", MPV_FORMAT_DOUBLE, &duration);
  const PlayerMachine::Do start = machine_.FileLoaded(duration);
  if (machine_.State() == PlayState::kOpening) return;  // another item's
  qCInfo(lcPlayer).noquote() << "opened" << source_;
  Carry(start);
  Refresh();
}

void MpvPlayer::OnPlaybackRestart() {
  const PlayerMachine::Frame frame = machine_.FirstFrameShown();
  if (frame.first && given_) {
    const std::chrono::duration<double, std::milli> took =
        std::chrono::steady_clock::now() - *std::exchange(given_, std::nullopt);
    qCInfo(lcPlayer, "first frame %.1f ms after the file was given", took.count());
  }
  ShowTimes();
  if (frame.landed) emit seeked();
  if (onPlaybackRestart) onPlaybackRestart();
}

void MpvPlayer::OnEndFile(const mpv_event& event) {
  const auto& end = *static_cast<mpv_event_end_file*>(event.data);
  EndReason reason = end.reason == MPV_END_FILE_REASON_EOF        ? EndReason::kEof
                     : end.reason == MPV_END_FILE_REASON_ERROR    ? EndReason::kError
                     : end.reason == MPV_END_FILE_REASON_STOP     ? EndReason::kStop
                     : end.reason == MPV_END_FILE_REASON_REDIRECT ? EndReason::kRedirect
                                                                  : EndReason::kOther;
  // The playlist's entries are numbered in the order they play.
  std::int64_t count = 0;
  Mpv().get_property(mpv_, "playlist-count", MPV_FORMAT_INT64, &count);
  const std::int64_t last = PlaylistEntryId(count - 1);
  const double endedAt = machine_.Clock();
  switch (machine_.FileEnded(end.playlist_entry_id, reason, last)) {
    case PlayerMachine::Ending::kNone:
      return;
    case PlayerMachine::Ending::kError:
      Fail(end.error == MPV_ERROR_UNKNOWN_FORMAT
               ? tr("It is not a media file that this player can read.")
               : QString::fromUtf8(Mpv().error_string(end.error)));
      return;
    case PlayerMachine::Ending::kEmpty:
      Fail(tr("The file holds nothing that can be played; it may be cut short."));
      return;
    case PlayerMachine::Ending::kCutShort:
      if (view_) {
        view_->ShowMessage(tr("The file ends after %1 of its %2 seconds; it may be cut short.")
                               .arg(std::floor(endedAt))
                               .arg(std::round(machine_.Duration())));
      }
      break;
    case PlayerMachine::Ending::kEnded:
    case PlayerMachine::Ending::kNextEntry:
      break;
  }
  Refresh();
}

void MpvPlayer::OnCommandReply(const mpv_event& event) {
  if (event.error >= 0 || event.reply_userdata != number_) return;
  machine_.SeekFailed();
  ShowTimes();
}

void MpvPlayer::OnProperty(std::uint64_t id, const mpv_event_property& property) {
  const PropertyValue value{property};
  switch (id) {
    case kTimePos:
      if (auto seconds = value.Number()) OnClock(*seconds);
      return;
    case kDuration:
      if (auto seconds = value.Number()) machine_.DurationChanged(*seconds);
      ShowTimes();
      break;
    case kPause:
      if (auto paused = value.Flag()) machine_.PauseChanged(*paused);
      UpdateTransport();
      break;
    case kVolume:
      if (auto volume = value.Number()) OnVolume(static_cast<int>(std::lround(*volume)));
      break;
    case kMute:
      if (auto muted = value.Flag()) OnMute(*muted);
      break;
    case kTitle:
      machine_.TitleChanged(value.Text().value_or(""));
      break;
    case kPicture:
      OnPicture(property.format != MPV_FORMAT_NONE);
      return;
    case kVideoOutput:
      if (auto name = value.Text()) engine_->NoteVideoOutput(name->c_str());
      return;
    case kTracks:
      tracks_ = property.format == MPV_FORMAT_NODE
                    ? ParseTrackList(*static_cast<mpv_node*>(property.data))
                    : std::vector<MediaTrack>{};
      return;
    case kAudioTrack:
    case kSubtitleTrack:
      // What plays, as libmpv tells it: after a choice, and after a hand-over.
      if (auto track = value.Text()) {
        qCInfo(lcPlayer, "%s track: %s", id == kAudioTrack ? "audio" : "subtitle", track->c_str());
      }
      return;
    default:
      return;
  }
  Changed();
}

void MpvPlayer::OnVolume(int volume) {
  volume_ = volume;
  if (view_) view_->SetVolume(volume_);
}

void MpvPlayer::OnMute(bool muted) {
  muted_ = muted;
  if (view_) view_->SetMuted(muted_);
}

void MpvPlayer::OnClock(double seconds) {
  if (machine_.ClockMoved(seconds)) {
    ObserveClock(false);
    // The file plays: what choosing and opening it ran through is not needed again.
    kbx::host::ReturnFreedMemoryAside();
  }
  ShowTimes();
}

void MpvPlayer::OnPicture(bool shown) {
  if (shown == engine_->PictureShown()) return;
  engine_->SetPictureShown(shown);
  Changed();
}
