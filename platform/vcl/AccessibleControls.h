// SPDX-License-Identifier: GPL-3.0-or-later
// What the class library's own widgets tell assistive technology (a screen reader, over AT-SPI
// on Linux). Qt's widgets (push buttons, the image) speak for themselves, named by the control's
// hint; the widgets that paint themselves say here what they are:
// - a form is a window, or a dialog while it is shown modally. The main form is named after the
//   application, as on Windows the application's own window, which carries the taskbar entry,
//   bears the title; its caption is its description. Any other form is named by its caption.
// - a label is text named by its caption. A label that answers a click is a link whose press
//   action is that click, through the error boundary as a mouse click is; its hint's long part
//   describes it.
// Qt asks for an object's interface the first time it tells anything about the object, and keeps
// it: a widget is known here by its class, which holds from its construction on.
// Private to the class library.
#pragma once

class QObject;
class TControl;

// A widget of the class library that paints itself, and the control it shows.
class ControlWidget {
 public:
  enum class Kind { Form, Label };
  ControlWidget(TControl* control, Kind kind) : control_(control), kind_(kind) {}
  virtual ~ControlWidget() = default;
  TControl* Control() const { return control_; }
  Kind ControlKind() const { return kind_; }

 private:
  TControl* control_;
  Kind kind_;
};

// Makes the interfaces above known to Qt; called as a widget of the class library is made (the
// application object exists by then). Once is enough; later calls do nothing.
void InstallControlAccessibility();

// Tells assistive technology that the name, or the description, of `object` has changed.
void AnnounceNameChange(QObject* object);
void AnnounceDescriptionChange(QObject* object);
