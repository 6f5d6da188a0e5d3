// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/GestureTracker.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/host/logging.h"
#include "platform/vcl/GestureRule.h"
#include "platform/vcl/X11Pointer.h"

namespace {

// XInput2 event types, at offset 8 of a generic event.
constexpr std::uint16_t kDeviceButtonPress = 4;
constexpr std::uint16_t kDeviceButtonRelease = 5;
constexpr std::uint16_t kDeviceMotion = 6;
constexpr std::uint16_t kRawKeyPress = 13;
constexpr std::uint16_t kRawKeyRelease = 14;
constexpr std::uint16_t kRawButtonPress = 15;
constexpr std::uint16_t kRawButtonRelease = 16;

// XWayland announces itself by its extension from version 23.1 on; older servers (Debian 12 has
// 22.1) only by the names of their outputs.
bool OnXWayland(void* display) {
  if (x11::HasExtension(display, "XWAYLAND")) return true;
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen->name().startsWith(QLatin1String("XWAYLAND"))) return true;
  }
  return false;
}

GestureRule::Time Now() {
  return std::chrono::duration_cast<GestureRule::Time>(
      std::chrono::steady_clock::now().time_since_epoch());
}

// Turns X events into the rule's inputs, answers its questions with X round trips, and runs one
// timer to its next deadline.
class X11GestureTracker final : public QObject,
                                public GestureTracker,
                                public QAbstractNativeEventFilter,
                                private GestureRule::WindowSystem {
 public:
  X11GestureTracker(QWidget* window, std::function<void()> onEnd, void* display, int opcode,
                    bool xwayland)
      : window_(window),
        onEnd_(std::move(onEnd)),
        display_(display),
        opcode_(opcode),
        xwayland_(xwayland),
        rule_(xwayland ? GestureRule::Mode::kXWayland : GestureRule::Mode::kWindowManager, *this,
              [](GestureRule::Kind kind) {
                qCInfo(lcGesture) << "gesture starts:" << GestureRule::KindName(kind);
              }) {
    qApp->installNativeEventFilter(this);
    deadline_.setSingleShot(true);
    deadline_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline_, &QTimer::timeout, [this] { DeadlineReached(); });
    if (xwayland_) window_->installEventFilter(this);
  }
  ~X11GestureTracker() override { qApp->removeNativeEventFilter(this); }

  void WindowChanged() override {
    rule_.Changed(Now());
    Schedule();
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
          rule_.Mapped(Now(), (event->response_type & 0x7F) == XCB_MAP_NOTIFY);
          Schedule();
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

  // Under XWayland: who changed the window, the program (an event Qt sends itself) or the
  // compositor (a spontaneous one).
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_ || (event->type() != QEvent::Move && event->type() != QEvent::Resize)) {
      return false;
    }
    rule_.Placed(Now(), !event->spontaneous());
    Schedule();
    return false;
  }

 private:
  void GenericEvent(const std::uint8_t* bytes) {
    if (bytes[1] != opcode_) return;
    std::uint16_t eventType = 0;
    std::memcpy(&eventType, bytes + 8, sizeof eventType);
    switch (eventType) {
      case kRawButtonPress:
        rule_.RawPress(Now());
        Schedule();
        break;
      case kRawButtonRelease:
        rule_.RawRelease(Now());
        Schedule();
        break;
      case kRawKeyPress:
      case kRawKeyRelease: {
        std::uint32_t keycode = 0;  // the raw event's detail
        std::memcpy(&keycode, bytes + 16, sizeof keycode);
        rule_.RawKey(Now(), eventType == kRawKeyPress, x11::EndsKeyboardGesture(display_, keycode));
        Schedule();
        break;
      }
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
  // with mode NotifyGrab and comes back with NotifyUngrab.
  void FocusChanged(const xcb_focus_in_event_t* focus) {
    if (!window_ || focus->event != window_->winId()) return;
    const bool out = (focus->response_type & 0x7F) == XCB_FOCUS_OUT;
    GestureRule::Focus change = GestureRule::Focus::kMoved;  // the focus really moved
    if (out && focus->mode == XCB_NOTIFY_MODE_GRAB) {
      change = GestureRule::Focus::kGrabbed;
    } else if (!out && focus->mode == XCB_NOTIFY_MODE_UNGRAB) {
      change = GestureRule::Focus::kUngrabbed;
    }
    rule_.FocusChanged(Now(), change);
    Schedule();
  }

  // A press, release or motion. Not a crossing: the server makes those when the window changes
  // under the pointer's last known place.
  void InputSeen() {
    rule_.InputSeen(Now());
    Schedule();
  }

  void DeadlineReached() {
    const std::vector<GestureRule::Kind> ended = rule_.DeadlineReached(Now());
    Schedule();
    // The form may destroy itself, and this tracker with it, while it handles an end.
    const QPointer<QObject> alive(this);
    const std::function<void()> onEnd = onEnd_;
    for (GestureRule::Kind kind : ended) {
      qCInfo(lcGesture) << "gesture ends:" << GestureRule::KindName(kind);
      onEnd();
      if (!alive) return;
    }
  }

  // Runs the timer to the rule's next deadline; idle, the program wakes for nothing.
  void Schedule() {
    const std::optional<GestureRule::Time> at = rule_.Deadline();
    if (!at) {
      deadline_.stop();
      scheduled_.reset();
      return;
    }
    if (at == scheduled_ && deadline_.isActive()) return;
    scheduled_ = at;
    const GestureRule::Time wait = std::max(*at - Now(), GestureRule::Time{0});
    deadline_.start(static_cast<int>(wait.count()));
  }

  unsigned HeldButtons() override { return x11::HeldButtons(display_); }
  bool PointerOnFrame() override {
    return window_ && x11::PointerOnFrame(display_, window_->winId());
  }
  GestureRule::Geometry WindowGeometry() override {
    GestureRule::Geometry geometry{};
    if (window_) x11::WindowGeometry(display_, window_->winId(), geometry.data());
    return geometry;
  }

  QWidget* window_;
  std::function<void()> onEnd_;
  void* display_;
  int opcode_;
  bool xwayland_;
  GestureRule rule_;
  QTimer deadline_;
  std::optional<GestureRule::Time> scheduled_;  // where deadline_ runs to
};

}  // namespace

std::unique_ptr<GestureTracker> GestureTracker::Create(QWidget* window,
                                                       std::function<void()> onEnd) {
  auto* x11App = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11App || !x11App->display()) return nullptr;
  const bool xwayland = OnXWayland(x11App->display());
  // Keys tell a window manager's keyboard gesture that no grab announces, and under XWayland the
  // end of the compositor's.
  int opcode = x11::SelectRawEvents(x11App->display());
  if (opcode < 0) return nullptr;
  return std::make_unique<X11GestureTracker>(window, std::move(onEnd), x11App->display(), opcode,
                                             xwayland);
}
