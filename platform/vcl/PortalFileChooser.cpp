// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/PortalFileChooser.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QUrl>
#include <QVariantMap>
#include <QWidget>
#include <chrono>

#include "platform/host/logging.h"

namespace portal_wire {

// The portal's filter: a name and its patterns, a(sa(us)); kind 0 is a glob.
struct Pattern {
  uint kind = 0;
  QString pattern;
};
struct Filter {
  QString name;
  QList<Pattern> patterns;
};

QDBusArgument& operator<<(QDBusArgument& argument, const Pattern& pattern) {
  argument.beginStructure();
  argument << pattern.kind << pattern.pattern;
  argument.endStructure();
  return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, Pattern& pattern) {
  argument.beginStructure();
  argument >> pattern.kind >> pattern.pattern;
  argument.endStructure();
  return argument;
}
QDBusArgument& operator<<(QDBusArgument& argument, const Filter& filter) {
  argument.beginStructure();
  argument << filter.name << filter.patterns;
  argument.endStructure();
  return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, Filter& filter) {
  argument.beginStructure();
  argument >> filter.name >> filter.patterns;
  argument.endStructure();
  return argument;
}

}  // namespace portal_wire

Q_DECLARE_METATYPE(portal_wire::Pattern)
Q_DECLARE_METATYPE(portal_wire::Filter)

namespace {

constexpr char kService[] = "org.freedesktop.portal.Desktop";
constexpr char kPath[] = "/org/freedesktop/portal/desktop";
constexpr char kChooser[] = "org.freedesktop.portal.FileChooser";
constexpr char kRequest[] = "org.freedesktop.portal.Request";

// The portal's answers to a request (org.freedesktop.portal.Request.Response).
constexpr uint kResponseSuccess = 0;
constexpr uint kResponseCancelled = 1;
// A back end that cannot show its chooser says so within milliseconds; no hand closes a chooser
// this soon after asking for it.
constexpr std::chrono::milliseconds kChooserFailsWithin{500};

void RegisterWireTypes() {
  static const bool registered = [] {
    qDBusRegisterMetaType<portal_wire::Pattern>();
    qDBusRegisterMetaType<QList<portal_wire::Pattern>>();
    qDBusRegisterMetaType<portal_wire::Filter>();
    qDBusRegisterMetaType<QList<portal_wire::Filter>>();
    return true;
  }();
  (void)registered;
}

// What a modal dialog does to the windows under it: they take no input, and the window manager's
// close leaves them open. Painting, timers and the bus go on.
class InputBlocker final : public QObject {
 public:
  InputBlocker() { qApp->installEventFilter(this); }
  ~InputBlocker() override { qApp->removeEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::Drop:
        return watched->isWidgetType() || watched->isWindowType();
      case QEvent::Shortcut:  // sent to the shortcut itself
        return true;
      case QEvent::Close:
        if (event->spontaneous() && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
          event->ignore();
          return true;
        }
        return false;
      default:
        return false;
    }
  }
};

// Runs the event loop until the pending call has its reply (or its timeout's error).
QDBusMessage AwaitReply(QEventLoop& loop, const QDBusPendingCall& call) {
  QDBusPendingCallWatcher watcher(call);
  QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
  if (!watcher.isFinished()) loop.exec();
  return watcher.reply();
}

QList<portal_wire::Filter> WireFilters(const PortalFileRequest& request) {
  QList<portal_wire::Filter> filters;
  for (const auto& [name, patterns] : request.filters) {
    portal_wire::Filter filter{name, {}};
    for (const QString& pattern : patterns) filter.patterns.append({0, pattern});
    filters.append(filter);
  }
  return filters;
}

QVariantMap OpenOptions(const PortalFileRequest& request, const QString& token) {
  QVariantMap options{{QStringLiteral("handle_token"), token},
                      {QStringLiteral("modal"), true},
                      {QStringLiteral("multiple"), false}};
  if (!request.filters.empty()) {
    options.insert(QStringLiteral("filters"), QVariant::fromValue(WireFilters(request)));
  }
  if (!request.folder.isEmpty()) {
    QByteArray folder = QFile::encodeName(request.folder);
    folder.append('\0');  // the portal takes a NUL-terminated byte string
    options.insert(QStringLiteral("current_folder"), folder);
  }
  return options;
}

// The portal names the request's object after the caller's unique name and the token, so that
// its answer can be listened for before the request is made.
QString RequestPath(const QDBusConnection& bus, const QString& token) {
  QString sender = bus.baseService().mid(1);
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));
  return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

// `soon`: the answer came within kChooserFailsWithin of the request. The portal answers "ended in
// some other way" both when its back end fails (at once) and when the user closes the chooser
// (later).
PortalChoice FromResponse(uint response, const QVariantMap& results, bool soon) {
  if (response == kResponseCancelled) return {PortalOutcome::kCancelled, {}};
  if (response != kResponseSuccess) {
    if (!soon) return {PortalOutcome::kCancelled, {}};
    qCWarning(lcShell) << "the desktop's file chooser failed: response" << response;
    return {};
  }
  const QStringList uris = results.value(QStringLiteral("uris")).toStringList();
  const QUrl chosen = uris.isEmpty() ? QUrl() : QUrl(uris.first());
  if (!chosen.isLocalFile()) {
    qCWarning(lcShell) << "the desktop's file chooser gave no local file:" << uris;
    return {PortalOutcome::kCancelled, {}};
  }
  return {PortalOutcome::kChosen, chosen.toLocalFile()};
}

}  // namespace

// Hears the request's Response signal.
class PortalResponse final : public QObject {
  Q_OBJECT
 public:
  bool answered = false;
  PortalChoice choice;
  // Until when an answer counts as soon.
  std::chrono::steady_clock::time_point soonUntil = std::chrono::steady_clock::time_point::max();

 public slots:
  void Response(uint response, const QVariantMap& results) {
    answered = true;
    choice = FromResponse(response, results, std::chrono::steady_clock::now() < soonUntil);
    emit Answered();
  }

 signals:
  void Answered();
};

PortalChoice ChooseFileThroughPortal(const PortalFileRequest& request,
                                     std::chrono::milliseconds bound, const QString& connection) {
  QDBusConnection bus =
      connection.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(connection);
  if (!bus.isConnected()) return {};
  RegisterWireTypes();
  const InputBlocker blocker;
  QEventLoop loop;
  const int timeout = static_cast<int>(bound.count());

  // Is a portal there? It may be started for this call; one that does not answer within the
  // bound is taken as none.
  QDBusMessage probe = QDBusMessage::createMethodCall(
      kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  probe << QString::fromLatin1(kChooser) << QStringLiteral("version");
  const QDBusMessage version = AwaitReply(loop, bus.asyncCall(probe, timeout));
  if (version.type() != QDBusMessage::ReplyMessage) return {};

  static int requests = 0;
  const QString token = QStringLiteral("kestrelbox%1").arg(++requests);
  QString requestPath = RequestPath(bus, token);
  PortalResponse response;
  QObject::connect(&response, &PortalResponse::Answered, &loop, &QEventLoop::quit);
  const auto listen = [&](const QString& path, bool on) {
    const QString name = QStringLiteral("Response");
    const char* slot = SLOT(Response(uint, QVariantMap));
    return on ? bus.connect(kService, path, kRequest, name, &response, slot)
              : bus.disconnect(kService, path, kRequest, name, &response, slot);
  };
  listen(requestPath, true);

  const QString parent =
      request.parent ? QStringLiteral("x11:%1").arg(request.parent->winId(), 0, 16) : QString();
  QDBusMessage open =
      QDBusMessage::createMethodCall(kService, kPath, kChooser, QStringLiteral("OpenFile"));
  open << parent << request.title << OpenOptions(request, token);
  response.soonUntil = std::chrono::steady_clock::now() + kChooserFailsWithin;
  const QDBusMessage opened = AwaitReply(loop, bus.asyncCall(open, timeout));
  if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().isEmpty()) {
    qCWarning(lcShell) << "the desktop's file chooser did not open:" << opened.errorMessage();
    listen(requestPath, false);
    return {};
  }
  // A portal older than the token names the request itself.
  const QString named = qdbus_cast<QDBusObjectPath>(opened.arguments().first()).path();
  if (!named.isEmpty() && named != requestPath) {
    listen(requestPath, false);
    requestPath = named;
    listen(requestPath, true);
  }

  // The user takes their time. The loop ends at the answer, or when the program quits (a
  // logout), which closes the chooser.
  if (!response.answered) loop.exec();
  listen(requestPath, false);
  if (!response.answered) {
    bus.asyncCall(
        QDBusMessage::createMethodCall(kService, requestPath, kRequest, QStringLiteral("Close")));
    return {PortalOutcome::kCancelled, {}};
  }
  return response.choice;
}

#include "PortalFileChooser.moc"
