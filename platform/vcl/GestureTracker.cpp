// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/GestureTracker.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/vcl/X11Pointer.h"

namespace {

// XInput2 event types, at offset 8 of a generic event.
constexpr std::uint16_t kDeviceButtonPress = 4;
constexpr std::uint16_t kDeviceButtonRelease = 5;
constexpr std::uint16_t kDeviceMotion = 6;
constexpr std::uint16_t kRawButtonPress = 15;
constexpr std::uint16_t kRawButtonRelease = 16;

// How long a compositor's move or resize must rest to count as ended. Under sway each pointer
// motion of a drag reaches the window as one ConfigureNotify, up to 28 ms late on a loaded
// machine: a drag at 10 pixels a second gave intervals of at most 128 ms
// (bench/sway_configure_intervals.sh).
constexpr int kSettleMs = 200;

// How long after a pointer gesture a keyboard grab is still the window manager catching up with
// it: its last ConfigureNotify came 0.4-5 ms after the release under openbox.
constexpr int kWindowManagerLagMs = 100;

enum class Gesture { kNone, kPointer, kKeyboard, kCompositor };

using Geometry = std::array<int, 4>;  // x, y, width, height on the root window

// XWayland announces itself by its extension from version 23.1 on; older servers (Debian 12 has
// 22.1) only by the names of their outputs.
bool OnXWayland(void* display) {
  if (x11::HasExtension(display, "XWAYLAND")) return true;
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen->name().startsWith(QLatin1String("XWAYLAND"))) return true;
  }
  return false;
}

class X11GestureTracker final : public QObject,
                                public GestureTracker,
                                public QAbstractNativeEventFilter {
 public:
  X11GestureTracker(QWidget* window, std::function<void()> onEnd, void* display, int opcode,
                    bool xwayland)
      : window_(window),
        onEnd_(std::move(onEnd)),
        display_(display),
        opcode_(opcode),
        xwayland_(xwayland) {
    qApp->installNativeEventFilter(this);
    // Backs up the raw events while a pointer gesture is open: a release that was missed still
    // ends it. Idle, the program wakes for nothing.
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      if (open_ == Gesture::kPointer && x11::HeldButtons(display_) == 0) End();
    });
    poll_.setInterval(50);
    if (xwayland_) {
      settle_.setSingleShot(true);
      QObject::connect(&settle_, &QTimer::timeout, [this] { Rested(); });
      owned_ = true;  // until the window is mapped and placed
      window_->installEventFilter(this);
    }
  }
  ~X11GestureTracker() override { qApp->removeNativeEventFilter(this); }

  void WindowChanged() override {
    if (open_ == Gesture::kPointer) return;
    if (x11::HeldButtons(display_) != 0) {
      OpenPointerGesture();
      settle_.stop();
    } else if (keyboardGrab_ && open_ == Gesture::kNone) {
      open_ = Gesture::kKeyboard;
    }
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7F) {
      case XCB_FOCUS_OUT:
      case XCB_FOCUS_IN:
        FocusChanged(reinterpret_cast<const xcb_focus_in_event_t*>(event));
        break;
      case XCB_MAP_NOTIFY:
      case XCB_UNMAP_NOTIFY:
        // Both events keep the window at the same offset.
        if (xwayland_ &&
            reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == window_->winId()) {
          Mapped((event->response_type & 0x7F) == XCB_MAP_NOTIFY);
        }
        break;
      case XCB_BUTTON_PRESS:
      case XCB_BUTTON_RELEASE:
      case XCB_MOTION_NOTIFY:
        InputSeen();
        break;
      case XCB_GE_GENERIC:
        GenericEvent(reinterpret_cast<const std::uint8_t*>(event));
        break;
      default:
        break;
    }
    return false;
  }

  // Under XWayland: who changed the window. Qt tells the program's own moves and resizes as
  // events it sends itself, the window system's as spontaneous ones.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_ || (event->type() != QEvent::Move && event->type() != QEvent::Resize)) {
      return false;
    }
    if (!event->spontaneous()) {
      owned_ = true;  // and so is the compositor's answer to it
      Watch();
    } else if (owned_ || open_ == Gesture::kCompositor) {
      Watch();
    } else if (open_ == Gesture::kNone && x11::HeldButtons(display_) == 0 &&
               CurrentGeometry() != rested_) {
      // A late event of a gesture already over shows where the window rests now: no new one.
      open_ = Gesture::kCompositor;
      Watch();
    }
    return false;
  }

 private:
  void GenericEvent(const std::uint8_t* bytes) {
    if (bytes[1] != opcode_) return;
    std::uint16_t eventType = 0;
    std::memcpy(&eventType, bytes + 8, sizeof eventType);
    switch (eventType) {
      case kRawButtonPress:
        if (open_ == Gesture::kNone && window_ && x11::PointerOnFrame(display_, window_->winId())) {
          OpenPointerGesture();
        }
        break;
      case kRawButtonRelease:
        if ((open_ == Gesture::kPointer || open_ == Gesture::kCompositor) &&
            x11::HeldButtons(display_) == 0) {
          End();
        }
        break;
      case kDeviceButtonPress:
      case kDeviceButtonRelease:
      case kDeviceMotion:
        InputSeen();
        break;
      default:
        break;
    }
  }

  // The window manager's keyboard move or size grabs the keyboard: the focus leaves the window
  // with mode NotifyGrab and comes back with NotifyUngrab. A grab that comes with a pointer
  // gesture is the pointer's, also when the window manager starts it after a quick release.
  void FocusChanged(const xcb_focus_in_event_t* focus) {
    if (!window_ || focus->event != window_->winId()) return;
    const bool out = (focus->response_type & 0x7F) == XCB_FOCUS_OUT;
    if (out && focus->mode == XCB_NOTIFY_MODE_GRAB) {
      const bool afterPointer =
          pointerEnded_.isValid() && pointerEnded_.elapsed() < kWindowManagerLagMs;
      keyboardGrab_ = open_ == Gesture::kNone && !afterPointer && x11::HeldButtons(display_) == 0;
    } else if (!out && focus->mode == XCB_NOTIFY_MODE_UNGRAB) {
      keyboardGrab_ = false;
      if (open_ == Gesture::kKeyboard) End();
    } else {
      keyboardGrab_ = false;  // the focus really moved
    }
  }

  // Under XWayland the X server hears of the pointer again once the compositor's gesture is
  // over: a press, release or motion with every button up ends it. Not a crossing: the server
  // makes those when the window changes under the pointer's last known place.
  void InputSeen() {
    if (open_ == Gesture::kCompositor && x11::HeldButtons(display_) == 0) End();
  }

  // The compositor places a window each time it maps it: until then, and until the place
  // rests, its changes are the program's.
  void Mapped(bool mapped) {
    if (!mapped && open_ == Gesture::kCompositor) End();
    mapped_ = mapped;
    owned_ = true;
    Watch();
  }

  void Watch() {
    watched_ = CurrentGeometry();
    settle_.start(kSettleMs);
  }

  void Rested() {
    const Geometry now = CurrentGeometry();
    // Events not read yet: the window moved on since the last one was handled.
    if (now != watched_) {
      watched_ = now;
      settle_.start(kSettleMs);
      return;
    }
    if (!mapped_) return;
    rested_ = now;
    owned_ = false;
    if (open_ == Gesture::kCompositor) End();
  }

  Geometry CurrentGeometry() const {
    Geometry geometry{};
    if (window_) x11::WindowGeometry(display_, window_->winId(), geometry.data());
    return geometry;
  }

  void OpenPointerGesture() {
    open_ = Gesture::kPointer;
    poll_.start();
  }

  void End() {
    if (open_ == Gesture::kPointer) pointerEnded_.start();
    open_ = Gesture::kNone;
    poll_.stop();
    if (xwayland_) {
      settle_.stop();
      rested_ = CurrentGeometry();
    }
    onEnd_();
  }

  QWidget* window_;
  std::function<void()> onEnd_;
  void* display_;
  int opcode_;
  bool xwayland_;
  Gesture open_ = Gesture::kNone;
  bool keyboardGrab_ = false;
  QElapsedTimer pointerEnded_;
  QTimer poll_;
  // XWayland only.
  QTimer settle_;
  bool owned_ = false;   // the geometry changes are the program's until they rest
  bool mapped_ = false;  // the window has been shown on the screen
  Geometry watched_{};   // where the window was when the settle time started
  Geometry rested_{};    // where the window rested last
};

}  // namespace

std::unique_ptr<GestureTracker> GestureTracker::Create(QWidget* window,
                                                       std::function<void()> onEnd) {
  auto* x11App = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11App || !x11App->display()) return nullptr;
  int opcode = x11::SelectRawButtonEvents(x11App->display());
  if (opcode < 0) return nullptr;
  return std::make_unique<X11GestureTracker>(window, std::move(onEnd), x11App->display(), opcode,
                                             OnXWayland(x11App->display()));
}
