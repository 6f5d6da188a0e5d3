// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the desktop's idle services on the session bus (test_idle_services.h), writing
// every call to the file named by its last argument, after a first line "ready".
// Options:
//   --own=NAME[,NAME...]  the services it owns, of screensaver (org.freedesktop.ScreenSaver),
//                         powermanagement (org.freedesktop.PowerManagement.Inhibit) and gnome
//                         (org.gnome.SessionManager); screensaver by default
//   --fail-first          answers the first Inhibit with an error, as a service not up yet does
//   --slow-first=MS       answers the first Inhibit only after MS milliseconds
// Runs until it is ended.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QStringList>
#include <cstdio>
#include <memory>
#include <vector>

#include "test_idle_services.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  if (args.isEmpty() || args.last().startsWith(QLatin1String("--"))) {
    std::fprintf(stderr, "usage: %s [--own=NAME,...] [--fail-first] [--slow-first=MS] LOG\n",
                 argv[0]);
    return 2;
  }
  IdleCallLog log(args.takeLast());
  QStringList owned{kIdleServiceNames[0]};
  for (const QString& arg : args) {
    if (arg.startsWith(QLatin1String("--own="))) {
      owned = arg.mid(6).split(u',', Qt::SkipEmptyParts);
    } else if (arg == QLatin1String("--fail-first")) {
      log.failFirst = true;
    } else if (arg.startsWith(QLatin1String("--slow-first="))) {
      log.slowFirstMs = arg.mid(13).toInt();
    } else {
      std::fprintf(stderr, "unknown option %s\n", qPrintable(arg));
      return 2;
    }
  }
  std::vector<std::unique_ptr<QObject>> services;
  for (const QString& name : owned) {
    services.push_back(OfferIdleService(QDBusConnection::sessionBus(), name, log));
    if (!services.back()) {
      std::fprintf(stderr, "could not offer %s on the session bus\n", qPrintable(name));
      return 1;
    }
  }
  log.Write(QStringLiteral("ready"));
  return app.exec();
}
