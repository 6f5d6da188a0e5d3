// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/ExtCtrls.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include "platform/vcl/ErrorBoundary.h"
#include "platform/vcl/QtBridge.h"
#include "platform/vcl/StoredIdents.h"

// Fills the panel with its colour, draws its bevels and centres its caption.
class PanelWidget : public QWidget {
 public:
  // The panel passes itself here before its own members are constructed, so this constructor may
  // only store the pointer.
  explicit PanelWidget(TPanel* panel) : panel_(panel) {}
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(panel_->Color()));
    QRect box = rect();
    for (TBevelCut bevel : {panel_->FBevelOuter, panel_->FBevelInner}) {
      if (bevel == bvNone) continue;
      QColor light(Qt::white), dark(Qt::gray);
      // Raised has white top and left edges and gray bottom and right ones; lowered swaps the two.
      if (bevel == bvLowered) std::swap(light, dark);
      painter.setPen(light);
      painter.drawLine(box.topLeft(), box.topRight());
      painter.drawLine(box.topLeft(), box.bottomLeft());
      painter.setPen(dark);
      painter.drawLine(box.bottomLeft(), box.bottomRight());
      painter.drawLine(box.topRight(), box.bottomRight());
      // Each bevel drawn takes one pixel off every side, so the inner one nests in the outer and
      // the caption is centred in what is left: 185 by 41 with one bevel leaves 183 by 39.
      box.adjust(1, 1, -1, -1);
    }
    if (!panel_->Caption().empty()) {
      painter.setFont(ToQFont(*panel_->Font()));
      painter.setPen(ToQColor(panel_->Font()->Color()));
      painter.drawText(box, Qt::AlignCenter, AnsiToQString(panel_->Caption()));
    }
  }

 private:
  TPanel* panel_;
};

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner, new PanelWidget(this)) {
  SetBounds(0, 0, 185, 41);
}

void TPanel::SetBevelOuter(TBevelCut bevel) {
  FBevelOuter = bevel;
  Widget()->update();
}

void TPanel::SetBevelInner(TBevelCut bevel) {
  FBevelInner = bevel;
  Widget()->update();
}

void TPanel::SetBorderWidth(int width) {
  // A negative width counts as zero. The border changes the client area, so the children are laid
  // out again before the panel is fitted to them.
  FBorderWidth = std::max(0, width);
  Realign();
  FitToChildren();
}

// The caption is painted by PanelWidget from the panel's current text, so a repaint is enough.
void TPanel::ApplyCaption() {
  Widget()->update();
}
void TPanel::ApplyColor() {
  Widget()->update();
}

bool TPanel::SetStoredProperty(const std::string& name, const TStoredValue& value) {
  using namespace stored;
  using C = TPanel;
  static const TPropertyTable<C> properties = {
      {"BevelOuter",
       Property<C>(Ident(idents::Bevel), [](C& c, TBevelCut v) { c.SetBevelOuter(v); })},
      {"BevelInner",
       Property<C>(Ident(idents::Bevel), [](C& c, TBevelCut v) { c.SetBevelInner(v); })},
      {"BorderWidth", Property<C>(Integer, [](C& c, int v) { c.SetBorderWidth(v); })},
      {"AutoSize", Property<C>(Boolean, [](C& c, bool v) { c.SetAutoSize(v); })},
  };
  // The panel's own table is tried first; a name it does not take goes on to the base class.
  return properties.Set(*this, name, value) || TWinControl::SetStoredProperty(name, value);
}

TIcon::TIcon() : d(std::make_unique<Private>()) {}
TIcon::~TIcon() = default;

bool TIcon::LoadMainIcon() {
  QIcon icon;
  // Every embedded file is added to the same icon, which lets Qt pick among their sizes when a
  // pixmap is asked for. With no files the icon stays null, replaces the previous one all the
  // same, and the result is false.
  for (const QFileInfo& file : QDir(":/mainicon").entryInfoList(QDir::Files)) {
    icon.addFile(file.filePath());
  }
  d->icon = icon;
  return !d->icon.isNull();
}

void TIcon::Assign(const TIcon& other) {
  d->icon = other.d->icon;
}
bool TIcon::Empty() const {
  return d->icon.isNull();
}

TImage::TImage(TComponent* AOwner) : TControl(AOwner, new QLabel) {
  SetBounds(0, 0, 105, 105);
}

void TImage::SetIcon(const TIcon& icon) {
  auto* label = static_cast<QLabel*>(Widget());
  // The pixmap is made for the control's size at this moment, so the bounds should be set before
  // the icon.
  label->setPixmap(icon.Data()->icon.pixmap(Width(), Height()));
}

struct TTimer::Private {
  QTimer timer;
};

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), d(std::make_unique<Private>()) {
  // OnTimer is looked up at each tick, so it may be assigned or replaced while the timer runs. The
  // captured pointer cannot outlive the component, because the QTimer belongs to it.
  QObject::connect(&d->timer, &QTimer::timeout, [this] {
    if (OnTimer) CallGuarded([this] { OnTimer(this); });
  });
  // With the default fields this starts a one-second timer at construction, even before a handler
  // is set.
  Update();
}

TTimer::~TTimer() = default;

void TTimer::SetInterval(unsigned interval) {
  FInterval = interval;
  Update();
}

void TTimer::SetEnabled(bool enabled) {
  FEnabled = enabled;
  Update();
}

void TTimer::Update() {
  // Stopping first makes any setter call begin a full period again: at 1000 ms, setting Enabled to
  // true 900 ms into a period puts the next tick 1000 ms away. An interval of 0 leaves the timer
  // stopped, where QTimer itself would fire on each pass of the event loop.
  d->timer.stop();
  if (FEnabled && FInterval > 0) d->timer.start(static_cast<int>(FInterval));
}

bool TTimer::SetStoredProperty(const std::string& name, const TStoredValue& value) {
  using namespace stored;
  using C = TTimer;
  static const TPropertyTable<C> properties = {
      {"Interval",
       Property<C>(Integer, [](C& c, int v) { c.SetInterval(static_cast<unsigned>(v)); })},
      {"Enabled", Property<C>(Boolean, [](C& c, bool v) { c.SetEnabled(v); })},
      {"OnTimer", Property<C>(Handler<TNotifyEvent>, [](C& c, TNotifyEvent v) { c.OnTimer = v; })},
      // A non-visual component keeps a designer position; it has no effect at run time.
      {"Left", Ignored<C>()},
      {"Top", Ignored<C>()},
  };
  return properties.Set(*this, name, value) || TComponent::SetStoredProperty(name, value);
}
