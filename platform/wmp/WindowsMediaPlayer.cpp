// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wmp/WindowsMediaPlayer.h"

#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <optional>

#include "platform/com/object.h"
#include "platform/com/olecheck.h"
#include "platform/vcl/ErrorBoundary.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/QtBridge.h"
#include "platform/wmp/PlatformClasses.h"

namespace {
// The unit's initialization: the application's start-up registers the platform's COM classes,
// this control's among them, from their one table.
const bool g_classesAtStartUp = (SetClassRegistration(&RegisterPlatformClasses), true);

// The file a drag offers: the first of its addresses that names a local file (on this machine)
// that is not a folder, as a Linux path. A missing file counts: the control says why it cannot
// play it. Remote addresses and plain text offer none.
std::optional<QString> OfferedFile(const QMimeData* data) {
  if (!data || !data->hasUrls()) return std::nullopt;
  for (QUrl url : data->urls()) {
    if (!url.isLocalFile()) continue;
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) {
      continue;  // a file on another machine
    }
    url.setHost(QString());
    const QString path = url.toLocalFile();
    if (!path.startsWith(QLatin1Char('/')) || QFileInfo(path).isDir()) continue;
    return path;
  }
  return std::nullopt;
}
}  // namespace

// Takes drops for the whole window the component sits in. No control in it takes drops itself,
// so Qt hands every drag over the window, over the buttons and the picture too, to the window.
// The offer is read once when the drag enters; the drop reads it again, as it is then.
class TWindowsMediaPlayer::DropTarget final : public QObject {
 public:
  explicit DropTarget(TWindowsMediaPlayer* owner) : owner_(owner) {}
  ~DropTarget() override { Watch(nullptr); }

  void Watch(QWidget* window) {
    if (window == window_) return;
    if (window_) window_->removeEventFilter(this);
    window_ = window;
    offered_.reset();
    if (!window_) return;
    window_->setAcceptDrops(true);
    window_->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_) return false;
    switch (event->type()) {
      case QEvent::DragEnter:
        offered_ = OfferedFile(static_cast<QDropEvent*>(event)->mimeData());
        Answer(static_cast<QDropEvent*>(event), offered_.has_value());
        return true;
      case QEvent::DragMove:
        Answer(static_cast<QDropEvent*>(event), offered_.has_value());
        return true;
      case QEvent::DragLeave:
        offered_.reset();
        return true;
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        offered_.reset();
        const std::optional<QString> file = OfferedFile(drop->mimeData());
        Answer(drop, file.has_value());
        if (file) Play(*file);
        return true;
      }
      default:
        return false;
    }
  }

 private:
  // Accepts or refuses; a refused drag shows no drop cursor. Playing only reads the file, so
  // of the actions the source offers (a file manager offers only "move" with Shift held, only
  // "link" with Ctrl and Shift) the answer is the one that leaves its file where it is: copy,
  // else link, and move only when nothing else is offered.
  static void Answer(QDropEvent* event, bool take) {
    if (!take) {
      event->ignore();
      return;
    }
    const Qt::DropActions offered = event->possibleActions();
    for (const Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction, Qt::MoveAction}) {
      if (offered & action) {
        event->setDropAction(action);
        event->accept();
        return;
      }
    }
    event->ignore();  // nothing a drop could do
  }
  // As a file chosen in the open dialog: its Windows path becomes the URL, and a failure goes to
  // the error box as an event handler's does.
  void Play(const QString& file) {
    TWindowsMediaPlayer* owner = owner_;
    CallGuarded(
        [owner, &file] { owner->SetURL(WideString::FromAnsi(ChosenFileWindowsPath(file))); });
  }

  TWindowsMediaPlayer* owner_;
  QPointer<QWidget> window_;
  std::optional<QString> offered_;
};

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

TWindowsMediaPlayer::TWindowsMediaPlayer(TComponent* AOwner)
    : TControl(AOwner, new QWidget), FDrops(std::make_unique<DropTarget>(this)) {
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
  FDrops.reset();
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
  // Drops are taken for the window the component now sits in; off its parent, for none.
  QWidget* window = parent ? Widget()->window() : nullptr;
  FDrops->Watch(window != Widget() ? window : nullptr);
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
