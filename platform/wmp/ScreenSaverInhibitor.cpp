// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wmp/ScreenSaverInhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <utility>

#include "platform/host/logging.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");

QDBusMessage Call(const QString& method) {
  return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

}  // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(const QDBusConnection& bus, QString application,
                                           QObject* parent)
    : QObject(parent), bus_(bus), application_(std::move(application)) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
  ReleaseNow();
}

void ScreenSaverInhibitor::ReleaseNow() {
  wanted_ = false;
  if (pending_) {
    pending_->waitForFinished();
    QDBusPendingReply<uint> reply = *pending_;
    if (!reply.isError()) cookie_ = reply.value();
    delete std::exchange(pending_, nullptr);
  }
  Release(true);
}

void ScreenSaverInhibitor::SetHeld(bool hold) {
  if (hold && !wanted_) failed_ = false;  // a new hold tries the service again
  wanted_ = hold;
  Settle();
}

void ScreenSaverInhibitor::Settle() {
  if (pending_) return;  // settled again when the call returns
  if (wanted_ && !cookie_ && !failed_) {
    QDBusMessage call = Call(QStringLiteral("Inhibit"));
    call << application_ << QStringLiteral("Playing a video");
    pending_ = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending_, &QDBusPendingCallWatcher::finished, this, &ScreenSaverInhibitor::Inhibited);
  } else if (!wanted_ && cookie_) {
    Release(false);
  }
}

void ScreenSaverInhibitor::Inhibited(QDBusPendingCallWatcher* call) {
  if (call != pending_) return;
  pending_ = nullptr;
  call->deleteLater();
  QDBusPendingReply<uint> reply = *call;
  if (reply.isError()) {
    failed_ = true;
    qCInfo(lcBus) << "the screen saver cannot be held off:" << reply.error().message();
  } else {
    cookie_ = reply.value();
    qCInfo(lcBus) << "screen saver held off, cookie" << *cookie_;
  }
  Settle();
}

void ScreenSaverInhibitor::Release(bool wait) {
  if (!cookie_) return;
  QDBusMessage call = Call(QStringLiteral("UnInhibit"));
  call << *cookie_;
  qCInfo(lcBus) << "screen saver allowed again, cookie" << *cookie_;
  cookie_.reset();
  if (wait) {
    bus_.call(call, QDBus::Block, 1000);
  } else {
    bus_.asyncCall(call);
  }
}
