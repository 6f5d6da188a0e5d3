// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the screen on while a picture plays: an inhibit held through the desktop's idle service
// on the session bus. A Wayland compositor does not see the X11 screen-saver calls that libmpv
// makes through XWayland; this it does see.
//
// Desktops offer the service under different names; the first of these that has an owner on
// the bus takes the inhibit (Inhibit gives a cookie, its release gives it back):
//   org.freedesktop.ScreenSaver                 Inhibit(application, reason), UnInhibit(cookie)
//   org.freedesktop.PowerManagement(.Inhibit)   the same, at
//   /org/freedesktop/PowerManagement/Inhibit org.gnome.SessionManager Inhibit(application, 0,
//   reason, 8: idle),
//                                               Uninhibit(cookie)
// Each name is asked for its owner (NameHasOwner) before it is called, so a desktop without any
// of them sees no failed call, and nothing is printed.
//
// At most one inhibit is held. Every call goes asynchronously. A hold given up while its call is
// under way is given back as soon as the cookie arrives. When no service is there, or the call
// fails (a service not up yet), the inhibit is sought again at the next hold: a hold that begins
// while a failing call is under way seeks it again at once. A held inhibit is given back when the
// process ends, also at an emergency end (a lost display). GUI thread only.
#pragma once
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <cstddef>
#include <optional>

#include "platform/host/emergency.h"

class QDBusMessage;
class QDBusPendingCallWatcher;

class ScreenSaverInhibitor : public QObject {
  Q_OBJECT

 public:
  ScreenSaverInhibitor(const QDBusConnection& bus, QString application, QObject* parent);
  ~ScreenSaverInhibitor() override;

  // Holds an inhibit while `hold` is true.
  void SetHeld(bool hold);
  // Gives back a held inhibit at once, waiting (bounded) for the calls: the process may be
  // ending.
  void ReleaseNow();
  bool Held() const { return cookie_.has_value(); }

 signals:
  // No call is under way any more: the inhibit is held as wanted, given back, or not to be had.
  void settled();

 private:
  // What the call under way is: an owner looked for, or the inhibit asked of a service.
  enum class Step { Idle, Looking, Inhibiting };

  void Settle();
  void Look(std::size_t service);
  void Looked(QDBusPendingCallWatcher* call);
  void Inhibit(std::size_t service);
  void Inhibited(QDBusPendingCallWatcher* call);
  void GiveUp(const QString& why);
  void Release(bool wait);
  void Begin(Step step, std::size_t service, const QDBusMessage& call,
             void (ScreenSaverInhibitor::*done)(QDBusPendingCallWatcher*));
  QDBusPendingCallWatcher* Finish(QDBusPendingCallWatcher* call);
  // The inhibit is held, with `cookie`, by the service asked.
  void Took(uint cookie);

  QDBusConnection bus_;
  QString application_;
  bool wanted_ = false;
  unsigned hold_ = 0;                   // counts the holds begun
  std::optional<unsigned> failedHold_;  // the hold whose search found nothing
  unsigned attemptHold_ = 0;            // the hold the search under way is for
  Step step_ = Step::Idle;
  std::size_t service_ = 0;  // the service looked at or asked, of the table
  QDBusPendingCallWatcher* pending_ = nullptr;
  std::optional<uint> cookie_;
  std::size_t heldBy_ = 0;                // the service that gave the cookie
  kbx::host::EmergencyId emergency_ = 0;  // the give-back at an emergency end, while held
};
