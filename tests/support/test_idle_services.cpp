// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_idle_services.h"

#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QTimer>
#include <utility>

// Answers the desktop's idle calls over D-Bus and records them in a log that the services share.
// OfferIdleService picks the class for a short name and has it export its object and claim its bus
// name. The Inhibit slots fold their arguments into one text for Take, and the release slots pass
// the cookie to Give. Cookie numbers, the held set and the first-call flag live in the log, so
// they run across all services given the same one, and the log must outlive those services.
IdleCallLog::IdleCallLog(const QString& path) : file_(std::make_unique<QFile>(path)) {
  // Unbuffered, so another process can read a line as soon as it is written; Append keeps what the
  // file already held.
  file_->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

void IdleCallLog::Write(const QString& line) {
  lines_.append(line);
  if (file_) file_->write((line + u'\n').toUtf8());
}

QStringList IdleCallLog::LinesStarting(const QString& prefix) const {
  QStringList found;
  for (const QString& line : lines_) {
    if (line.startsWith(prefix)) found.append(line);
  }
  return found;
}

// One service: Inhibit and its release, answered as the log's options say. A QObject of its
// own, so that the bus finds the call's context in it.
class IdleService : public QObject, protected QDBusContext {
  Q_OBJECT

 public:
  IdleService(IdleCallLog& log, QDBusConnection bus, QString name, QString path)
      : log_(log), bus_(std::move(bus)), name_(std::move(name)), path_(std::move(path)) {}
  ~IdleService() override {
    // A service whose Own failed holds neither name nor path, so there is nothing to give back.
    if (!owned_) return;
    bus_.unregisterService(name_);
    bus_.unregisterObject(path_);
  }

  bool Own() {
    // The object is exported before the name is claimed, so a client that sees the name appear
    // finds the object behind it. If the name is refused, the export is undone here, because the
    // destructor skips it.
    if (!bus_.registerObject(path_, this, QDBusConnection::ExportAllSlots)) return false;
    owned_ = bus_.registerService(name_);
    if (!owned_) bus_.unregisterObject(path_);
    return owned_;
  }

 protected:
  // Answers an Inhibit of `what` (the arguments as the log shows them): a cookie, or the first
  // call's error; the first call's answer comes late when the log says so.
  uint Take(const QString& what) {
    log_.Write(QStringLiteral("asked %1").arg(name_));
    // Cleared by the first Inhibit on any service of this log, even when no option asks for
    // special treatment.
    const bool first = std::exchange(log_.first, false);
    QString line;
    QDBusMessage answer;
    uint cookie = 0;
    if (first && log_.failFirst) {
      line = QStringLiteral("refused %1").arg(name_);
      answer = message().createErrorReply(QDBusError::ServiceUnknown, QStringLiteral("not up yet"));
    } else {
      // A refused call uses up no number: after a refused first Inhibit, the second one gets
      // cookie 1.
      cookie = ++log_.last;
      log_.held.insert(cookie);
      line = QStringLiteral("inhibit %1 %2 via %3").arg(cookie).arg(what, name_);
      answer = message().createReply(cookie);
    }
    // Stops Qt from replying with the slot's return value; the reply goes out through send,
    // whether at once or late.
    setDelayedReply(true);
    // The call's context is gone once the slot returns, so a late answer needs its own copies of
    // the connection and the reply.
    const QDBusConnection bus = connection();
    IdleCallLog* log = &log_;
    auto send = [log, answer, bus, line] {
      log->Write(line);
      bus.send(answer);
    };
    if (first && log_.slowFirstMs > 0) {
      // With `this` as context, the timer is dropped if the service is destroyed first. Later
      // calls don't wait, so cookie 2 can be logged before cookie 1.
      QTimer::singleShot(log_.slowFirstMs, this, send);
    } else {
      send();
    }
    return cookie;
  }
  void Give(uint cookie) {
    // remove() succeeds once per cookie, so releasing cookie 1 twice logs "uninhibit 1", then
    // "uninhibit-unknown 1".
    const char* kind = log_.held.remove(cookie) ? "uninhibit" : "uninhibit-unknown";
    log_.Write(QStringLiteral("%1 %2 via %3").arg(QLatin1String(kind)).arg(cookie).arg(name_));
  }

 private:
  IdleCallLog& log_;
  QDBusConnection bus_;
  QString name_;
  QString path_;
  bool owned_ = false;
};

namespace {

class ScreenSaver : public IdleService {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

 public:
  ScreenSaver(IdleCallLog& log, QDBusConnection bus)
      : IdleService(log, std::move(bus), QStringLiteral("org.freedesktop.ScreenSaver"),
                    QStringLiteral("/org/freedesktop/ScreenSaver")) {}

 public slots:
  uint Inhibit(const QString& application, const QString& reason) {
    return Take(application + u'|' + reason);
  }
  void UnInhibit(uint cookie) { Give(cookie); }
};

class PowerManagement : public IdleService {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.PowerManagement.Inhibit")

 public:
  PowerManagement(IdleCallLog& log, QDBusConnection bus)
      : IdleService(log, std::move(bus), QStringLiteral("org.freedesktop.PowerManagement.Inhibit"),
                    QStringLiteral("/org/freedesktop/PowerManagement/Inhibit")) {}

 public slots:
  uint Inhibit(const QString& application, const QString& reason) {
    return Take(application + u'|' + reason);
  }
  void UnInhibit(uint cookie) { Give(cookie); }
};

class SessionManager : public IdleService {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.gnome.SessionManager")

 public:
  SessionManager(IdleCallLog& log, QDBusConnection bus)
      : IdleService(log, std::move(bus), QStringLiteral("org.gnome.SessionManager"),
                    QStringLiteral("/org/gnome/SessionManager")) {}

 public slots:
  uint Inhibit(const QString& application, uint window, const QString& reason, uint flags) {
    return Take(
        QStringLiteral("%1|%2 window %3 flags %4").arg(application, reason).arg(window).arg(flags));
  }
  // D-Bus method names are case-sensitive, and this interface spells it with a small h, unlike the
  // other two.
  void Uninhibit(uint cookie) { Give(cookie); }
};

}  // namespace

std::unique_ptr<QObject> OfferIdleService(QDBusConnection bus, const QString& name,
                                          IdleCallLog& log) {
  std::unique_ptr<IdleService> service;
  if (name == kIdleServiceNames[0]) {
    service = std::make_unique<ScreenSaver>(log, bus);
  } else if (name == kIdleServiceNames[1]) {
    service = std::make_unique<PowerManagement>(log, bus);
  } else if (name == kIdleServiceNames[2]) {
    service = std::make_unique<SessionManager>(log, bus);
  }
  // An unknown name leaves the pointer null, so Own is not called.
  if (!service || !service->Own()) return nullptr;
  return service;
}

#include "test_idle_services.moc"
