// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wmp/EngineKeeper.h"

#include <mpv/client.h>

#include <QCoreApplication>
#include <QPointer>
#include <utility>

#include "platform/host/heap.h"
#include "platform/host/logging.h"
#include "platform/wmp/MpvLibrary.h"

EngineKeeper& EngineKeeper::Instance() {
  static QPointer<EngineKeeper> keeper;
  if (!keeper) keeper = new EngineKeeper(QCoreApplication::instance());
  return *keeper;
}

EngineKeeper::EngineKeeper(QObject* parent) : QObject(parent) {
  unadopted_.setSingleShot(true);
  unadopted_.setInterval(0);
  connect(&unadopted_, &QTimer::timeout, this, [this] {
    EndParked();
    // Out of the rebuild's way: what the closed player freed goes back to the system, and what an
    // ended core's decoder and output threads left in glibc's arenas with it.
    kbx::host::ReturnFreedMemoryAside();
  });
  if (parent) {
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
      quitting_ = true;
      EndParked();
    });
  }
}

EngineKeeper::~EngineKeeper() {
  EndParked();
}

void EngineKeeper::Park(std::unique_ptr<MpvEngine> engine, std::optional<HeldFile> file) {
  if (!engine) return;
  engine->LeaveSurface();
  mpv_handle* mpv = engine->Handle();
  Mpv().set_wakeup_callback(mpv, nullptr, nullptr);
  if (quitting_ || !parent() || QCoreApplication::closingDown()) return;  // ends here
  int yes = 1, no = 0;
  double fullVolume = kNewCoreVolume;
  Mpv().set_property(mpv, "pause", MPV_FORMAT_FLAG, &yes);
  if (!file) {
    Mpv().command_string(mpv, "stop");
    engine->SetPictureShown(false);
  }
  Mpv().set_property(mpv, "volume", MPV_FORMAT_DOUBLE, &fullVolume);
  Mpv().set_property(mpv, "mute", MPV_FORMAT_FLAG, &no);
  Mpv().set_property_string(mpv, "video-unscaled", "no");
  EndParked();
  parked_ = Parked{std::move(engine), std::move(file)};
  parkedAt_ = std::chrono::steady_clock::now();
  unadopted_.start();
}

EngineKeeper::Parked EngineKeeper::Adopt() {
  unadopted_.stop();
  if (!parked_.engine) return {};
  Parked adopted = std::exchange(parked_, Parked{});
  // What the core said to the previous player is not for this one; a hook it holds goes on.
  for (;;) {
    const mpv_event* event = Mpv().wait_event(adopted.engine->Handle(), 0);
    if (event->event_id == MPV_EVENT_NONE) break;
    adopted.engine->ContinueHook(*event);
  }
  const std::chrono::duration<double, std::milli> gap =
      std::chrono::steady_clock::now() - parkedAt_;
  qCInfo(lcPlayer,
         "rebuilt: the new player took over the engine %.1f ms after the old one closed%s",
         gap.count(), adopted.file ? ", with its file open" : "");
  return adopted;
}

void EngineKeeper::EndParked() {
  unadopted_.stop();
  parked_ = Parked{};  // the engine ends with its core and window
}
