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

namespace {
// The X connection libmpv's window lives on; null where the application has no X display (the
// engine then draws nothing: its video output stays the null one).
xcb_connection_t* XConnection() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}
}  // namespace

void MpvEngine::ShowIn(QWidget* surface) {
  xcb_connection_t* connection = XConnection();
  if (!connection) return;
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
  xcb_flush(connection);
}

void MpvEngine::SetPictureShown(bool shown) {
  pictureShown_ = shown;
  if (window_) window_->SetPictureShown(shown);
}

void MpvEngine::LeaveSurface() {
  if (window_) window_->Leave();
}
