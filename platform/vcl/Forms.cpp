#include "platform/vcl/Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFont>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <clocale>
#include <cstdlib>

#include "platform/com/com.h"
#include "platform/vcl/ErrorBoundary.h"
#include "platform/vcl/GestureTracker.h"
#include "platform/vcl/LayoutLoader.h"
#include "platform/vcl/QtBridge.h"
#include "platform/win32/module.h"

TApplication* Application = new TApplication;

bool TPublished::BindField(const std::string& name, TComponent* component) const {
  auto it = fields_.find(name);
  return it == fields_.end() || it->second(component);
}

const std::any* TPublished::FindMethod(const std::string& name) const {
  auto it = methods_.find(name);
  return it == methods_.end() ? nullptr : &it->second;
}

// Whether a modal show of the form is running.
bool TFormModal(const TForm* form);

// The form's top-level window: tells the form of showing, moving, closing, keys and painting.
class FormWidget : public QWidget {
 public:
  explicit FormWidget(TForm* form) : form_(form) {}

 protected:
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    if (!event->spontaneous()) form_->Shown();
  }
  void moveEvent(QMoveEvent* event) override {
    QWidget::moveEvent(event);
    form_->FrameMoved();
  }
  void closeEvent(QCloseEvent* event) override {
    // Qt would destroy the native window of an accepted close at once, and with it every child
    // window that another program (the player) draws into. The form closes on its own terms:
    // hidden now, destroyed when its owner destroys it.
    event->ignore();
    if (TFormModal(form_)) {
      if (form_->FModalResult == mrNone) form_->FModalResult = mrCancel;
    } else if (Application->MainForm() == form_) {
      Application->Terminate();
    } else {
      form_->SetVisible(false);
    }
  }
  void keyPressEvent(QKeyEvent* event) override {
    // Only a key pressed while the form itself has the focus; one that a control let pass has
    // been previewed already, or is not the form's.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != this) return;
    form_->KeyDown(VirtualKey(event), Shift(event));
  }
  // With KeyPreview on, the form sees every key pressed in it before the focused control does;
  // a handler that clears the key keeps it from the control.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !form_->KeyPreview()) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // The focused control is the key's first receiver; its parents only see it passed on.
    if (!widget || widget == this || widget->window() != this) return false;
    if (widget != QApplication::focusWidget()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    return form_->KeyDown(VirtualKey(key), Shift(key)) == 0;
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(form_->Color()));
    painter.end();
    if (form_->OnPaint) CallGuarded([this] { form_->OnPaint(form_); });
  }

 public:
  // The Windows virtual-key code of a key.
  static WORD VirtualKey(const QKeyEvent* event) {
    int key = event->key();
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) {
      return static_cast<WORD>(key);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<WORD>(0x70 + key - Qt::Key_F1);
    switch (key) {
      case Qt::Key_Backspace: return 0x08;
      case Qt::Key_Tab: return 0x09;
      case Qt::Key_Return:
      case Qt::Key_Enter: return 0x0D;
      case Qt::Key_Shift: return 0x10;
      case Qt::Key_Control: return 0x11;
      case Qt::Key_Alt: return 0x12;
      case Qt::Key_Escape: return 0x1B;
      case Qt::Key_Space: return 0x20;
      case Qt::Key_PageUp: return 0x21;
      case Qt::Key_PageDown: return 0x22;
      case Qt::Key_End: return 0x23;
      case Qt::Key_Home: return 0x24;
      case Qt::Key_Left: return 0x25;
      case Qt::Key_Up: return 0x26;
      case Qt::Key_Right: return 0x27;
      case Qt::Key_Down: return 0x28;
      case Qt::Key_Insert: return 0x2D;
      case Qt::Key_Delete: return 0x2E;
      default: return static_cast<WORD>(key & 0xFF);
    }
  }

  static TShiftState Shift(const QKeyEvent* event) {
    TShiftState shift = 0;
    if (event->modifiers() & Qt::ShiftModifier) shift |= ssShift;
    if (event->modifiers() & Qt::AltModifier) shift |= ssAlt;
    if (event->modifiers() & Qt::ControlModifier) shift |= ssCtrl;
    return shift;
  }

 private:
  TForm* form_;
};

struct TForm::Private {
  std::unique_ptr<GestureTracker> gestures;
  std::unique_ptr<QEventLoop> modalLoop;
  bool shownOnce = false;
  // Frame sizes until the window manager reports the real ones.
  int frameWidth = 8;
  int frameHeight = 27;
};

TForm::TForm(TComponent* AOwner)
    : TWinControl(AOwner, new FormWidget(this)), d(std::make_unique<Private>()) {
  SetColor(clBtnFace);
  SetVisible(false);
  Widget()->setAttribute(Qt::WA_DeleteOnClose, false);
  ApplyWindowFlags();
  if (QApplication::instance()) QApplication::instance()->installEventFilter(Widget());
  if (!Application->Icon()->Empty()) Widget()->setWindowIcon(Application->Icon()->Data()->icon);
}

TForm::~TForm() {
  BeforeDestruction();
  d->gestures.reset();
  DestroyComponents();
}

void TForm::BeforeDestruction() {
  if (FDestroying) return;
  FDestroying = true;
  if (OnDestroy) CallGuarded([this] { OnDestroy(this); });
}

void TForm::InitializeForm(const std::string& resource) {
  TPublished published;
  Publish(published);
  LoadLayoutResource(this, published, resource);
  ApplyTabOrder();
  if (OnCreate) CallGuarded([this] { OnCreate(this); });
}

int TForm::ClientWidth() const { return Widget()->width(); }
int TForm::ClientHeight() const { return Widget()->height(); }

void TForm::SetClientWidth(int width) { SetClientSize(width, Widget()->height()); }

void TForm::SetClientHeight(int height) { SetClientSize(Widget()->width(), height); }

void TForm::SetClientSize(int width, int height) {
  // A fixed frame holds the size as its constraint too; it moves with the size.
  if (FBorderStyle == bsSingle || FBorderStyle == bsDialog) Widget()->setFixedSize(width, height);
  else Widget()->resize(width, height);
  Realign();
}

void TForm::SetBounds(int left, int top, int width, int height) {
  Widget()->move(left, top);
  Widget()->resize(std::max(0, width - d->frameWidth), std::max(0, height - d->frameHeight));
  FrameMoved();
  Resized();
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
  FBorderStyle = style;
  ApplyWindowFlags();
}

void TForm::SetBorderIcons(TBorderIcons icons) {
  FBorderIcons = icons;
  ApplyWindowFlags();
}

void TForm::ApplyWindowFlags() {
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (FBorderStyle == bsNone) flags = Qt::Window | Qt::FramelessWindowHint;
  if (FBorderIcons & biSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (FBorderIcons & biMinimize) flags |= Qt::WindowMinimizeButtonHint;
  if (FBorderIcons & biMaximize) flags |= Qt::WindowMaximizeButtonHint;
  Widget()->setWindowFlags(flags);
  if (FBorderStyle == bsSingle || FBorderStyle == bsDialog) {
    Widget()->setFixedSize(Widget()->size());
  } else {
    Widget()->setMinimumSize(0, 0);
    Widget()->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
}

void TForm::SetVisible(bool visible) {
  TControl::SetVisible(visible);
  Widget()->setVisible(visible);
}

void TForm::ApplyCaption() { Widget()->setWindowTitle(AnsiToQString(Caption())); }

void TForm::ApplyColor() { Widget()->update(); }

void TForm::Resized() {
  const QRect frame = Widget()->frameGeometry();
  if (Widget()->isVisible() && frame.width() > Widget()->width()) {
    d->frameWidth = frame.width() - Widget()->width();
    d->frameHeight = frame.height() - Widget()->height();
  }
  StoreBounds(Widget()->x(), Widget()->y(), Widget()->width() + d->frameWidth,
                              Widget()->height() + d->frameHeight);
  if (d->gestures) d->gestures->WindowChanged();
  if (OnResize) CallGuarded([this] { OnResize(this); });
}

void TForm::FrameMoved() {
  StoreBounds(Widget()->x(), Widget()->y(), Width(), Height());
  if (d->gestures) d->gestures->WindowChanged();
}

void TForm::Shown() {
  if (!d->shownOnce) {
    d->shownOnce = true;
    StartGestureTracking();
  }
  if (OnShow) CallGuarded([this] { OnShow(this); });
}

void TForm::StartGestureTracking() {
  QPointer<QWidget> window = Widget();
  d->gestures = GestureTracker::Create(Widget(), [this, window] {
    // Delivered from the event loop, not from inside the native event it was read from.
    QMetaObject::invokeMethod(
        window.data(), [this, window] { if (window) Perform(WM_EXITSIZEMOVE); },
        Qt::QueuedConnection);
  });
}

WORD TForm::KeyDown(WORD key, TShiftState shift) {
  if (OnKeyDown) CallGuarded([&] { OnKeyDown(this, key, shift); });
  return key;
}

int TForm::ShowModal() {
  FModalResult = mrNone;
  Widget()->setWindowModality(Qt::ApplicationModal);
  d->modalLoop = std::make_unique<QEventLoop>();
  SetVisible(true);
  while (FModalResult == mrNone && Widget()->isVisible()) {
    d->modalLoop->processEvents(QEventLoop::WaitForMoreEvents);
  }
  d->modalLoop.reset();
  SetVisible(false);
  Widget()->setWindowModality(Qt::NonModal);
  if (FModalResult == mrNone) FModalResult = mrCancel;
  return FModalResult;
}

bool TFormModal(const TForm* form) { return form->d->modalLoop != nullptr; }

void TForm::SetModalResult(int result) { FModalResult = result; }

void TForm::Close() { Widget()->close(); }

LRESULT TForm::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage message{msg, wParam, lParam, 0};
  auto it = FMessageHandlers.find(msg);
  if (it != FMessageHandlers.end()) {
    auto& handler = it->second;
    CallGuarded([&] { handler(message); });
  } else {
    DefaultHandler(message);
  }
  return message.Result;
}

void TForm::DefaultHandler(TMessage& message) {
  if (OnDefaultHandler) OnDefaultHandler(message);
}

bool TForm::SetStoredProperty(const std::string& name, const TStoredValue& value) {
  using Kind = TStoredValue::Kind;
  const int number = static_cast<int>(value.integer);
  if (value.kind == Kind::Integer) {
    if (name == "ClientWidth") return SetClientWidth(number), true;
    if (name == "ClientHeight") return SetClientHeight(number), true;
    if (name == "Left") return Widget()->move(number, Widget()->y()), FrameMoved(), true;
    if (name == "Top") return Widget()->move(Widget()->x(), number), FrameMoved(), true;
    if (name == "PixelsPerInch" || name == "TextHeight") return true;  // designer facts
  }
  if (name == "BorderStyle" && value.kind == Kind::Identifier) {
    static const std::map<std::string, TFormBorderStyle> styles = {
        {"bsNone", bsNone}, {"bsSingle", bsSingle}, {"bsSizeable", bsSizeable},
        {"bsDialog", bsDialog}, {"bsToolWindow", bsToolWindow}, {"bsSizeToolWin", bsSizeToolWin}};
    auto it = styles.find(value.text);
    return it != styles.end() ? (SetBorderStyle(it->second), true) : false;
  }
  if (name == "BorderIcons" && value.kind == Kind::Set) {
    TBorderIcons icons = 0;
    for (const auto& item : value.items) {
      if (item == "biSystemMenu") icons |= biSystemMenu;
      else if (item == "biMinimize") icons |= biMinimize;
      else if (item == "biMaximize") icons |= biMaximize;
      else if (item == "biHelp") icons |= biHelp;
      else return false;
    }
    return SetBorderIcons(icons), true;
  }
  if (name == "Position" && value.kind == Kind::Identifier) {
    if (value.text == "poDesigned") return FPosition = poDesigned, true;
    if (value.text == "poDefault") return FPosition = poDefault, true;
    if (value.text == "poScreenCenter") return FPosition = poScreenCenter, true;
    return false;
  }
  if (auto flag = value.Bool()) {
    if (name == "KeyPreview") return FKeyPreview = *flag, true;
    if (name == "Scaled" || name == "OldCreateOrder") return true;  // designer facts
  }
  auto bindEvent = [&](auto& event) {
    using Handler = std::decay_t<decltype(event)>;
    auto* handler = std::any_cast<Handler>(&value.handler);
    return handler ? (event = *handler, true) : false;
  };
  if (name == "OnCreate") return bindEvent(OnCreate);
  if (name == "OnDestroy") return bindEvent(OnDestroy);
  if (name == "OnShow") return bindEvent(OnShow);
  if (name == "OnResize") return bindEvent(OnResize);
  if (name == "OnPaint") return bindEvent(OnPaint);
  if (name == "OnKeyDown") return bindEvent(OnKeyDown);
  return TWinControl::SetStoredProperty(name, value);
}

// ---------------------------------------------------------------------------------------------

struct TApplication::Private {
  std::unique_ptr<QApplication> ownApp;
  bool initialized = false;
};

TApplication::TApplication() : TComponent(nullptr), d(std::make_unique<Private>()) {}
TApplication::~TApplication() = default;

void TApplication::Initialize() {
  if (d->initialized) return;
  d->initialized = true;
  if (!QApplication::instance()) {
    // Under Wayland the program runs through XWayland: its gestures need X11.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "xcb", 0);
    static int argc = 1;
    static char name[] = "Kestrelbox";
    static char* argv[] = {name, nullptr};
    d->ownApp = std::make_unique<QApplication>(argc, argv);
  }
  // libmpv refuses to start under a locale whose decimal separator is not a point.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setQuitOnLastWindowClosed(false);
  // fontconfig maps these Japanese names to a font without Japanese glyphs.
  QFont::insertSubstitutions(QString::fromUtf8("ＭＳ ゴシック"), {"IPAGothic", "IPAPGothic"});
  QFont::insertSubstitutions("MS Gothic", {"IPAGothic", "IPAPGothic"});
  QFont::insertSubstitution("Webdings", "DejaVu Sans");
  CoInitialize(nullptr);
  if (FIcon.Empty()) FIcon.LoadMainIcon();
  if (!FIcon.Empty()) QApplication::setWindowIcon(FIcon.Data()->icon);
}

void TApplication::SetMainForm(TForm* form) {
  FMainForm = form;
  form->Widget()->winId();  // the main form's window exists from its creation on
}

void TApplication::Run() {
  if (FMainForm) {
    FMainForm->Show();
    QApplication::exec();
  }
  DestroyComponents();
  FMainForm = nullptr;
  CoUninitialize();
}

void TApplication::Terminate() { QApplication::quit(); }

void TApplication::ProcessMessages() { QApplication::processEvents(); }

std::string TApplication::Title() const {
  if (!FTitle.empty()) return FTitle;
  char path[MAX_PATH + 1] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string name = path;
  size_t slash = name.find_last_of("\\:");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  name = name.substr(0, name.find('.'));
  for (size_t i = 1; i < name.size(); ++i) {
    if (name[i] >= 'A' && name[i] <= 'Z') name[i] = static_cast<char>(name[i] - 'A' + 'a');
  }
  return name;
}

HWND TApplication::Handle() const { return const_cast<TApplication*>(this); }
