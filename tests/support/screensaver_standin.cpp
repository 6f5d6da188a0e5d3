// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the desktop's screen saver on the session bus: org.freedesktop.ScreenSaver's
// Inhibit and UnInhibit, each call written as one line to the file named by argv[1]:
//   ready
//   inhibit COOKIE APPLICATION|REASON
//   uninhibit COOKIE          (a cookie never given: "uninhibit-unknown COOKIE")
// Runs until it is ended.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QObject>
#include <QSet>
#include <QTextStream>
#include <cstdio>

class ScreenSaver : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

 public:
  explicit ScreenSaver(const QString& logPath) : log_(logPath) {
    log_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
  }
  void Write(const QString& line) { log_.write((line + "\n").toUtf8()); }

 public slots:
  uint Inhibit(const QString& application, const QString& reason) {
    uint cookie = ++last_;
    held_.insert(cookie);
    Write(QStringLiteral("inhibit %1 %2|%3").arg(cookie).arg(application, reason));
    return cookie;
  }
  void UnInhibit(uint cookie) {
    const char* kind = held_.remove(cookie) ? "uninhibit" : "uninhibit-unknown";
    Write(QStringLiteral("%1 %2").arg(QLatin1String(kind)).arg(cookie));
  }

 private:
  QFile log_;
  uint last_ = 0;
  QSet<uint> held_;
};

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s LOG\n", argv[0]);
    return 2;
  }
  ScreenSaver saver(QString::fromLocal8Bit(argv[1]));
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.registerObject("/org/freedesktop/ScreenSaver", &saver,
                          QDBusConnection::ExportAllSlots) ||
      !bus.registerService("org.freedesktop.ScreenSaver")) {
    std::fprintf(stderr, "could not register on the session bus\n");
    return 1;
  }
  saver.Write("ready");
  return app.exec();
}

#include "screensaver_standin.moc"
