// SPDX-License-Identifier: GPL-3.0-or-later
// Stand-ins for the desktop's idle services on a session bus: org.freedesktop.ScreenSaver,
// org.freedesktop.PowerManagement.Inhibit and org.gnome.SessionManager, each answering Inhibit
// and its release, and writing every call as one line:
//   asked SERVICE                                 an Inhibit arrived (written before its answer)
//   inhibit COOKIE APPLICATION|REASON via SERVICE  (the session manager's adds " window XID
//                                                  flags FLAGS" to the reason)
//   refused SERVICE                               an Inhibit answered with an error
//   uninhibit COOKIE via SERVICE                  (a cookie never given: "uninhibit-unknown ...")
// Used by the stand-in program (screensaver_standin.cpp) and by tests in the same process; the
// services answer in the thread that runs the connection's owner's event loop.
#pragma once
#include <QDBusConnection>
#include <QFile>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// What the services share: the cookies given, the lines written, and how the first Inhibit of
// all is answered.
class IdleCallLog {
 public:
  IdleCallLog() = default;
  // Also appends every line to the file at `path`.
  explicit IdleCallLog(const QString& path);

  void Write(const QString& line);
  const QStringList& Lines() const { return lines_; }
  // The lines that start with `prefix`.
  QStringList LinesStarting(const QString& prefix) const;

  bool failFirst = false;  // the first Inhibit is answered with an error (a service not up yet)
  int slowFirstMs = 0;     // the first Inhibit is answered this much later
  bool first = true;
  uint last = 0;
  QSet<uint> held;

 private:
  std::unique_ptr<QFile> file_;
  QStringList lines_;
};

// The services' short names, as the stand-in's --own option takes them.
inline const QStringList kIdleServiceNames{
    QStringLiteral("screensaver"), QStringLiteral("powermanagement"), QStringLiteral("gnome")};

// Exports the service named `name` (of kIdleServiceNames) on `bus` and owns its bus name; null
// when the name is unknown or the bus refuses. Giving up the object gives up the name.
std::unique_ptr<QObject> OfferIdleService(QDBusConnection bus, const QString& name,
                                          IdleCallLog& log);
