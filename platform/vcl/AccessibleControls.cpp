// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/AccessibleControls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMetaObject>
#include <QWidget>

#include "platform/vcl/Forms.h"
#include "platform/vcl/QtBridge.h"
#include "platform/vcl/StdCtrls.h"

// Whether a modal show of the form is running (Forms.cpp).
bool TFormModal(const TForm* form);

namespace {

// Whether `widget` still shows its control: while the widget is being destroyed (after its
// control's own parts have gone) it is a bare QWidget, and only Qt's defaults hold.
bool ShowsControl(const QWidget* widget) {
  return dynamic_cast<const ControlWidget*>(widget) != nullptr;
}

}  // namespace

// A label: text, or a link when it answers a click.
class LabelAccessible : public QAccessibleWidget {
 public:
  LabelAccessible(QWidget* widget, TLabel* label)
      : QAccessibleWidget(widget, QAccessible::StaticText), label_(label) {}

  QAccessible::Role role() const override {
    return IsLink() ? QAccessible::Link : QAccessible::StaticText;
  }
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name || !ShowsControl(widget())) return QAccessibleWidget::text(t);
    const QString name = widget()->accessibleName();
    return name.isEmpty() ? AnsiToQString(label_->Caption()) : name;
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.linked = IsLink();
    return state;
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (IsLink()) names.prepend(pressAction());
    return names;
  }
  void doAction(const QString& action) override {
    if (action != pressAction() || !IsLink()) {
      QAccessibleWidget::doAction(action);
      return;
    }
    // No click reaches a label that is not shown.
    if (!widget()->isVisible()) return;
    // The click, from the event loop as a mouse click comes: the caller (a screen reader waiting
    // on the bus) has its answer before the handler runs, and a handler that shows a modal box
    // keeps nobody waiting. It is dropped if the label goes first.
    TLabel* label = label_;
    QMetaObject::invokeMethod(
        widget(), [label] { label->Click(); }, Qt::QueuedConnection);
  }
  QStringList keyBindingsForAction(const QString& action) const override {
    if (action == pressAction()) return {};
    return QAccessibleWidget::keyBindingsForAction(action);
  }

 private:
  bool IsLink() const { return ShowsControl(widget()) && static_cast<bool>(label_->OnClick); }
  TLabel* label_;
};

// A form: a window, or a dialog while shown modally.
class FormAccessible : public QAccessibleWidget {
 public:
  FormAccessible(QWidget* widget, TForm* form)
      : QAccessibleWidget(widget, QAccessible::Window), form_(form) {}

  QAccessible::Role role() const override {
    return Modal() ? QAccessible::Dialog : QAccessible::Window;
  }
  QString text(QAccessible::Text t) const override {
    const bool main = ShowsControl(widget()) && Application && Application->MainForm() == form_;
    switch (t) {
      case QAccessible::Name:
        if (!widget()->accessibleName().isEmpty()) return widget()->accessibleName();
        return main ? AnsiToQString(Application->Title()) : widget()->windowTitle();
      case QAccessible::Description:
        if (!widget()->accessibleDescription().isEmpty()) return widget()->accessibleDescription();
        return main ? widget()->windowTitle() : QString();
      default:
        return QAccessibleWidget::text(t);
    }
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.modal = Modal();
    return state;
  }

 private:
  bool Modal() const { return ShowsControl(widget()) && TFormModal(form_); }
  TForm* form_;
};

namespace {

QAccessibleInterface* ControlInterface(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  auto* shown = dynamic_cast<ControlWidget*>(object);
  if (!widget || !shown) return nullptr;
  switch (shown->ControlKind()) {
    case ControlWidget::Kind::Form:
      return new FormAccessible(widget, static_cast<TForm*>(shown->Control()));
    case ControlWidget::Kind::Label:
      return new LabelAccessible(widget, static_cast<TLabel*>(shown->Control()));
  }
  return nullptr;
}

void Announce(QObject* object, QAccessible::Event what) {
  QAccessibleEvent event(object, what);
  QAccessible::updateAccessibility(&event);
}

}  // namespace

void InstallControlAccessibility() {
  // After the application object's own factories, so that this one is asked first.
  static const bool installed = (QAccessible::installFactory(&ControlInterface), true);
  (void)installed;
}

void AnnounceNameChange(QObject* object) {
  Announce(object, QAccessible::NameChanged);
}

void AnnounceDescriptionChange(QObject* object) {
  Announce(object, QAccessible::DescriptionChanged);
}
