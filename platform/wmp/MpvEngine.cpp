#include "platform/wmp/MpvEngine.h"

#include <malloc.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <clocale>
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/wmp/MpvLibrary.h"

namespace {

// Keeps the engine's window at its surface's size.
class ResizeWatch final : public QObject {
 public:
  ResizeWatch(QWidget* surface, std::function<void()> onResize)
      : QObject(surface), onResize_(std::move(onResize)) {
    surface->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) onResize_();
    return false;
  }

 private:
  std::function<void()> onResize_;
};

// The window libmpv draws in. It lies over the surface at the same size, so the pointer events
// it receives go on to the surface as they are; it takes no keyboard focus, and keys that reach
// it all the same go to the surface too.
class EngineWindow final : public QWindow {
 public:
  EngineWindow() { setFlag(Qt::WindowDoesNotAcceptFocus); }
  QPointer<QWidget> surface;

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
        if (!surface) break;
        if (event->type() == QEvent::MouseButtonPress &&
            (surface->focusPolicy() & Qt::ClickFocus)) {
          surface->setFocus(Qt::MouseFocusReason);
        }
        QCoreApplication::sendEvent(surface, event);
        return true;
      default:
        break;
    }
    return QWindow::event(event);
  }
};

MpvEngine* parked = nullptr;
std::optional<HeldFile> parkedFile;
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
  // The core's decoder and output threads are gone, but glibc keeps what they freed in their
  // arenas; every new core would add to it. Give it back now.
  malloc_trim(0);
  if (surface_) delete resizeWatch_;
  delete window_;
}

void MpvEngine::ShowIn(QWidget* surface) {
  const bool first = window_ == nullptr;
  surface->setAttribute(Qt::WA_NativeWindow);
  surface->setAttribute(Qt::WA_DontCreateNativeAncestors);
  surface->winId();  // its native window, now that the surface has its parent
  if (first) window_ = new EngineWindow;
  surface_ = surface;
  static_cast<EngineWindow*>(window_)->surface = surface;
  window_->setParent(surface->windowHandle());
  resizeWatch_ = new ResizeWatch(surface, [this] { FitToSurface(); });
  FitToSurface();
  if (first) {
    auto wid = static_cast<std::int64_t>(window_->winId());
    Mpv().set_property(mpv_, "wid", MPV_FORMAT_INT64, &wid);
    // The default context probing rejects llvmpipe and, probing further, closes fd 0.
    Mpv().set_property_string(mpv_, "gpu-context", "x11egl");
    Mpv().set_property_string(mpv_, "vo", "gpu,x11");
  }
  window_->show();
  // libmpv's video output waits, on its own connection, for its window to be shown inside
  // these; the requests must reach the server before anything here waits for libmpv.
  if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
    xcb_flush(x11->connection());
  }
}

void MpvEngine::SetPictureShown(bool shown) {
  pictureShown_ = shown;
  FitToSurface();
}

void MpvEngine::LeaveSurface() {
  if (!window_ || !surface_) return;
  window_->hide();
  window_->setParent(nullptr);
  static_cast<EngineWindow*>(window_)->surface = nullptr;
  delete resizeWatch_;
  resizeWatch_ = nullptr;
  surface_ = nullptr;
}

void MpvEngine::FitToSurface() {
  // Without a picture the window shrinks to a corner rather than hiding: libmpv's video output
  // waits for its window to be shown.
  if (window_ && surface_)
    window_->setGeometry(pictureShown_ ? surface_->rect() : QRect(0, 0, 1, 1));
}

void ParkEngine(std::unique_ptr<MpvEngine> engine, std::optional<HeldFile> file) {
  if (!engine) return;
  engine->LeaveSurface();
  mpv_handle* mpv = engine->Handle();
  Mpv().set_wakeup_callback(mpv, nullptr, nullptr);
  if (!qApp || quitting || QCoreApplication::closingDown()) return;  // ends here
  WatchForQuit();
  int yes = 1, no = 0;
  double fullVolume = 100;
  Mpv().set_property(mpv, "pause", MPV_FORMAT_FLAG, &yes);
  if (!file) Mpv().command_string(mpv, "stop");
  Mpv().set_property(mpv, "volume", MPV_FORMAT_DOUBLE, &fullVolume);
  Mpv().set_property(mpv, "mute", MPV_FORMAT_FLAG, &no);
  Mpv().set_property_string(mpv, "video-unscaled", "no");
  EndParkedEngine();
  parked = engine.release();
  parkedFile = std::move(file);
  // A rebuild takes the engine within the same turn of the event loop; nobody will later. Then,
  // out of the rebuild's way, what the closed player freed goes back to the system.
  QMetaObject::invokeMethod(
      qApp,
      [] {
        EndParkedEngine();
        malloc_trim(0);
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
  return engine;
}
