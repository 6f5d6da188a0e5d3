// SPDX-License-Identifier: GPL-3.0-or-later
// The player on the desktop bus: the media-player interface MPRIS 2 (`org.mpris.MediaPlayer2` and
// `org.mpris.MediaPlayer2.Player` at /org/mpris/MediaPlayer2), so that media keys, desktop media
// widgets and playerctl see and drive the player.
//
// Lifetime: one service per process, registered as org.mpris.MediaPlayer2.<app>.instance<pid> when
// the first player attaches, and kept until the application object goes (<app> is the application's
// name in lower case). A player attaches when it is created and detaches when it closes, so a
// rebuilt player answers under the same name, and the name never leaves the bus in between. The
// player's owner attaches it; the service hears it only through its signals.
// The name people see (Identity) is the application's title (Application->Title()), read at each
// request; DesktopEntry is <app>.
// The service also keeps the screen on while a picture plays (ScreenSaverInhibitor.h): it knows
// the player's state after a rebuild has settled, so a rebuild keeps the one inhibit it holds.
// No session bus: no service, and nothing is printed about it. A bus that answers only after the
// start (session_bus.h) gets the service when it answers.
// Threading: GUI thread only; calls from the bus arrive through the GUI thread's event loop.
#pragma once
#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <string>

class MpvPlayer;
class MprisPlayerAdaptor;
namespace kbx::host {
struct LateSessionBus;
}
class ScreenSaverInhibitor;

// Makes `player` the one the bus sees and drives, until it closes; registers the service on
// first use.
void MprisAttach(MpvPlayer* player);

class MprisService : public QObject {
  Q_OBJECT

 public:
  // The process's service, registered on first use; null when there is no session bus.
  static MprisService* Instance();
  // The service if it exists; never registers one.
  static MprisService* Existing();

  void Attach(MpvPlayer* player);
  void Detach(MpvPlayer* player);
  const QDBusConnection& Bus() const { return bus_; }

  // What the bus reads and does; the adaptors forward here.
  QString Identity() const;
  const QString& DesktopEntry() const { return app_; }
  QString PlaybackStatus() const { return Take().status; }
  QVariantMap Metadata() const;
  double Volume() const { return Take().volume / 100.0; }
  void SetVolume(double volume);
  qint64 Position() const;
  bool CanPlay() const { return Take().canPlay; }
  bool CanSeek() const { return Take().canSeek; }
  void Play();
  void Pause();
  void PlayPause();
  void Stop();
  void Seek(qint64 offset);
  void SetPosition(const QString& trackId, qint64 position);

 private:
  // What PropertiesChanged announces: the last one sent, and the one now.
  struct Snapshot {
    QString status = QStringLiteral("Stopped");
    int volume = 0;   // the player's 0-100
    QString trackId;  // empty: no current item
    QString url;
    QString title;
    qint64 length = 0;  // µs
    bool canPlay = false;
    bool canSeek = false;
    bool picture = false;  // the item shows a picture
  };

  MprisService(const QDBusConnection& bus, const QString& app, QObject* parent);
  // Registers the process's service on the bus at `address`; null when that fails.
  static MprisService* Connect(const std::string& address);
  // A bus that had not answered at the start: the service comes up when it answers, for the
  // player attached last.
  static void AwaitLate(const kbx::host::LateSessionBus& late);
  bool Register();
  Snapshot Take() const;
  QVariantMap MetadataOf(const Snapshot& snapshot) const;
  MpvPlayer* Player() const;
  void Changed();
  void Publish();
  void AnnounceSeek();

  QDBusConnection bus_;
  QString app_;
  QString busName_;
  MprisPlayerAdaptor* playerAdaptor_ = nullptr;
  QPointer<MpvPlayer> player_;
  QTimer publish_;                             // gathers a burst of changes into one announcement
  ScreenSaverInhibitor* inhibitor_ = nullptr;  // held while a picture plays
  Snapshot published_;
};
