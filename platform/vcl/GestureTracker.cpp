#include "platform/vcl/GestureTracker.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <cstring>

#include "platform/vcl/X11Pointer.h"

namespace {

constexpr std::uint16_t kRawButtonPress = 15;
constexpr std::uint16_t kRawButtonRelease = 16;

class X11GestureTracker final : public GestureTracker, public QAbstractNativeEventFilter {
 public:
  X11GestureTracker(QWidget* window, std::function<void()> onEnd, void* display, int opcode)
      : window_(window), onEnd_(std::move(onEnd)), display_(display), opcode_(opcode) {
    qApp->installNativeEventFilter(this);
    // Backs up the raw events: a release that was missed still ends the gesture.
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      if (open_ && x11::HeldButtons(display_) == 0) End();
    });
    poll_.start(50);
  }
  ~X11GestureTracker() override { qApp->removeNativeEventFilter(this); }

  void WindowChanged() override {
    if (!open_ && x11::HeldButtons(display_) != 0) open_ = true;
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_GE_GENERIC) return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(event);
    if (bytes[1] != opcode_) return false;
    std::uint16_t eventType = 0;
    std::memcpy(&eventType, bytes + 8, sizeof eventType);
    if (eventType == kRawButtonPress) {
      if (!open_ && window_ && x11::PointerOnFrame(display_, window_->winId())) open_ = true;
    } else if (eventType == kRawButtonRelease) {
      if (open_ && x11::HeldButtons(display_) == 0) End();
    }
    return false;
  }

 private:
  void End() {
    open_ = false;
    onEnd_();
  }

  QWidget* window_;
  std::function<void()> onEnd_;
  void* display_;
  int opcode_;
  bool open_ = false;
  QTimer poll_;
};

}  // namespace

std::unique_ptr<GestureTracker> GestureTracker::Create(QWidget* window,
                                                       std::function<void()> onEnd) {
  auto* x11App = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11App || !x11App->display()) return nullptr;
  int opcode = x11::SelectRawButtonEvents(x11App->display());
  if (opcode < 0) return nullptr;
  return std::make_unique<X11GestureTracker>(window, std::move(onEnd), x11App->display(), opcode);
}
