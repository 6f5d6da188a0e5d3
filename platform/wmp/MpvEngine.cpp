// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wmp/MpvEngine.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/host/heap.h"
#include "platform/host/logging.h"
#include "platform/wmp/MpvLibrary.h"

// The window libmpv draws in, placed in a surface's native window and kept at its size. It lies
// over the surface, so the pointer events it receives go on to the surface as they are; it takes
// no keyboard focus, and keys that reach it all the same go to the surface too.
class EngineWindow final : public QWindow {
 public:
  EngineWindow() { setFlag(Qt::WindowDoesNotAcceptFocus); }

  void Enter(QWidget* surface) {
    surface_ = surface;
    surface->installEventFilter(this);
    setParent(surface->windowHandle());
    Fit();
    show();
  }
  void Leave() {
    if (!surface_) return;
    hide();
    setParent(nullptr);
    surface_->removeEventFilter(this);
    surface_ = nullptr;
  }
  void SetPictureShown(bool shown) {
    pictureShown_ = shown;
    Fit();
  }

 protected:
  bool event(QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        if (!surface_) break;
        if (event->type() == QEvent::MouseButtonPress &&
            (surface_->focusPolicy() & Qt::ClickFocus)) {
          surface_->setFocus(Qt::MouseFocusReason);
        }
        QCoreApplication::sendEvent(surface_, event);
        return true;
      default:
        break;
    }
    return QWindow::event(event);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) Fit();
    return false;
  }

 private:
  // Without a picture the window shrinks to a corner rather than hiding: libmpv's video output
  // waits for its window to be shown.
  void Fit() {
    if (surface_) setGeometry(pictureShown_ ? surface_->rect() : QRect(0, 0, 1, 1));
  }

  QPointer<QWidget> surface_;
  bool pictureShown_ = false;
};

namespace {

MpvEngine* parked = nullptr;
std::optional<HeldFile> parkedFile;
std::chrono::steady_clock::time_point parkedAt;
bool quitting = false;

void EndParkedEngine() {
  delete std::exchange(parked, nullptr);
  parkedFile.reset();
}

// Once the main loop is over no player will take an engine: end the parked one, and end later
// ones when their players close. The post routine is the last chance when no loop ever ran.
void WatchForQuit() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
    quitting = true;
    EndParkedEngine();
  });
  qAddPostRoutine(EndParkedEngine);
}

}  // namespace

std::unique_ptr<MpvEngine> MpvEngine::Create(void (*configure)(mpv_handle*), std::string* error) {
  if (!LoadedMpv(error)) return nullptr;
  // mpv_create returns NULL unless numbers are read with a decimal point (under de_DE.UTF-8, for
  // one), and QApplication has set the user's locale by now.
  std::setlocale(LC_NUMERIC, "C");
  mpv_handle* mpv = Mpv().create();
  if (!mpv) return nullptr;
  configure(mpv);
  if (Mpv().initialize(mpv) < 0) {
    Mpv().terminate_destroy(mpv);
    return nullptr;
  }
  return std::unique_ptr<MpvEngine>(new MpvEngine(mpv));
}

MpvEngine::~MpvEngine() {
  Mpv().set_wakeup_callback(mpv_, nullptr, nullptr);
  // The core ends before the window it draws into goes away.
  Mpv().terminate_destroy(mpv_);
  delete window_;
}

void MpvEngine::ShowIn(QWidget* surface) {
  const bool first = window_ == nullptr;
  surface->setAttribute(Qt::WA_NativeWindow);
  surface->setAttribute(Qt::WA_DontCreateNativeAncestors);
  surface->winId();  // its native window, now that the surface has its parent
  if (first) {
    window_ = new EngineWindow;
    window_->SetPictureShown(pictureShown_);
  }
  window_->Enter(surface);
  if (first) {
    auto wid = static_cast<std::int64_t>(window_->winId());
    Mpv().set_property(mpv_, "wid", MPV_FORMAT_INT64, &wid);
    // The default context probing rejects llvmpipe and, probing further, closes fd 0.
    Mpv().set_property_string(mpv_, "gpu-context", "x11egl");
    Mpv().set_property_string(mpv_, "vo", "gpu,x11");
    // One video output for the engine's life: libmpv would otherwise end it when a file ends
    // and make a new one for the next, and each new output leaves memory behind for good.
    Mpv().set_property_string(mpv_, "force-window", "yes");
  }
  // libmpv's video output waits, on its own connection, for its window to be shown inside
  // these; the requests must reach the server before anything here waits for libmpv.
  if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
    xcb_flush(x11->connection());
  }
}

void MpvEngine::SetPictureShown(bool shown) {
  pictureShown_ = shown;
  if (window_) window_->SetPictureShown(shown);
}

void MpvEngine::LeaveSurface() {
  if (window_) window_->Leave();
}

void ParkEngine(std::unique_ptr<MpvEngine> engine, std::optional<HeldFile> file) {
  if (!engine) return;
  engine->LeaveSurface();
  mpv_handle* mpv = engine->Handle();
  Mpv().set_wakeup_callback(mpv, nullptr, nullptr);
  if (!qApp || quitting || QCoreApplication::closingDown()) return;  // ends here
  WatchForQuit();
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
  EndParkedEngine();
  parked = engine.release();
  parkedFile = std::move(file);
  parkedAt = std::chrono::steady_clock::now();
  // A rebuild takes the engine within the same turn of the event loop; nobody will later. Then,
  // out of the rebuild's way, what the closed player freed goes back to the system, and what an
  // ended core's decoder and output threads left in glibc's arenas with it.
  QMetaObject::invokeMethod(
      qApp,
      [] {
        EndParkedEngine();
        kbx::host::ReturnFreedMemory();
      },
      Qt::QueuedConnection);
}

std::unique_ptr<MpvEngine> TakeParkedEngine(std::optional<HeldFile>* file) {
  file->reset();
  if (!parked) return nullptr;
  std::unique_ptr<MpvEngine> engine(std::exchange(parked, nullptr));
  *file = std::exchange(parkedFile, std::nullopt);
  // What the core said to the previous player is not for this one.
  while (Mpv().wait_event(engine->Handle(), 0)->event_id != MPV_EVENT_NONE) {
  }
  const std::chrono::duration<double, std::milli> gap = std::chrono::steady_clock::now() - parkedAt;
  qCInfo(lcPlayer,
         "rebuilt: the new player took over the engine %.1f ms after the old one closed%s",
         gap.count(), *file ? ", with its file open" : "");
  return engine;
}
