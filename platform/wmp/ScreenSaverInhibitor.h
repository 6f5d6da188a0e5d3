// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the screen on while a picture plays: an inhibit held through the desktop's
// org.freedesktop.ScreenSaver service on the session bus (Inhibit(application, reason) gives a
// cookie, UnInhibit(cookie) gives it back). A Wayland compositor does not see the X11 screen-saver
// calls that libmpv makes through XWayland; this it does see.
//
// At most one inhibit is held. Calls go asynchronously; a hold asked for and dropped again while
// the call is under way is given back when its cookie arrives. With no such service, the call
// fails, nothing is printed, and it is tried again only at the next hold. GUI thread only.
#pragma once
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <optional>

class QDBusPendingCallWatcher;

class ScreenSaverInhibitor : public QObject {
  Q_OBJECT

 public:
  ScreenSaverInhibitor(const QDBusConnection& bus, QString application, QObject* parent);
  ~ScreenSaverInhibitor() override;

  // Holds an inhibit while `hold` is true.
  void SetHeld(bool hold);
  // Gives back a held inhibit at once, waiting for the calls: the process may be ending.
  void ReleaseNow();
  bool Held() const { return cookie_.has_value(); }

 private:
  void Settle();
  void Inhibited(QDBusPendingCallWatcher* call);
  void Release(bool wait);

  QDBusConnection bus_;
  QString application_;
  bool wanted_ = false;
  bool failed_ = false;  // the last Inhibit failed: not asked again until the next hold
  std::optional<uint> cookie_;
  QDBusPendingCallWatcher* pending_ = nullptr;  // an Inhibit under way
};
