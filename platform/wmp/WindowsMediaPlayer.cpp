// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wmp/WindowsMediaPlayer.h"

#include <QWidget>

#include "platform/com/object.h"
#include "platform/com/olecheck.h"
#include "platform/vcl/ErrorBoundary.h"
#include "platform/vcl/Forms.h"
#include "platform/wmp/PlatformClasses.h"

namespace {
// The unit's initialization: the application's start-up registers the platform's COM classes,
// this control's among them, from their one table.
const bool g_classesAtStartUp = (SetClassRegistration(&RegisterPlatformClasses), true);
}  // namespace

// Receives the control's events and passes the click on to the component's OnClick.
class TWindowsMediaPlayer::EventSink final : public DispatchObject<WMPOCXEvents> {
 public:
  explicit EventSink(TWindowsMediaPlayer* owner) : owner_(owner) {}
  void Disown() { owner_ = nullptr; }

  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                 UINT*) override {
    if (id != DISPID_WMPOCXEVENT_CLICK) return S_OK;  // the program handles only the click
    if (!params || params->cArgs != 4) return DISP_E_BADPARAMCOUNT;
    // Arguments arrive last first: fY, fX, nShiftState, nButton.
    const VARIANT* args = params->rgvarg;
    auto asLong = [](const VARIANT& v) -> LONG {
      return v.vt == VT_I2 ? v.iVal : v.vt == VT_I4 ? v.lVal : 0;
    };
    if (owner_ && owner_->OnClick) {
      auto* owner = owner_;
      CallGuarded([&] {
        owner->OnClick(owner, static_cast<SHORT>(asLong(args[3])),
                       static_cast<SHORT>(asLong(args[2])), asLong(args[1]), asLong(args[0]));
      });
    }
    return S_OK;
  }

 private:
  TWindowsMediaPlayer* owner_;
};

TWindowsMediaPlayer::TWindowsMediaPlayer(TComponent* AOwner) : TControl(AOwner, new QWidget) {
  (void)g_classesAtStartUp;
  Widget()->setObjectName("WindowsMediaPlayer");
  OleCheck(CoCreateInstance(CLSID_WindowsMediaPlayer, nullptr,
                            CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IUnknown::iid,
                            FControl.ReceiveVoid()));
  // A creator that succeeded without an object: raised as the first call through it would be.
  if (!FControl) throw EAccessViolation();
  FDispatch = FControl.As<IDispatch>();
  FDefaultInterface = FControl.As<IWMPCore>();
  FHosted = FControl.As<IHostedControl>();
  Connect();
}

TWindowsMediaPlayer::~TWindowsMediaPlayer() {
  Disconnect();
  if (FHosted) FHosted->Shutdown();
  FHosted.Reset();
  FDefaultInterface.Reset();
  FDispatch.Reset();
  FControl.Reset();
}

void TWindowsMediaPlayer::Connect() {
  auto container = FControl.As<IConnectionPointContainer>();
  if (!container) return;
  HRESULT hr = container->FindConnectionPoint(WMPOCXEvents::iid, FEvents.Receive());
  if (FAILED(hr) || !FEvents) return;
  FSink = new EventSink(this);
  if (FAILED(FEvents->Advise(FSink, &FCookie))) {
    FEvents.Reset();
    FSink->Release();
    FSink = nullptr;
  }
}

void TWindowsMediaPlayer::Disconnect() {
  if (FEvents) FEvents->Unadvise(FCookie);
  FEvents.Reset();
  if (FSink) {
    FSink->Disown();
    FSink->Release();
    FSink = nullptr;
  }
}

void TWindowsMediaPlayer::SetParent(TWinControl* parent) {
  TControl::SetParent(parent);
  // Taken off its parent, the control's window stays in the component's own, ready to return.
  if (FHosted && parent) OleCheck(FHosted->AttachWindow(Widget()));
}

WideString TWindowsMediaPlayer::URL() const {
  if (!FDispatch) throw EIntfCastError();
  VARIANT result = DispatchPropertyGet(FDispatch.Get(), DISPID_WMPCORE_URL);
  WideString url;
  if (result.vt == VT_BSTR) {
    url = WideString::Attach(result.bstrVal);
    result.vt = VT_EMPTY;
  }
  VariantClear(&result);
  return url;
}

void TWindowsMediaPlayer::SetURL(const WideString& url) {
  if (!FDispatch) throw EIntfCastError();
  VARIANT value;
  value.vt = VT_BSTR;
  value.bstrVal = url.Get();  // borrowed for the call; null for the empty address
  DispatchPropertyPut(FDispatch.Get(), DISPID_WMPCORE_URL, value);
}
