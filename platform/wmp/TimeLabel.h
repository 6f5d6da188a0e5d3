// SPDX-License-Identifier: GPL-3.0-or-later
// The transport bar's "position / length" text. It never shows a cut text: where the bar leaves
// it too little room it drops the length, and where even the position does not fit it draws it
// in a smaller font.
#pragma once
#include <QWidget>

class TimeLabel : public QWidget {
 public:
  explicit TimeLabel(QWidget* parent);

  // Seconds; redraws only when the text changes.
  void SetTimes(double position, double duration);
  // What it shows at its present width.
  QString Shown() const;
  // Both times, as shown with room enough.
  QString Text() const { return position_ + QStringLiteral(" / ") + length_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont Fitted(const QString& text) const;

  QString position_;
  QString length_;
};

// "m:ss", or "h:mm:ss" from an hour.
QString FormatTime(double seconds);
