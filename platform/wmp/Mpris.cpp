// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wmp/Mpris.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "platform/host/host.h"
#include "platform/host/session_bus.h"
#include "platform/vcl/Forms.h"
#include "platform/winbase/codepage.h"
#include "platform/wmp/MprisAdaptors.h"
#include "platform/wmp/MpvPlayer.h"
#include "platform/wmp/ScreenSaverInhibitor.h"

namespace {

const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kConnectionName = QStringLiteral("mpris");

// The application's name as one element of a bus name and of an object path: lower case,
// [a-z0-9_], not starting with a digit.
QString BusElement(const QString& name) {
  QString element;
  for (QChar c : name.toLower()) {
    element += (c.isDigit() || (c >= u'a' && c <= u'z')) ? c : u'_';
  }
  if (element.isEmpty() || element.front().isDigit()) element.prepend(u'_');
  return element;
}

QPointer<MprisService>& TheService() {
  static QPointer<MprisService> service;
  return service;
}

// The player attached last: the one a bus that answers late sees first.
QPointer<MpvPlayer>& LatestPlayer() {
  static QPointer<MpvPlayer> player;
  return player;
}

}  // namespace

void MprisAttach(MpvPlayer* player) {
  LatestPlayer() = player;
  if (MprisService* service = MprisService::Instance()) service->Attach(player);
}

MprisService* MprisService::Existing() {
  return TheService().data();
}

MprisService* MprisService::Instance() {
  static bool tried = false;
  QPointer<MprisService>& service = TheService();
  if (service || tried || !QCoreApplication::instance()) return service.data();
  tried = true;  // a missing bus is not looked for again at every rebuild
  // The desktop's session bus only: with none announced, libdbus would autolaunch a bus of its
  // own through X11, which no media widget listens to.
  if (const std::optional<std::string> address = kbx::host::CurrentHost().SessionBusAddress()) {
    return Connect(*address);
  }
  if (std::optional<kbx::host::LateSessionBus> late = kbx::host::TakeLateSessionBus()) {
    AwaitLate(*late);
  }
  return nullptr;
}

MprisService* MprisService::Connect(const std::string& address) {
  QDBusConnection bus =
      QDBusConnection::connectToBus(QString::fromStdString(address), kConnectionName);
  if (!bus.isConnected()) {
    QDBusConnection::disconnectFromBus(kConnectionName);
    return nullptr;
  }
  auto* created = new MprisService(bus, BusElement(QCoreApplication::applicationName()),
                                   QCoreApplication::instance());
  if (!created->Register()) {
    delete created;
    QDBusConnection::disconnectFromBus(kConnectionName);
    return nullptr;
  }
  TheService() = created;
  return created;
}

void MprisService::AwaitLate(const kbx::host::LateSessionBus& late) {
  auto* answer =
      new QSocketNotifier(late.socket, QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(answer, &QSocketNotifier::activated, answer, [answer, late] {
    answer->setEnabled(false);
    answer->deleteLater();
    close(late.socket);
    MprisService* service = Connect(late.address);
    if (service && LatestPlayer()) service->Attach(LatestPlayer());
  });
}

MprisService::MprisService(const QDBusConnection& bus, const QString& app, QObject* parent)
    : QObject(parent),
      bus_(bus),
      app_(app),
      busName_(QStringLiteral("org.mpris.MediaPlayer2.%1.instance%2")
                   .arg(app)
                   .arg(QCoreApplication::applicationPid())) {
  new MprisRootAdaptor(this);
  playerAdaptor_ = new MprisPlayerAdaptor(this);
  publish_.setSingleShot(true);
  publish_.setInterval(0);
  connect(&publish_, &QTimer::timeout, this, &MprisService::Publish);
  published_ = Take();
  inhibitor_ = new ScreenSaverInhibitor(bus_, QCoreApplication::applicationName(), this);
  connect(qApp, &QCoreApplication::aboutToQuit, inhibitor_, &ScreenSaverInhibitor::ReleaseNow);
}

bool MprisService::Register() {
  // The object first, so that it answers as soon as the name appears.
  if (!bus_.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors)) return false;
  if (bus_.registerService(busName_)) return true;
  bus_.unregisterObject(kObjectPath);
  return false;
}

void MprisService::Attach(MpvPlayer* player) {
  if (player_ == player) return;
  if (player_) disconnect(player_, nullptr, this, nullptr);
  player_ = player;
  connect(player, &MpvPlayer::stateChanged, this, &MprisService::Changed);
  connect(player, &MpvPlayer::seeked, this, &MprisService::AnnounceSeek);
  connect(player, &MpvPlayer::closing, this, [this, player] { Detach(player); });
  Changed();
}

void MprisService::Detach(MpvPlayer* player) {
  // A newer player may have attached already: the one leaving must not take it off the bus.
  if (!player || player_ != player) return;
  disconnect(player, nullptr, this, nullptr);
  player_ = nullptr;
  Changed();
}

MpvPlayer* MprisService::Player() const {
  return player_ && player_->IsOpen() ? player_.data() : nullptr;
}

QString MprisService::Identity() const {
  // The application's title, as the taskbar shows it; the class library's object is below us.
  const QString identity = QString::fromStdU16String(AnsiToWide(Application->Title()));
  return identity.isEmpty() ? QCoreApplication::applicationName() : identity;
}

MprisService::Snapshot MprisService::Take() const {
  Snapshot now;
  MpvPlayer* player = Player();
  // Between two players (a rebuild) the volume stays the last one known.
  now.volume = player ? player->Volume() : published_.volume;
  if (!player) return now;
  if (!player->HasMedia()) return now;
  now.status = player->Stopped()  ? QStringLiteral("Stopped")
               : player->Paused() ? QStringLiteral("Paused")
                                  : QStringLiteral("Playing");
  now.trackId = QStringLiteral("/%1/track/%2").arg(app_).arg(player->ItemNumber());
  now.url = player->SourceIsUrl()
                ? player->Source()
                : QUrl::fromLocalFile(player->Source()).toString(QUrl::FullyEncoded);
  now.title = player->MediaTitle();
  now.length = std::llround(player->Duration() * 1e6);
  // An item played to its end plays again from its start, or from where it was put.
  now.canPlay = true;
  now.canSeek = player->IsLoaded();
  now.picture = player->HasPicture();
  return now;
}

QVariantMap MprisService::MetadataOf(const Snapshot& snapshot) const {
  if (snapshot.trackId.isEmpty()) return {};
  QVariantMap metadata{
      {QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(snapshot.trackId))},
      {QStringLiteral("xesam:url"), snapshot.url},
      {QStringLiteral("xesam:title"), snapshot.title},
  };
  if (snapshot.length > 0) metadata.insert(QStringLiteral("mpris:length"), snapshot.length);
  return metadata;
}

QVariantMap MprisService::Metadata() const {
  return MetadataOf(Take());
}

qint64 MprisService::Position() const {
  MpvPlayer* player = Player();
  return player ? std::llround(player->Position() * 1e6) : 0;
}

void MprisService::SetVolume(double volume) {
  MpvPlayer* player = Player();
  if (!player || !std::isfinite(volume)) return;
  // Above 1.0 is the player's full volume: it does not amplify.
  player->SetVolume(static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * 100)));
}

void MprisService::Play() {
  if (MpvPlayer* player = Player(); player && CanPlay()) player->SetPaused(false);
}

void MprisService::Pause() {
  if (MpvPlayer* player = Player(); player && CanPlay()) player->SetPaused(true);
}

void MprisService::PlayPause() {
  if (PlaybackStatus() == QLatin1String("Playing"))
    Pause();
  else
    Play();
}

void MprisService::Stop() {
  if (MpvPlayer* player = Player(); player && player->HasMedia()) player->Stop();
}

void MprisService::Seek(qint64 offset) {
  MpvPlayer* player = Player();
  if (!player || !player->IsLoaded()) return;
  // Before the start is the start; past the end the player clamps to the end, and the item ends.
  double target = player->Position() + static_cast<double>(offset) / 1e6;
  player->SetPosition(std::max(0.0, target));
}

void MprisService::SetPosition(const QString& trackId, qint64 position) {
  MpvPlayer* player = Player();
  if (!player || !player->IsLoaded()) return;
  Snapshot now = Take();
  // A call meant for an earlier item, or outside this one, is ignored.
  if (trackId != now.trackId || position < 0 || (now.length > 0 && position > now.length)) return;
  player->SetPosition(static_cast<double>(position) / 1e6);
}

void MprisService::Changed() {
  if (!publish_.isActive()) publish_.start();
}

void MprisService::Publish() {
  Snapshot now = Take();
  inhibitor_->SetHeld(now.status == QLatin1String("Playing") && now.picture);
  QVariantMap changed;
  if (now.status != published_.status) changed.insert(QStringLiteral("PlaybackStatus"), now.status);
  if (now.volume != published_.volume) changed.insert(QStringLiteral("Volume"), now.volume / 100.0);
  if (now.trackId != published_.trackId || now.url != published_.url ||
      now.title != published_.title || now.length != published_.length) {
    changed.insert(QStringLiteral("Metadata"), MetadataOf(now));
  }
  if (now.canPlay != published_.canPlay) {
    changed.insert(QStringLiteral("CanPlay"), now.canPlay);
    changed.insert(QStringLiteral("CanPause"), now.canPlay);
  }
  if (now.canSeek != published_.canSeek) changed.insert(QStringLiteral("CanSeek"), now.canSeek);
  published_ = now;
  if (changed.isEmpty()) return;
  QDBusMessage signal =
      QDBusMessage::createSignal(kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                 QStringLiteral("PropertiesChanged"));
  signal << kPlayerInterface << changed << QStringList();
  bus_.send(signal);
}

void MprisService::AnnounceSeek() {
  emit playerAdaptor_->Seeked(Position());
}
