// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wmp/MprisAdaptors.h"

#include <QDBusConnection>
#include <QDBusError>

#include "platform/wmp/Mpris.h"

// Carries property reads, property writes and method calls from the desktop bus to the one
// MprisService. The service is both the parent of the two adaptors and the target of their calls,
// so they are destroyed with it and their raw pointer stays valid. They keep no other state, so
// each answer comes from the service at the time of the request.
MprisRootAdaptor::MprisRootAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisRootAdaptor::Identity() const {
  return service_->Identity();
}
QString MprisRootAdaptor::DesktopEntry() const {
  return service_->DesktopEntry();
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisPlayerAdaptor::PlaybackStatus() const {
  return service_->PlaybackStatus();
}

// A write of 0.5 or 2.0 has no effect, and Rate() goes on answering 1.0 even after a 0 has paused.
void MprisPlayerAdaptor::SetRate(double rate) {
  // A rate of 0 is a request to pause; any other stays 1.
  if (rate == 0.0) service_->Pause();
}

QVariantMap MprisPlayerAdaptor::Metadata() const {
  return service_->Metadata();
}
double MprisPlayerAdaptor::Volume() const {
  return service_->Volume();
}
void MprisPlayerAdaptor::SetVolume(double volume) {
  service_->SetVolume(volume);
}
qlonglong MprisPlayerAdaptor::Position() const {
  return service_->Position();
}
bool MprisPlayerAdaptor::CanPlay() const {
  return service_->CanPlay();
}
bool MprisPlayerAdaptor::CanSeek() const {
  return service_->CanSeek();
}

void MprisPlayerAdaptor::Pause() {
  service_->Pause();
}
void MprisPlayerAdaptor::PlayPause() {
  service_->PlayPause();
}
void MprisPlayerAdaptor::Stop() {
  service_->Stop();
}
void MprisPlayerAdaptor::Play() {
  service_->Play();
}
void MprisPlayerAdaptor::Seek(qlonglong offset) {
  service_->Seek(offset);
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& trackId, qlonglong position) {
  service_->SetPosition(trackId.path(), position);
}

void MprisPlayerAdaptor::OpenUri(const QString&, const QDBusMessage& message) {
  // No scheme is offered (SupportedUriSchemes is empty): say so rather than do nothing.
  message.setDelayedReply(true);
  // The delayed-reply mark keeps QtDBus from sending its own empty reply when the slot returns, so
  // this error is the one answer.
  service_->Bus().send(message.createErrorReply(
      QDBusError::NotSupported, QStringLiteral("This player opens nothing from the bus.")));
}
