#include "platform/wmp/WindowsMediaPlayer.h"

#include <QWidget>

#include "platform/com/object.h"
#include "platform/com/olecheck.h"
#include "platform/vcl/ErrorBoundary.h"

namespace {
// The control registers itself once, before the program creates any.
const bool g_controlRegistered = (RegisterMediaPlayerControl(), true);
}  // namespace

// Receives the control's events and passes the click on to the component's OnClick.
class TWindowsMediaPlayer::EventSink final : public DispatchObject<IDispatch> {
 public:
  explicit EventSink(TWindowsMediaPlayer* owner) : owner_(owner) {}
  void Disown() { owner_ = nullptr; }

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == DIID_WMPOCXEvents) {
      return HandOut(static_cast<IDispatch*>(this), object);
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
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
  (void)g_controlRegistered;
  Widget()->setObjectName("WindowsMediaPlayer");
  OleCheck(CoCreateInstance(CLSID_WindowsMediaPlayer, nullptr,
                            CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                            FControl.ReceiveVoid()));
  FDispatch = FControl.As<IDispatch>();
  FDefaultInterface = FControl.As<IWMPCore>();
  FHosted = FControl.As<IHostedControl>();
  Connect();
}

TWindowsMediaPlayer::~TWindowsMediaPlayer() {
  Disconnect();
  if (FHosted) FHosted->AttachWindow(nullptr);
  FHosted.Reset();
  FDefaultInterface.Reset();
  FDispatch.Reset();
  FControl.Reset();
}

void TWindowsMediaPlayer::Connect() {
  auto container = FControl.As<IConnectionPointContainer>();
  if (!container) return;
  if (FAILED(container->FindConnectionPoint(DIID_WMPOCXEvents, FEvents.Receive()))) return;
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
  if (FHosted) OleCheck(FHosted->AttachWindow(parent ? Widget() : nullptr));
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
