// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wmp/MpvEngine.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/host/cores.h"
#include "platform/host/emergency.h"
#include "platform/host/gpu.h"
#include "platform/host/host.h"
#include "platform/host/logging.h"
#include "platform/wmp/DecoderThreads.h"
#include "platform/wmp/MpvLibrary.h"

namespace {
constexpr char kPreloadedHook[] = "on_preloaded";
}  // namespace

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
  // Each file's decoder and scaler threads are chosen once its video is known, before its decoder
  // starts.
  Mpv().hook_add(mpv, 0, kPreloadedHook, 0);
  auto engine = std::unique_ptr<MpvEngine>(new MpvEngine(mpv));
  // Should the display go away, the core stops drawing and playing before the process ends.
  engine->emergency_ = kbx::host::AddEmergencyShutdown([mpv] { Mpv().terminate_destroy(mpv); });
  return engine;
}

MpvEngine::~MpvEngine() {
  kbx::host::RemoveEmergencyShutdown(emergency_);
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
    SetAside("wid", std::to_string(wid).c_str());
    // The default context probing rejects llvmpipe and, probing further, closes fd 0.
    SetAside("gpu-context", "x11egl");
    SetAside("vo", VideoOutput().c_str());
    // One video output for the engine's life: libmpv would otherwise end it when a file ends
    // and make a new one for the next, and each new output leaves memory behind for good.
    SetAside("force-window", "yes");
  }
  // libmpv's video output waits, on its own connection, for its window to be shown inside
  // these; the requests must reach the server before anything here waits for libmpv.
  xcb_flush(connection);
}

bool SaysSoftwareRenderer(const char* prefix, const char* text) {
  return std::strncmp(prefix, "vo/gpu", 6) == 0 && std::strstr(text, "Suspected software renderer");
}

std::optional<bool>& MpvEngine::SoftwareOpenGl() {
  // A fact of the machine, found once for the run: at once where no GPU is there at all (a
  // virtual machine without 3D, a container), else as libmpv's OpenGL output starts.
  static std::optional<bool> software =
      kbx::host::GpuDevicePresent() ? std::nullopt : std::optional<bool>(true);
  return software;
}

namespace {
// The user's choice of video output, any of libmpv's --vo values.
std::optional<std::string> ChosenVideoOutput() {
  return kbx::host::CurrentHost().EnvironmentValue("KESTRELBOX_VO");
}
}  // namespace

std::string MpvEngine::VideoOutput() {
  if (auto vo = ChosenVideoOutput()) return *vo;
  // Where OpenGL is a software rasteriser, libmpv's OpenGL output scales and converts colours on
  // the CPU through it: its X11 output (XShm and swscale) does the same work at half the cost.
  return SoftwareOpenGl().value_or(false) ? "x11" : "gpu,x11";
}

void MpvEngine::NoteMessage(const char* prefix, const char* text) {
  // libmpv's OpenGL output tells, as it starts, when the OpenGL it got renders in software or
  // through an indirect context: then its X11 output takes over, for this run.
  if (!SaysSoftwareRenderer(prefix, text)) return;
  const bool known = SoftwareOpenGl().has_value();
  SoftwareOpenGl() = true;
  if (known || ChosenVideoOutput()) return;
  qCInfo(lcPlayer, "OpenGL renders in software here: the X11 video output draws instead");
  SetAside("vo", "x11");
}

void MpvEngine::NoteVideoOutput(const char* name) {
  // Decoding on the GPU where the picture is drawn with it: libmpv's auto-safe picks only the
  // methods known to work and falls back to the CPU by itself. Where OpenGL renders in software
  // there is no GPU to decode with, and probing for one costs time and prints the drivers' noise.
  if (hardwareDecoding_ || std::strcmp(name, "gpu") != 0 || SoftwareOpenGl().value_or(false)) {
    return;
  }
  hardwareDecoding_ = true;
  SetAside("hwdec", "auto-safe");
}

bool MpvEngine::ContinueHook(const mpv_event& event) {
  if (event.event_id != MPV_EVENT_HOOK) return false;
  const auto& hook = *static_cast<mpv_event_hook*>(event.data);
  if (std::strcmp(hook.name, kPreloadedHook) == 0) ChooseThreads();
  Mpv().hook_continue(mpv_, hook.id);
  return true;
}

void MpvEngine::ChooseThreads() {
  // The tracks are known, not chosen yet: the first video track that is no cover art is the one
  // libmpv plays unless told otherwise.
  std::int64_t count = 0, width = 0, height = 0;
  double fps = 0;
  std::string codec;
  Mpv().get_property(mpv_, "track-list/count", MPV_FORMAT_INT64, &count);
  for (std::int64_t i = 0; i < count; ++i) {
    const std::string track = "track-list/" + std::to_string(i) + "/";
    auto text = [&](const char* field) {
      std::string value;
      if (char* got = Mpv().get_property_string(mpv_, (track + field).c_str())) {
        value = got;
        Mpv().free(got);
      }
      return value;
    };
    if (text("type") != "video" || text("albumart") == "yes") continue;
    Mpv().get_property(mpv_, (track + "demux-w").c_str(), MPV_FORMAT_INT64, &width);
    Mpv().get_property(mpv_, (track + "demux-h").c_str(), MPV_FORMAT_INT64, &height);
    Mpv().get_property(mpv_, (track + "demux-fps").c_str(), MPV_FORMAT_DOUBLE, &fps);
    codec = text("codec");
    break;
  }
  // The cores the program may use, not the machine's: under taskset or a container's cpuset each
  // thread beyond them only holds one more frame.
  const unsigned cores = kbx::host::UsableCores();
  const int threads =
      DecoderThreads(cores, static_cast<int>(width), static_cast<int>(height), fps, codec);
  // The X11 output's scaler takes its threads when the picture's size or format changes, the
  // first frame of a file of another size included.
  const int scalers = ScalerThreads(cores, static_cast<int>(width), static_cast<int>(height), fps);
  // For this file only: the next one is sized anew.
  qCInfo(lcPlayer,
         "decoder threads: %d, scaler threads: %d for %lldx%lld at %.3g frames a second (%s)",
         threads, scalers, static_cast<long long>(width), static_cast<long long>(height), fps,
         codec.c_str());
  Mpv().set_property_string(mpv_, "file-local-options/vd-lavc-threads",
                            std::to_string(threads).c_str());
  Mpv().set_property_string(mpv_, "file-local-options/zimg-threads",
                            std::to_string(scalers).c_str());
}

void MpvEngine::SetAside(const char* property, const char* value) {
  // Asynchronous: a new video output or decoder takes the core tens of milliseconds to make, and
  // the GUI thread does not wait for it.
  const char* command[] = {"set", property, value, nullptr};
  Mpv().command_async(mpv_, 0, command);
}

void MpvEngine::SetPictureShown(bool shown) {
  pictureShown_ = shown;
  if (window_) window_->SetPictureShown(shown);
}

void MpvEngine::LeaveSurface() {
  if (window_) window_->Leave();
}
