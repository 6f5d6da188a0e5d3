// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/FocusRing.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "platform/vcl/Contrast.h"

namespace {

// The band of `outer` that lies outside `outer` shrunk by the ring's width.
QRegion RingRegion(const QRect& outer) {
  const int w = kFocusRingWidth;
  return QRegion(outer) - QRegion(outer.adjusted(w, w, -w, -w));
}

// The lightest and the darkest of what the ring will cover in `parent` (the ring itself not
// shown), leaving out the extreme twentieth on each side so that a stray pixel does not decide.
// The band is drawn by the parent as it would draw it, strip by strip.
struct Under {
  QColor light, dark;
};
Under ColoursUnder(QWidget* parent, const QRect& ring) {
  const int w = kFocusRingWidth;
  const QRect strips[] = {
      QRect(ring.left(), ring.top(), ring.width(), w),
      QRect(ring.left(), ring.bottom() - w + 1, ring.width(), w),
      QRect(ring.left(), ring.top() + w, w, ring.height() - 2 * w),
      QRect(ring.right() - w + 1, ring.top() + w, w, ring.height() - 2 * w),
  };
  std::vector<QRgb> pixels;
  for (const QRect& strip : strips) {
    const QRect area = strip.intersected(parent->rect());
    if (area.isEmpty()) continue;
    const QImage image = parent->grab(area).toImage();
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) pixels.push_back(image.pixel(x, y));
    }
  }
  if (pixels.empty()) {
    const QColor background = parent->palette().color(parent->backgroundRole());
    return {background, background};
  }
  std::sort(pixels.begin(), pixels.end(), [](QRgb a, QRgb b) { return qGray(a) < qGray(b); });
  const std::size_t cut = pixels.size() / 20;
  return {QColor::fromRgb(pixels[pixels.size() - 1 - cut]), QColor::fromRgb(pixels[cut])};
}

// The ring: a child of the focused widget's parent, above its siblings, letting the mouse pass.
class FocusRingWidget : public QWidget {
 public:
  FocusRingWidget() {
    setObjectName("FocusRing");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
  }

  // Rings `target`, or nothing when it is null.
  void Follow(QWidget* target) {
    if (target_) target_->removeEventFilter(this);
    target_ = target;
    if (!target) {
      hide();
      return;
    }
    target->installEventFilter(this);
    if (parentWidget() != target->parentWidget()) setParent(target->parentWidget());
    Place(true);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setClipRegion(RingRegion(rect()));
    painter.fillRect(rect(), colour_);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == target_) {
      switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
          Place(false);
          break;
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::PaletteChange:
          Place(true);
          break;
        default:
          break;
      }
    }
    return false;
  }

 private:
  // Puts the ring around the target; with `choose`, chooses its colour anew (the target has the
  // focus, shows, or the theme changed), else only follows the target's moves and size.
  void Place(bool choose) {
    QWidget* parent = parentWidget();
    if (!target_ || !parent || !target_->isVisible()) {
      hide();
      return;
    }
    const int w = kFocusRingWidth;
    const QRect ring = target_->geometry().adjusted(-w, -w, w, w);
    if (choose || !colour_.isValid()) {
      hide();  // so that what it covers is the parent's own drawing
      const Under under = ColoursUnder(parent, ring);
      const QPalette& palette = parent->palette();
      colour_ = ContrastingColor({under.light, under.dark}, {palette.color(QPalette::Highlight),
                                                             palette.color(QPalette::WindowText)});
    }
    setGeometry(ring);
    setMask(RingRegion(rect()));
    show();
    raise();
    update();
  }

  QPointer<QWidget> target_;
  QColor colour_;
};

// Moves the ring with the focus. The ring lives in the focused widget's parent, so it goes when
// that parent goes; a new one is made when needed.
class FocusTracker : public QObject {
 public:
  explicit FocusTracker(QApplication* app) : QObject(app) {
    connect(app, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { FocusMoved(now); });
  }

 private:
  void FocusMoved(QWidget* now) {
    const bool ringed = now && !now->isWindow() && now->parentWidget();
    if (!ringed) {
      if (ring_) ring_->Follow(nullptr);
      return;
    }
    if (!ring_) ring_ = new FocusRingWidget;
    ring_->Follow(now);
  }

  QPointer<FocusRingWidget> ring_;
};

}  // namespace

void InstallFocusRing() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) return;
  static const bool installed = (new FocusTracker(app), true);
  (void)installed;
}
