// SPDX-License-Identifier: GPL-3.0-or-later
// Widgets of the player's window that tell assistive technology (a screen reader, over AT-SPI on
// Linux) more than Qt's own widgets do:
// - a slider whose value a listener hears as text ("1:02 of 2:00", "50%") and that takes a value
//   set through assistive technology as the user's own choice, as the end of a drag or a key is;
// - the picture: an image, named for what it shows;
// - a message that is announced as it appears.
// Qt asks for an object's interface the first time it tells anything about the object and keeps
// it; these widgets are known by their classes, which hold from their construction on.
#pragma once
#include <QLabel>
#include <QSlider>
#include <QWidget>
#include <functional>

class AccessibleSlider : public QSlider {
 public:
  explicit AccessibleSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

  // The value as a listener hears it, given the slider's maximum; the number itself when unset.
  std::function<QString(int value, int maximum)> valueText;
  // A value that assistive technology set (the slider shows it already, and has told
  // valueChanged); unset, the slider's own signals are all there is.
  std::function<void(int value)> onValueSet;
};

// A picture that something else may draw into; its accessible name says what it shows.
class PictureSurface : public QWidget {
 public:
  explicit PictureSurface(QWidget* parent = nullptr);
};

// A message to the user: an alert, named by its text.
class AlertLabel : public QLabel {
 public:
  explicit AlertLabel(QWidget* parent = nullptr);
  // Shows `text` and tells assistive technology at once.
  void Alert(const QString& text);
};
