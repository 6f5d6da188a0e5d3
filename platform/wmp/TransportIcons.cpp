// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wmp/TransportIcons.h"

#include <QCoreApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QPolygonF>
#include <algorithm>
#include <map>
#include <utility>

#include "platform/vcl/Contrast.h"

namespace {

// The shapes, on a grid of kGrid × kGrid units centred in the picture's square.
constexpr qreal kGrid = 24;
constexpr qreal kStroke = 2;  // lines: the sound waves, the cross of "muted"

void DrawSpeaker(QPainter& painter) {
  const QPolygonF speaker{{3, 9}, {7.5, 9}, {13, 4.5}, {13, 19.5}, {7.5, 15}, {3, 15}};
  painter.drawPolygon(speaker);
}

// A sound wave: the arc of radius `r` about the speaker's mouth, from 50 degrees below the
// horizontal to 50 degrees above, as one cubic whose control points lie 4/3 tan 25 degrees of the
// radius along the arc's tangents. Written out, it is drawn without trigonometry.
void DrawWave(QPainter& painter, qreal r) {
  // With r = 4 the arc runs from about (16.57, 15.06) up to (16.57, 8.94), since y grows
  // downwards.
  constexpr qreal kEndX = 0.64278761, kEndY = 0.76604444;  // cos 50, sin 50
  constexpr qreal kControlX = 1.11907088, kControlY = 0.36639532;
  const QPointF mouth(14, 12);
  QPainterPath wave(mouth + r * QPointF(kEndX, kEndY));
  wave.cubicTo(mouth + r * QPointF(kControlX, kControlY),
               mouth + r * QPointF(kControlX, -kControlY), mouth + r * QPointF(kEndX, -kEndY));
  painter.drawPath(wave);
}

void DrawShape(QPainter& painter, TransportPicture which, const QColor& colour) {
  // Filled shapes get no outline, which would widen them by half the pen's width on each side.
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  QPen line(colour, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  switch (which) {
    case TransportPicture::Play:
      painter.drawPolygon(QPolygonF{{7, 4.5}, {19.5, 12}, {7, 19.5}});
      break;
    case TransportPicture::Pause:
      painter.drawRect(QRectF(6, 5, 4.5, 14));
      painter.drawRect(QRectF(13.5, 5, 4.5, 14));
      break;
    case TransportPicture::Stop:
      painter.drawRect(QRectF(6, 6, 12, 12));
      break;
    case TransportPicture::Volume:
      // The speaker goes first, while the brush is set and the pen is off; the waves then need the
      // reverse, or their open arcs would be filled.
      DrawSpeaker(painter);
      painter.setPen(line);
      painter.setBrush(Qt::NoBrush);
      DrawWave(painter, 4);
      DrawWave(painter, 7);
      break;
    case TransportPicture::Muted:
      DrawSpeaker(painter);
      painter.setPen(line);
      painter.drawLine(QPointF(16, 9), QPointF(22, 15));
      painter.drawLine(QPointF(22, 9), QPointF(16, 15));
      break;
  }
}

// Draws the picture anew for the size asked for, so one engine serves every size and pixel ratio.
// The icon's on/off state is ignored, and of the modes only Disabled looks different.
class TransportIconEngine : public QIconEngine {
 public:
  TransportIconEngine(TransportPicture which, const QColor& colour)
      : which_(which), colour_(colour) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    QColor colour = colour_;
    if (mode == QIcon::Disabled) colour.setAlphaF(0.4f);
    const qreal side = std::min(rect.width(), rect.height());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Centres the square in the rectangle: one 40 wide and 24 high gives side 24 and a shift of 8
    // to the right. Translation comes before scaling, so the shift is in the caller's units, not
    // the grid's.
    painter->translate(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2);
    painter->scale(side / kGrid, side / kGrid);
    DrawShape(*painter, which_, colour);
    painter->restore();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }

  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    // At size 16 × 16 and scale 2 this has 32 × 32 device pixels, yet with the ratio set the
    // painter still works in 16 × 16 units. The ratio must be set before the painter is opened.
    // The fill is needed because a new pixmap's contents are undefined.
    QPixmap pixmap(size * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
  }

  QIconEngine* clone() const override { return new TransportIconEngine(which_, colour_); }

 private:
  TransportPicture which_;
  QColor colour_;
};

}  // namespace

const QIcon& TransportIcon(TransportPicture which, const QColor& colour) {
  using Key = std::pair<TransportPicture, QRgb>;
  // A pointer, not a static object, so that the map can be deleted while the application is going
  // down rather than after it. The exchange leaves null behind, so a later call would build a
  // fresh map.
  static std::map<Key, QIcon>* icons = nullptr;
  if (!icons) {
    icons = new std::map<Key, QIcon>;
    // Pixmaps must go before the application does.
    qAddPostRoutine([] { delete std::exchange(icons, nullptr); });
  }
  // The key includes alpha, so colours differing only in opacity get separate icons. An engine is
  // made only for a new key, and the icon owns it. Adding to a std::map moves no entries, so
  // references returned earlier stay valid until the map is deleted.
  auto [entry, added] = icons->try_emplace(Key{which, colour.rgba()});
  if (added) entry->second = QIcon(new TransportIconEngine(which, colour));
  return entry->second;
}

QColor TransportIconColour(const QPalette& palette) {
  const QColor bar = palette.color(QPalette::Window);
  const QColor text = palette.color(QPalette::WindowText);
  const QColor button = palette.color(QPalette::ButtonText);
  // On equal contrast the window text wins.
  return ContrastRatio(button, bar) > ContrastRatio(text, bar) ? button : text;
}
