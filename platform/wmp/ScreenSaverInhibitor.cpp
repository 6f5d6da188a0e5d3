// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wmp/ScreenSaverInhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <iterator>
#include <utility>

#include "platform/host/emergency.h"
#include "platform/host/logging.h"

namespace {

// How long any one call may take. A call under way at the end is waited for at most this long.
constexpr int kCallTimeoutMs = 5000;
constexpr int kReleaseTimeoutMs = 1000;

constexpr char kReason[] = "Playing a video";

struct Service {
  const char* name;
  const char* path;
  const char* interface;
  const char* release;  // the method that gives the cookie back
  bool session;         // the session manager's Inhibit, with a window and flags
};

// In the order they are looked for.
constexpr Service kServices[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
     "UnInhibit", false},
    {"org.freedesktop.PowerManagement.Inhibit", "/org/freedesktop/PowerManagement/Inhibit",
     "org.freedesktop.PowerManagement.Inhibit", "UnInhibit", false},
    {"org.freedesktop.PowerManagement", "/org/freedesktop/PowerManagement/Inhibit",
     "org.freedesktop.PowerManagement.Inhibit", "UnInhibit", false},
    {"org.gnome.SessionManager", "/org/gnome/SessionManager", "org.gnome.SessionManager",
     "Uninhibit", true},
};
constexpr std::size_t kServiceCount = std::size(kServices);

// The session manager's flag for "the session may not be marked idle".
constexpr uint kInhibitIdle = 8;

QDBusMessage Call(const Service& service, const char* method) {
  return QDBusMessage::createMethodCall(
      QString::fromLatin1(service.name), QString::fromLatin1(service.path),
      QString::fromLatin1(service.interface), QString::fromLatin1(method));
}

}  // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(const QDBusConnection& bus, QString application,
                                           QObject* parent)
    : QObject(parent), bus_(bus), application_(std::move(application)) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
  ReleaseNow();
}

void ScreenSaverInhibitor::Took(uint cookie) {
  cookie_ = cookie;
  heldBy_ = service_;
  // A lost display ends the process without a quit through the loop: the inhibit goes back then,
  // before the engines are stopped (the newest work runs first), since an engine whose thread met
  // the lost display cannot stop before the end's bound.
  if (!emergency_) emergency_ = kbx::host::AddEmergencyShutdown([this] { ReleaseNow(); });
}

void ScreenSaverInhibitor::SetHeld(bool hold) {
  if (hold && !wanted_) ++hold_;  // a new hold: a search that found nothing is made again
  wanted_ = hold;
  Settle();
}

void ScreenSaverInhibitor::ReleaseNow() {
  wanted_ = false;
  if (pending_ && step_ == Step::Inhibiting) {
    // The cookie may be on its way: wait for it, so that it can be given back.
    pending_->waitForFinished();
    QDBusPendingReply<uint> reply = *pending_;
    if (!reply.isError()) Took(reply.value());
  }
  delete Finish(pending_);
  Release(true);
}

void ScreenSaverInhibitor::Settle() {
  if (pending_) return;  // settled again when the call returns
  if (wanted_ && !cookie_ && failedHold_ != hold_) {
    attemptHold_ = hold_;
    Look(0);
    return;
  }
  if (!wanted_ && cookie_) Release(false);
  emit settled();
}

void ScreenSaverInhibitor::Begin(Step step, std::size_t service, const QDBusMessage& call,
                                 void (ScreenSaverInhibitor::*done)(QDBusPendingCallWatcher*)) {
  step_ = step;
  service_ = service;
  pending_ = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
  connect(pending_, &QDBusPendingCallWatcher::finished, this, done);
}

QDBusPendingCallWatcher* ScreenSaverInhibitor::Finish(QDBusPendingCallWatcher* call) {
  if (call != pending_ || !call) return nullptr;
  pending_ = nullptr;
  step_ = Step::Idle;
  call->disconnect(this);
  return call;
}

void ScreenSaverInhibitor::Look(std::size_t service) {
  if (service == kServiceCount) {
    GiveUp(QStringLiteral("no service on the bus"));
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
  call << QString::fromLatin1(kServices[service].name);
  Begin(Step::Looking, service, call, &ScreenSaverInhibitor::Looked);
}

void ScreenSaverInhibitor::Looked(QDBusPendingCallWatcher* call) {
  if (!Finish(call)) return;
  call->deleteLater();
  const std::size_t service = service_;
  QDBusPendingReply<bool> reply = *call;
  if (reply.isError()) {
    GiveUp(reply.error().message());
  } else if (!wanted_) {
    Settle();  // given up before anything was asked
  } else if (reply.value()) {
    Inhibit(service);
  } else {
    Look(service + 1);
  }
}

void ScreenSaverInhibitor::Inhibit(std::size_t service) {
  const Service& target = kServices[service];
  QDBusMessage call = Call(target, "Inhibit");
  if (target.session) {
    // No window of ours is named: the inhibit is the application's.
    call << application_ << uint{0} << QString::fromLatin1(kReason) << kInhibitIdle;
  } else {
    call << application_ << QString::fromLatin1(kReason);
  }
  Begin(Step::Inhibiting, service, call, &ScreenSaverInhibitor::Inhibited);
}

void ScreenSaverInhibitor::Inhibited(QDBusPendingCallWatcher* call) {
  if (!Finish(call)) return;
  call->deleteLater();
  QDBusPendingReply<uint> reply = *call;
  if (reply.isError()) {
    GiveUp(QString::fromLatin1(kServices[service_].name) + QStringLiteral(": ") +
           reply.error().message());
    return;
  }
  Took(reply.value());
  qCInfo(lcBus) << "screen saver held off by" << kServices[heldBy_].name << "cookie" << *cookie_;
  Settle();  // gives it back at once when the hold went while the call was under way
}

void ScreenSaverInhibitor::GiveUp(const QString& why) {
  // Not sought again for this hold; a hold begun meanwhile seeks it again at once.
  failedHold_ = attemptHold_;
  qCInfo(lcBus) << "the screen saver cannot be held off:" << why;
  Settle();
}

void ScreenSaverInhibitor::Release(bool wait) {
  if (!cookie_) return;
  const Service& holder = kServices[heldBy_];
  QDBusMessage call = Call(holder, holder.release);
  call << *cookie_;
  qCInfo(lcBus) << "screen saver allowed again by" << holder.name << "cookie" << *cookie_;
  cookie_.reset();
  kbx::host::RemoveEmergencyShutdown(std::exchange(emergency_, 0));
  if (wait) {
    bus_.call(call, QDBus::Block, kReleaseTimeoutMs);
  } else {
    bus_.asyncCall(call, kCallTimeoutMs);
  }
}
