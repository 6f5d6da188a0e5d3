// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>
#include <cstdlib>

#include "platform/com/com.h"
#include "platform/host/heap.h"
#include "platform/host/host.h"
#include "platform/host/session_bus.h"
#include "platform/vcl/AccessibleControls.h"
#include "platform/vcl/ErrorBoundary.h"
#include "platform/vcl/FocusRing.h"
#include "platform/vcl/GestureTracker.h"
#include "platform/vcl/LayoutLoader.h"
#include "platform/vcl/ProcessEnd.h"
#include "platform/vcl/QtBridge.h"
#include "platform/vcl/StoredIdents.h"
#include "platform/vcl/Translations.h"
#include "platform/vcl/X11Window.h"
#include "platform/win32/filenames.h"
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

struct TForm::Private {
  std::unique_ptr<GestureTracker> gestures;
  std::unique_ptr<QEventLoop> modalLoop;
  QPainter* erasePainter = nullptr;  // during a paint event
  bool shownOnce = false;
  int frameWidth, frameHeight;  // this window's frame, once known
  int frameLeft = 0, frameTop = 0;
};

namespace {
// The window manager's frame around a form's client area (both sides, title bar included): the
// last one measured on a mapped form, which a form that is not mapped yet also gets.
int g_frameWidth = 8;
int g_frameHeight = 27;
}  // namespace

// Whether a modal show of the form is running.
bool TFormModal(const TForm* form);

// The form's top-level window: tells the form of showing, moving, closing, keys and painting.
class FormWidget : public QWidget, public ControlWidget {
 public:
  explicit FormWidget(TForm* form) : ControlWidget(form, Kind::Form), form_(form) {
    InstallControlAccessibility();
  }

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
    // The background is erased by WM_ERASEBKGND (whose default handling fills it with the
    // form's colour), then OnPaint draws on the canvas. Both are clipped to the form's own
    // surface: Qt paints the children after.
    QPainter painter(this);
    form_->d->erasePainter = &painter;
    form_->Perform(WM_ERASEBKGND);
    form_->d->erasePainter = nullptr;
    if (!form_->OnPaint) return;
    form_->FCanvas.BeginPaint(&painter);
    CallGuarded([this] { form_->OnPaint(form_); });
    form_->FCanvas.EndPaint();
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
      case Qt::Key_Backspace:
        return 0x08;
      case Qt::Key_Tab:
        return 0x09;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        return 0x0D;
      case Qt::Key_Shift:
        return 0x10;
      case Qt::Key_Control:
        return 0x11;
      case Qt::Key_Alt:
        return 0x12;
      case Qt::Key_Escape:
        return 0x1B;
      case Qt::Key_Space:
        return 0x20;
      case Qt::Key_PageUp:
        return 0x21;
      case Qt::Key_PageDown:
        return 0x22;
      case Qt::Key_End:
        return 0x23;
      case Qt::Key_Home:
        return 0x24;
      case Qt::Key_Left:
        return 0x25;
      case Qt::Key_Up:
        return 0x26;
      case Qt::Key_Right:
        return 0x27;
      case Qt::Key_Down:
        return 0x28;
      case Qt::Key_Insert:
        return 0x2D;
      case Qt::Key_Delete:
        return 0x2E;
      default:
        return static_cast<WORD>(key & 0xFF);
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

TForm::TForm(TComponent* AOwner)
    : TWinControl(AOwner, new FormWidget(this)), d(std::make_unique<Private>()) {
  d->frameWidth = g_frameWidth;
  d->frameHeight = g_frameHeight;
  SetColor(clBtnFace);
  SetVisible(false);
  Widget()->setAttribute(Qt::WA_DeleteOnClose, false);
  Widget()->setAttribute(Qt::WA_OpaquePaintEvent);  // the erase message paints the background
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
  AskFrameExtents();
  if (OnCreate) CallGuarded([this] { OnCreate(this); });
}

// Before a window is first mapped, X11 does not know its frame: the window manager tells it
// when asked. Without an answer, the frame of the last mapped form stands in.
void TForm::AskFrameExtents() {
  auto* x11App = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11App || !x11App->display()) return;
  int extents[4] = {};  // left, right, top, bottom
  if (!x11::RequestFrameExtents(x11App->display(), Widget()->winId(), extents, 200)) return;
  d->frameWidth = extents[0] + extents[1];
  d->frameHeight = extents[2] + extents[3];
  d->frameLeft = extents[0];
  d->frameTop = extents[2];
  StoreBounds(FramePosition().x(), FramePosition().y(), Widget()->width() + d->frameWidth,
              Widget()->height() + d->frameHeight);
}

void TForm::MoveFrame(int left, int top) {
  // The position is the frame's. Qt takes it so for a window not created yet, and for a mapped
  // one whose frame it knows; a created window that is not mapped yet it places by its client
  // area, which stands inside the frame the window manager announced.
  if (PlacedByClient())
    Widget()->move(left + d->frameLeft, top + d->frameTop);
  else
    Widget()->move(left, top);
  FrameMoved();
}

bool TForm::PlacedByClient() const {
  return Widget()->internalWinId() && !Widget()->isVisible();
}

QPoint TForm::FramePosition() const {
  if (PlacedByClient()) return Widget()->pos() - QPoint(d->frameLeft, d->frameTop);
  return Widget()->pos();
}

int TForm::ClientWidth() const {
  return Widget()->width();
}
int TForm::ClientHeight() const {
  return Widget()->height();
}

void TForm::SetClientWidth(int width) {
  SetClientSize(width, Widget()->height());
}

void TForm::SetClientHeight(int height) {
  SetClientSize(Widget()->width(), height);
}

void TForm::SetClientSize(int width, int height) {
  // A fixed frame holds the size as its constraint too; it moves with the size.
  if (FBorderStyle == bsSingle || FBorderStyle == bsDialog)
    Widget()->setFixedSize(width, height);
  else
    Widget()->resize(width, height);
  // A hidden window hears of its new size only when shown: the outer size is known now.
  StoreBounds(FramePosition().x(), FramePosition().y(), width + d->frameWidth,
              height + d->frameHeight);
  Realign();
}

void TForm::SetBounds(int left, int top, int width, int height) {
  MoveFrame(left, top);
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
  // The application's taskbar presence comes back whenever a dialog is shown or hidden while
  // the main form is visible; a dialog that wants it hidden hides it again as it shows.
  TForm* main = Application->MainForm();
  if (main && main != this && visible != Widget()->isVisible() && main->Visible()) {
    Application->ShowTaskbarPresence(true);
  }
  TControl::SetVisible(visible);
  Widget()->setVisible(visible);
}

bool TForm::WindowExists() const {
  return true;
}

void TForm::ApplyFitSize(int width, int height) {
  if (width != ClientWidth() || height != ClientHeight()) SetClientSize(width, height);
}

void TForm::ApplyCaption() {
  Widget()->setWindowTitle(AnsiToQString(Caption()));
  // The main form is named after the application; its caption describes it.
  if (Application->MainForm() == this) AnnounceDescriptionChange(Widget());
}

void TForm::ApplyColor() {
  Widget()->update();
}

void TForm::Resized() {
  const QRect frame = Widget()->frameGeometry();
  if (Widget()->isVisible() && frame.width() > Widget()->width()) {
    g_frameWidth = d->frameWidth = frame.width() - Widget()->width();
    g_frameHeight = d->frameHeight = frame.height() - Widget()->height();
  }
  StoreBounds(FramePosition().x(), FramePosition().y(), Widget()->width() + d->frameWidth,
              Widget()->height() + d->frameHeight);
  if (d->gestures) d->gestures->WindowChanged();
  if (OnResize) CallGuarded([this] { OnResize(this); });
}

void TForm::FrameMoved() {
  StoreBounds(FramePosition().x(), FramePosition().y(), Width(), Height());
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
  // The tracker delivers each end from its timer, once the window manager's last ConfigureNotify
  // of the gesture is in (GestureTiming::kFinalConfigure), and dies with the form.
  d->gestures = GestureTracker::Create(Widget(), [this] { Perform(WM_EXITSIZEMOVE); });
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

bool TFormModal(const TForm* form) {
  return form->d->modalLoop != nullptr;
}

void TForm::Close() {
  Widget()->close();
}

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
  if (message.Msg == WM_ERASEBKGND && d->erasePainter) {
    d->erasePainter->fillRect(Widget()->rect(), ToQColor(Color()));
    message.Result = 1;
  }
  if (OnDefaultHandler) OnDefaultHandler(message);
}

bool TForm::SetStoredProperty(const std::string& name, const TStoredValue& value) {
  using namespace stored;
  using C = TForm;
  static const TPropertyTable<C> properties = {
      {"ClientWidth", Property<C>(Integer, [](C& c, int v) { c.SetClientWidth(v); })},
      {"ClientHeight", Property<C>(Integer, [](C& c, int v) { c.SetClientHeight(v); })},
      {"Left", Property<C>(Integer, [](C& c, int v) { c.MoveFrame(v, c.Top()); })},
      {"Top", Property<C>(Integer, [](C& c, int v) { c.MoveFrame(c.Left(), v); })},
      {"BorderStyle", Property<C>(Ident(idents::BorderStyle),
                                  [](C& c, TFormBorderStyle v) { c.SetBorderStyle(v); })},
      {"BorderIcons",
       Property<C>(Set(idents::BorderIcons), [](C& c, TBorderIcons v) { c.SetBorderIcons(v); })},
      {"Position",
       Property<C>(Ident(idents::Position), [](C& c, TPosition v) { c.FPosition = v; })},
      {"KeyPreview", Property<C>(Boolean, [](C& c, bool v) { c.SetKeyPreview(v); })},
      {"OnCreate",
       Property<C>(Handler<TNotifyEvent>, [](C& c, TNotifyEvent v) { c.OnCreate = v; })},
      {"OnDestroy",
       Property<C>(Handler<TNotifyEvent>, [](C& c, TNotifyEvent v) { c.OnDestroy = v; })},
      {"OnShow", Property<C>(Handler<TNotifyEvent>, [](C& c, TNotifyEvent v) { c.OnShow = v; })},
      {"OnResize",
       Property<C>(Handler<TNotifyEvent>, [](C& c, TNotifyEvent v) { c.OnResize = v; })},
      {"OnPaint", Property<C>(Handler<TNotifyEvent>, [](C& c, TNotifyEvent v) { c.OnPaint = v; })},
      {"OnKeyDown", Property<C>(Handler<TKeyEvent>, [](C& c, TKeyEvent v) { c.OnKeyDown = v; })},
      // Facts of the designer, with no effect at run time.
      {"PixelsPerInch", Ignored<C>()},
      {"TextHeight", Ignored<C>()},
      {"OldCreateOrder", Ignored<C>()},
      {"Scaled", Property<C>(Boolean, [](C& c, bool v) { c.FScaled = v; })},
  };
  return properties.Set(*this, name, value) || TWinControl::SetStoredProperty(name, value);
}

// ---------------------------------------------------------------------------------------------

struct TApplication::Private {
  std::unique_ptr<QApplication> ownApp;
  bool initialized = false;
};

namespace {
// Constant-initialised, so that the layer above may install it from its static initialisation.
void (*g_classRegistration)() = nullptr;
}  // namespace

void SetClassRegistration(void (*registerClasses)()) {
  g_classRegistration = registerClasses;
}

TApplication::TApplication() : TComponent(nullptr), d(std::make_unique<Private>()) {}
TApplication::~TApplication() = default;

void TApplication::Initialize() {
  if (d->initialized) return;
  d->initialized = true;
  kbx::host::LimitHeapArenas();
  if (!QApplication::instance()) {
    // Under Wayland the program runs through XWayland: its gestures need X11.
    if (!kbx::host::CurrentHost().EnvironmentValue("QT_QPA_PLATFORM")) {
      setenv("QT_QPA_PLATFORM", "xcb", 0);
    }
    // Qt names the application after argv[0]: the executable's own path.
    static std::string path = kbx::host::CurrentHost().ExecutablePath();
    static int argc = 1;
    static char* argv[] = {path.data(), nullptr};
    // Qt's accessibility bridge connects to the session bus synchronously as the first widgets
    // are made: the bus is checked while the windowing system starts, and settled below.
    kbx::host::BeginSessionBusCheck();
    d->ownApp = std::make_unique<QApplication>(argc, argv);
  }
  QApplication::setQuitOnLastWindowClosed(false);
  InstallTranslations();
  InstallFocusRing();
  InstallFontSubstitutions();
  CoInitialize(nullptr);
  if (g_classRegistration) g_classRegistration();
  if (FIcon.Empty()) FIcon.LoadMainIcon();
  if (!FIcon.Empty()) QApplication::setWindowIcon(FIcon.Data()->icon);
  // Before any widget: a bus that has not answered by now is put out of use (session_bus.h).
  kbx::host::SettleSessionBusCheck();
}

void TApplication::ShowTaskbarPresence(bool shown) {
  if (FTaskbarShown == shown) return;
  FTaskbarShown = shown;
  // X11 has no hidden application window: the main form's window carries the taskbar entry.
  auto* x11App = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (FMainForm && x11App && x11App->display()) {
    x11::SetSkipTaskbar(x11App->display(), FMainForm->Widget()->winId(), !shown);
  }
}

void TApplication::SetMainForm(TForm* form) {
  FMainForm = form;
  form->Widget()->winId();  // the main form's window exists from its creation on
}

void TApplication::Run() {
  if (FMainForm) {
    // A logout's signal quits through the loop; a lost display ends the process cleanly.
    ProcessEndGuard ending;
    FMainForm->Show();
    QApplication::exec();
  }
  DestroyComponents();
  FMainForm = nullptr;
  CoUninitialize();
}

void TApplication::Terminate() {
  QApplication::quit();
}

std::string TApplication::Title() const {
  if (!FTitle.empty()) return FTitle;
  std::string name = ExtractFileName(ExecutableFileName());
  name = name.substr(0, name.find('.'));
  QString title = AnsiToQString(name);
  if (title.isEmpty()) return name;
  // The first character as it stands, every later one in lower case (not only A-Z).
  return QStringToAnsi(title.left(1) + title.mid(1).toLower());
}

HWND TApplication::Handle() const {
  return const_cast<TApplication*>(this);
}
