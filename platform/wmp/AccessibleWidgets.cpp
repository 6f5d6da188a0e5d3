// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wmp/AccessibleWidgets.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

#include "platform/wmp/TimeLabel.h"

namespace {

// Gives the player's widgets their interfaces for assistive technology. Constructing one of the
// widgets installs PlayerInterface, once per process; Qt then hands it an object, and the object's
// class decides which adapter is made. The adapters keep no copy of a value or text but read the
// widget when asked, so answers follow its present state. Changes travel the other way: the
// slider's adapter moves the slider, and a value set directly is also reported through onValueSet.
class SliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit SliderAccessible(AccessibleSlider* slider)
      : QAccessibleWidget(slider, QAccessible::Slider) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast matters: with two base classes the value interface lies at another address than
    // this object's first base, and a void pointer cannot be adjusted later.
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Value:
        return ValueText();
      case QAccessible::Description:
        // Qt's AT-SPI bridge carries no value text: the description does, and the tooltip's
        // keys become the help.
        return widget()->accessibleDescription().isEmpty() ? ValueText()
                                                           : widget()->accessibleDescription();
      case QAccessible::Help:
        return widget()->toolTip();
      default:
        return QAccessibleWidget::text(t);
    }
  }

  QStringList actionNames() const override {
    // Added to the inherited actions, which doAction passes back to the base class.
    return QAccessibleWidget::actionNames() << increaseAction() << decreaseAction();
  }
  void doAction(const QString& action) override {
    if (action != increaseAction() && action != decreaseAction()) {
      QAccessibleWidget::doAction(action);
      return;
    }
    // As the arrow keys do, where the slider takes them.
    if (!Slider()->isEnabled()) return;
    // Goes through the slider's own action handling, so its signals tell of the step; onValueSet
    // is not called on this path.
    Slider()->triggerAction(action == increaseAction() ? QAbstractSlider::SliderSingleStepAdd
                                                       : QAbstractSlider::SliderSingleStepSub);
  }

  QVariant currentValue() const override { return Slider()->value(); }
  void setCurrentValue(const QVariant& value) override {
    AccessibleSlider* slider = Slider();
    if (!slider->isEnabled()) return;  // no hand moves a slider that is off
    slider->setValue(value.toInt());   // clamped to the range; tells valueChanged
    // Reads the value back instead of passing on the request: asking for 150 on a range of 0 to
    // 100 reports 100. It is called even when the value did not change.
    if (slider->onValueSet) slider->onValueSet(slider->value());
  }
  QVariant maximumValue() const override { return Slider()->maximum(); }
  QVariant minimumValue() const override { return Slider()->minimum(); }
  QVariant minimumStepSize() const override { return Slider()->singleStep(); }

 private:
  // The cast holds because the constructor accepts nothing but an AccessibleSlider.
  AccessibleSlider* Slider() const { return static_cast<AccessibleSlider*>(widget()); }
  QString ValueText() const {
    const AccessibleSlider* slider = Slider();
    return slider->valueText ? slider->valueText(slider->value(), slider->maximum())
                             : QString::number(slider->value());
  }
};

class AlertAccessible : public QAccessibleWidget {
 public:
  explicit AlertAccessible(AlertLabel* label)
      : QAccessibleWidget(label, QAccessible::AlertMessage) {}
  QString text(QAccessible::Text t) const override {
    // A name set explicitly on the label wins; only without one does the shown text serve as the
    // name.
    if (t != QAccessible::Name || !widget()->accessibleName().isEmpty()) {
      return QAccessibleWidget::text(t);
    }
    return static_cast<AlertLabel*>(widget())->text();
  }
};

// The times on the bar: text named "Time", whose value is what it shows.
class TimesAccessible : public QAccessibleWidget {
 public:
  explicit TimesAccessible(TimeLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    // Both roles return the shown text, so a reader that gets no value still finds the times in
    // the description.
    if (t == QAccessible::Value || t == QAccessible::Description) {
      return static_cast<TimeLabel*>(widget())->Text();
    }
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* PlayerInterface(const QString&, QObject* object) {
  if (auto* times = dynamic_cast<TimeLabel*>(object)) return new TimesAccessible(times);
  if (auto* slider = dynamic_cast<AccessibleSlider*>(object)) return new SliderAccessible(slider);
  if (auto* picture = dynamic_cast<PictureSurface*>(object)) {
    return new QAccessibleWidget(picture, QAccessible::Graphic);
  }
  if (auto* alert = dynamic_cast<AlertLabel*>(object)) return new AlertAccessible(alert);
  // Null tells Qt to go on to its other factories, so ordinary widgets keep their standard
  // interfaces.
  return nullptr;
}

// After the application object's own factories, so that this one is asked first.
void InstallPlayerAccessibility() {
  // The static's initializer runs once however many widgets are built. The comma supplies a value,
  // as installFactory returns none.
  static const bool installed = (QAccessible::installFactory(&PlayerInterface), true);
  (void)installed;
}

}  // namespace

AccessibleSlider::AccessibleSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent) {
  // Installed during construction, so the factory is in place before Qt can ask about the finished
  // slider.
  InstallPlayerAccessibility();
}

PictureSurface::PictureSurface(QWidget* parent) : QWidget(parent) {
  InstallPlayerAccessibility();
}

AlertLabel::AlertLabel(QWidget* parent) : QLabel(parent) {
  InstallPlayerAccessibility();
}

void AlertLabel::Alert(const QString& text) {
  setText(text);
  show();
  // Sent after the text is set and the label shown, so a reader that reacts to the alert by asking
  // for its name gets the new message.
  QAccessibleEvent event(this, QAccessible::Alert);
  QAccessible::updateAccessibility(&event);
}
