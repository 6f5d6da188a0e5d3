// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wmp/TimeLabel.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
// The smallest font the position is drawn in, in pixels: below this it is not read anyway.
constexpr int kSmallestPixels = 6;
}  // namespace

QString FormatTime(double seconds) {
  // NaN and infinity are caught here because converting them to an integer is undefined; they and
  // negative times show as 0:00.
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  auto total = static_cast<long long>(seconds);
  // Fractions were cut off, not rounded: 3725.9 gives h 1, m 2, s 5, so "1:02:05".
  long long h = total / 3600, m = (total / 60) % 60, s = total % 60;
  return h > 0 ? QString::asprintf("%lld:%02lld:%02lld", h, m, s)
               : QString::asprintf("%lld:%02lld", m, s);
}

TimeLabel::TimeLabel(QWidget* parent)
    : QWidget(parent), position_(FormatTime(0)), length_(FormatTime(0)) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void TimeLabel::SetTimes(double position, double duration) {
  QString shownPosition = FormatTime(position), shownLength = FormatTime(duration);
  if (shownPosition == position_ && shownLength == length_) return;
  // Only the character count is compared, so the layout is redone when 9:59 becomes 10:00 but not
  // at each passing second.
  const bool longer =
      shownPosition.size() + shownLength.size() != position_.size() + length_.size();
  position_ = shownPosition;
  length_ = shownLength;
  if (longer) updateGeometry();
  update();
}

QString TimeLabel::Shown() const {
  return fontMetrics().horizontalAdvance(Text()) <= width() ? Text() : position_;
}

QSize TimeLabel::sizeHint() const {
  return {fontMetrics().horizontalAdvance(Text()) + 2, fontMetrics().height()};
}

QSize TimeLabel::minimumSizeHint() const {
  // A width of 1 lets the layout squeeze the label below its hint; Shown() and Fitted() then adapt
  // the text.
  return {1, fontMetrics().height()};
}

QFont TimeLabel::Fitted(const QString& text) const {
  QFont shrunk = font();
  // QFontInfo gives the pixel size in use even when the font was set in points, where
  // QFont::pixelSize() is -1.
  int pixels = QFontInfo(shrunk).pixelSize();
  while (pixels > kSmallestPixels && QFontMetrics(shrunk).horizontalAdvance(text) > width()) {
    shrunk.setPixelSize(--pixels);
  }
  return shrunk;
}

void TimeLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QString text = Shown();
  painter.setFont(Fitted(text));
  painter.setPen(palette().color(foregroundRole()));
  painter.drawText(rect(), Qt::AlignCenter, text);
}
