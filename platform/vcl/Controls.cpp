// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/Controls.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "platform/vcl/ErrorBoundary.h"
#include "platform/vcl/QtBridge.h"
#include "platform/vcl/StoredIdents.h"
#include "platform/vcl/Translations.h"

// Watches a control's widget for what Qt tells as events: size changes and clicks.
class ControlEventFilter : public QObject {
 public:
  explicit ControlEventFilter(TControl* control) : control_(control) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != control_->Widget()) return false;
    switch (event->type()) {
      case QEvent::Resize:
        // Children are laid out before the control hears of its new size, so Resized finds them in
        // place.
        if (auto* container = dynamic_cast<TWinControl*>(control_)) container->Realign();
        control_->Resized();
        break;
      case QEvent::Show:
        // The window exists from here on: a pending auto-size takes effect.
        if (auto* container = dynamic_cast<TWinControl*>(control_)) container->FitToChildren();
        break;
      case QEvent::PaletteChange:
      case QEvent::ApplicationPaletteChange:
        // System colours are resolved as the control paints: a new desktop theme repaints it.
        control_->Widget()->update();
        break;
      case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A release outside the widget cancels the click: on a widget 80 wide, x = 79 still counts
        // and x = 80 does not.
        if (control_->ClicksOnRelease() && mouse->button() == Qt::LeftButton &&
            control_->Widget()->rect().contains(mouse->position().toPoint())) {
          control_->Click();
        }
        break;
      }
      default:
        break;
    }
    // False lets the widget handle the event itself as well; the filter only listens.
    return false;
  }

 private:
  TControl* control_;
};

struct TControl::Private {
  // Becomes null when Qt deletes the widget first, for instance along with its parent widget, so
  // it is tested before use and never deleted twice.
  QPointer<QWidget> widget;
  std::unique_ptr<ControlEventFilter> filter;
};

TControl::TControl(TComponent* AOwner, QWidget* widget)
    : TComponent(AOwner), d(std::make_unique<Private>()) {
  d->widget = widget;
  d->filter = std::make_unique<ControlEventFilter>(this);
  widget->installEventFilter(d->filter.get());
  // A change made through Font() gives the control a font of its own, which ends its following of
  // the parent; ParentChanged has to get round this handler.
  FFont.OnChange = [this] {
    FParentFont = false;
    ApplyFont();
  };
}

TControl::~TControl() {
  // Leaves the parent first, so that its list keeps no pointer to this control and its aligned
  // children close the gap.
  SetParent(nullptr);
  if (d->widget) {
    // The filter goes before the widget does, or events sent during the deletion would reach a
    // control that is already partly destroyed.
    d->widget->removeEventFilter(d->filter.get());
    delete d->widget.data();
  }
}

QWidget* TControl::Widget() const {
  return d->widget.data();
}

// Moves the control between the parents' child lists and its widget between their widgets. Both
// parents are realigned, the old one to close the gap and the new one to make room. The control
// goes to the end of the new list, which decides its place among children of equal alignment.
void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  if (FParent) {
    auto& siblings = FParent->FControls;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    if (d->widget) d->widget->setParent(nullptr);
    FParent->Realign();
  }
  FParent = parent;
  if (FParent) {
    FParent->FControls.push_back(this);
    if (d->widget) {
      d->widget->setParent(FParent->Widget());
      ApplyGeometry();
      // Qt hides a widget when its parent changes, so the recorded visibility has to be applied
      // again.
      d->widget->setVisible(FVisible);
    }
    ParentChanged();
    FParent->Realign();
  }
}

void TControl::SetBounds(int left, int top, int width, int height) {
  FLeft = left;
  FTop = top;
  FWidth = std::max(0, width);
  FHeight = std::max(0, height);
  ApplyGeometry();
  // The widget's resize event cannot be relied on here, since a hidden widget gets it only when
  // shown.
  if (auto* container = dynamic_cast<TWinControl*>(this)) container->Realign();
  // The parent overrules the bounds of an aligned child except for the extent its alignment keeps.
  // An alTop child given (5, 5, 50, 30), alone in a borderless parent 200 wide, ends at (0, 0,
  // 200, 30).
  if (FParent && FAlign != alNone) FParent->Realign();
  if (FParent) FParent->ChildChanged();
}

// Positions are relative to the parent's top-left corner; only aligned children keep out of
// its borders (Realign).
void TControl::ApplyGeometry() {
  if (!d->widget) return;
  d->widget->setGeometry(FLeft, FTop, FWidth, FHeight);
}

void TControl::SetAlign(TAlign align) {
  FAlign = align;
  if (FParent) FParent->Realign();
}

void TControl::SetVisible(bool visible) {
  FVisible = visible;
  // Showing a widget without a parent would open it as a window of its own, so the wish is only
  // recorded until SetParent applies it. Hiding takes effect at once.
  if (d->widget && (FParent || !visible)) d->widget->setVisible(visible);
  if (FParent && FAlign != alNone) FParent->Realign();
  if (FParent) FParent->ChildChanged();
}

void TControl::SetCaption(const std::string& caption) {
  FCaption = caption;
  ApplyCaption();
}

void TControl::SetColor(TColor color) {
  FColor = color;
  // A colour set here is the control's own. ParentChanged writes FColor directly instead of
  // calling this, so that following the parent stays on.
  FParentColor = false;
  ApplyColor();
  if (auto* container = dynamic_cast<TWinControl*>(this)) {
    for (int i = 0; i < container->ControlCount(); ++i) container->Controls(i)->ParentChanged();
  }
}

void TControl::SetParentColor(bool value) {
  // Turning this on takes the parent's colour at once if there is a parent; turning it off keeps
  // the present colour.
  FParentColor = value;
  ParentChanged();
}

void TControl::SetParentFont(bool value) {
  FParentFont = value;
  ParentChanged();
}

void TControl::ParentChanged() {
  if (!FParent) return;
  if (FParentColor) {
    FColor = FParent->Color();
    ApplyColor();
  }
  if (FParentFont) {
    // The handler is set aside during the copy, because running it would clear FParentFont and the
    // control would stop following its parent.
    auto handler = std::move(FFont.OnChange);
    FFont.Assign(*FParent->Font());
    FFont.OnChange = std::move(handler);
    ApplyFont();
  }
  if (auto* container = dynamic_cast<TWinControl*>(this)) {
    // Passes the change down the tree, including a change of colour alone, which ApplyFont would
    // not carry.
    for (int i = 0; i < container->ControlCount(); ++i) container->Controls(i)->ParentChanged();
  }
}

void TControl::ApplyFont() {
  if (d->widget) d->widget->setFont(ToQFont(FFont));
  if (auto* container = dynamic_cast<TWinControl*>(this)) {
    for (int i = 0; i < container->ControlCount(); ++i) container->Controls(i)->ParentChanged();
  }
}

void TControl::SetCursor(TCursor cursor) {
  FCursor = cursor;
  if (!d->widget) return;
  if (cursor == crHandPoint)
    d->widget->setCursor(Qt::PointingHandCursor);
  else
    d->widget->unsetCursor();
}

std::string GetShortHint(const std::string& hint) {
  // Without a bar, find gives npos and substr returns the whole hint; "|Long" gives an empty short
  // part.
  return hint.substr(0, hint.find('|'));
}

std::string GetLongHint(const std::string& hint) {
  const auto bar = hint.find('|');
  // Only the first bar divides, so "a|b|c" gives "b|c".
  return bar == std::string::npos ? hint : hint.substr(bar + 1);
}

void TControl::ApplyHint() {
  if (!d->widget) return;
  d->widget->setToolTip(FShowHint ? LayoutText(*this, GetShortHint(FHint)) : QString());
  ApplyAccessibleHint();
}

// Relies on ApplyHint having checked that the widget exists.
void TControl::ApplyAccessibleHint() {
  d->widget->setAccessibleName(LayoutText(*this, GetShortHint(FHint)));
  // GetLongHint returns the whole hint when there is no bar, so without this test the description
  // would repeat the name.
  const bool described = FHint.find('|') != std::string::npos;
  d->widget->setAccessibleDescription(described ? LayoutText(*this, GetLongHint(FHint))
                                                : QString());
}

void TControl::SetTabOrder(int order) {
  // Only recorded: keyboard focus follows it once ApplyTabOrder runs on a containing control.
  FTabOrder = order;
}

void TControl::Click() {
  if (OnClick) CallGuarded([this] { OnClick(this); });
}

bool TControl::SetStoredProperty(const std::string& name, const TStoredValue& value) {
  using namespace stored;
  using C = TControl;
  // Built once and shared by all controls, so the setters take the control as an argument. They
  // have their usual side effects, which makes the order of stored values matter: Color clears
  // ParentColor, and a true ParentColor read after it takes the parent's colour again.
  static const TPropertyTable<C> properties = {
      {"Left", Property<C>(Integer, [](C& c, int v) { c.SetLeft(v); })},
      {"Top", Property<C>(Integer, [](C& c, int v) { c.SetTop(v); })},
      {"Width", Property<C>(Integer, [](C& c, int v) { c.SetWidth(v); })},
      {"Height", Property<C>(Integer, [](C& c, int v) { c.SetHeight(v); })},
      {"TabOrder", Property<C>(Integer, [](C& c, int v) { c.SetTabOrder(v); })},
      {"Caption", Property<C>(Text, [](C& c, const std::string& v) { c.SetCaption(v); })},
      {"Hint", Property<C>(Text, [](C& c, const std::string& v) { c.SetHint(v); })},
      {"Align", Property<C>(Ident(idents::Align), [](C& c, TAlign v) { c.SetAlign(v); })},
      {"Color", Property<C>(IdentOrInteger(idents::Color), [](C& c, TColor v) { c.SetColor(v); })},
      {"Font.Color",
       Property<C>(IdentOrInteger(idents::Color), [](C& c, TColor v) { c.Font()->SetColor(v); })},
      {"Font.Name", Property<C>(Text, [](C& c, const std::string& v) { c.Font()->SetName(v); })},
      {"Font.Height", Property<C>(Integer, [](C& c, int v) { c.Font()->SetHeight(v); })},
      {"Font.Charset", Property<C>(IdentOrInteger(idents::Charset),
                                   [](C& c, TFontCharset v) { c.Font()->SetCharset(v); })},
      {"Font.Style",
       Property<C>(Set(idents::FontStyle), [](C& c, TFontStyles v) { c.Font()->SetStyle(v); })},
      {"Cursor", Property<C>(Ident(idents::Cursor), [](C& c, TCursor v) { c.SetCursor(v); })},
      {"Visible", Property<C>(Boolean, [](C& c, bool v) { c.SetVisible(v); })},
      {"ParentColor", Property<C>(Boolean, [](C& c, bool v) { c.SetParentColor(v); })},
      {"ParentFont", Property<C>(Boolean, [](C& c, bool v) { c.SetParentFont(v); })},
      {"ShowHint", Property<C>(Boolean, [](C& c, bool v) { c.SetShowHint(v); })},
      {"OnClick", Property<C>(Handler<TNotifyEvent>, [](C& c, TNotifyEvent v) { c.OnClick = v; })},
  };
  return properties.Set(*this, name, value) || TComponent::SetStoredProperty(name, value);
}

TWinControl::TWinControl(TComponent* AOwner, QWidget* widget) : TControl(AOwner, widget) {}

void TWinControl::Realign() {
  // The four edges bound the space still free, and each placed child cuts its strip off. In a 200
  // by 100 area without inset, an alTop child 20 high gets (0, 0, 200, 20), an alLeft child 50
  // wide then gets (0, 20, 50, 80), and alClient is left with (50, 20, 150, 80).
  int left = ClientInset(), top = ClientInset();
  int right = left + ClientWidth(), bottom = top + ClientHeight();
  // Writes the bounds directly, because SetBounds on an aligned child would call this Realign
  // again without end. Sizes stop at zero when the children need more than there is.
  auto place = [](TControl* c, int l, int t, int w, int h) {
    c->FLeft = l;
    c->FTop = t;
    c->FWidth = std::max(0, w);
    c->FHeight = std::max(0, h);
    c->ApplyGeometry();
    // A hidden widget hears of its new size only when shown: align its children now.
    if (auto* container = dynamic_cast<TWinControl*>(c)) container->Realign();
  };
  // Alignment ranks before list order, which counts only within one pass: the first alBottom child
  // lies lowest and the next one above it. Children with alNone fall in no pass and stay where
  // they are.
  for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (TControl* c : FControls) {
      if (c->FAlign != pass || !c->FVisible) continue;
      switch (pass) {
        case alTop:
          place(c, left, top, right - left, c->FHeight);
          top += c->FHeight;
          break;
        case alBottom:
          place(c, left, bottom - c->FHeight, right - left, c->FHeight);
          bottom -= c->FHeight;
          break;
        case alLeft:
          place(c, left, top, c->FWidth, bottom - top);
          left += c->FWidth;
          break;
        case alRight:
          place(c, right - c->FWidth, top, c->FWidth, bottom - top);
          right -= c->FWidth;
          break;
        case alClient:
          // Takes nothing off the free space, so several alClient children lie on top of each
          // other.
          place(c, left, top, right - left, bottom - top);
          break;
        default:
          break;
      }
    }
  }
}

void TWinControl::ApplyTabOrder() {
  std::vector<TControl*> ordered;
  for (TControl* c : FControls) {
    // A negative order, the initial value, leaves the child out of the chain.
    if (c->TabOrder() >= 0) ordered.push_back(c);
  }
  // Stable, so that children with equal orders keep their list order.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
  for (size_t i = 1; i < ordered.size(); ++i) {
    QWidget::setTabOrder(ordered[i - 1]->Widget(), ordered[i]->Widget());
  }
  for (TControl* c : FControls) {
    if (auto* container = dynamic_cast<TWinControl*>(c)) container->ApplyTabOrder();
  }
}

HWND TWinControl::Handle() const {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(Widget()->winId()));
}

bool TWinControl::WindowExists() const {
  // Qt counts a widget as visible only when its ancestors are shown too, so a fit asked for
  // earlier waits for the Show event in the filter.
  return Widget() && Widget()->isVisible();
}

void TWinControl::SetAutoSize(bool value) {
  FAutoSize = value;
  FitToChildren();
}

void TWinControl::ChildChanged() {
  // Changes that the fit itself brings about must not start another one.
  if (!FFitting) FitToChildren();
}

void TWinControl::FitToChildren() {
  if (!FAutoSize || FFitting || !WindowExists()) return;
  int left = 0, top = 0, right = 0, bottom = 0;
  bool any = false;
  for (TControl* c : FControls) {
    if (!c->FVisible) continue;
    // The first visible child starts the box; starting from zeros would always draw the origin
    // into it.
    if (!any) {
      left = c->FLeft, top = c->FTop, right = c->FLeft + c->FWidth, bottom = c->FTop + c->FHeight;
      any = true;
    } else {
      left = std::min(left, c->FLeft);
      top = std::min(top, c->FTop);
      right = std::max(right, c->FLeft + c->FWidth);
      bottom = std::max(bottom, c->FTop + c->FHeight);
    }
  }
  if (!any) return;
  FFitting = true;
  const int border = BorderWidth();
  // With a border of 2 and children at (10, 10, 30, 20) and (50, 15, 20, 40), the box runs from
  // (10, 10) to (70, 55). Both shifts are -8, the children move to (2, 2) and (42, 7), and the
  // control becomes 64 by 49.
  const int dx = border - left, dy = border - top;
  for (TControl* c : FControls) {
    if (!c->FVisible || (dx == 0 && dy == 0)) continue;
    c->FLeft += dx;
    c->FTop += dy;
    c->ApplyGeometry();
  }
  ApplyFitSize(right - left + 2 * border, bottom - top + 2 * border);
  FFitting = false;
}

void TWinControl::ApplyFitSize(int width, int height) {
  // An unchanged size ends here; otherwise SetBounds also tells the parent, so an auto-sized
  // parent fits itself in turn.
  if (width != Width() || height != Height()) SetBounds(Left(), Top(), width, height);
}
