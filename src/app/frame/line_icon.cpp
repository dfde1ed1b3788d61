#include "app/frame/line_icon.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <array>
#include <iterator>

namespace corvane {

namespace {

// The sizes a line icon is painted at, in device independent pixels, each at pixel ratio 2.
constexpr int paintedSizes[]{16, 24, 32, 48, 64};

QPixmap linePixmap(const std::function<void(QPainter&)>& draw, const QColor& tint, double strokeWidth, int size) {
  QPixmap pixmap(size * 2, size * 2);
  pixmap.setDevicePixelRatio(2.0);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 24.0, size / 24.0);
  painter.setPen(QPen(tint, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  draw(painter);
  painter.end();
  return pixmap;
}

// The mode whose pixmaps a line icon answers `mode` from: it holds normal and disabled ones only.
QIcon::Mode paintedMode(QIcon::Mode mode) { return mode == QIcon::Disabled ? QIcon::Disabled : QIcon::Normal; }

// A line icon whose every pixmap is one colour that names it: which of the painted sizes a request
// is answered from (the icon picks by size and ratio alone), and the sizes it reports.
const QIcon& sizeProbe() {
  static const QIcon probe = [] {
    QIcon icon;
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
      for (int at = 0; at < int(std::size(paintedSizes)); ++at) {
        QPixmap pixmap(paintedSizes[at] * 2, paintedSizes[at] * 2);
        pixmap.setDevicePixelRatio(2.0);
        pixmap.fill(QColor(40 * (at + 1), 0, 0));
        icon.addPixmap(pixmap, mode);
      }
    return icon;
  }();
  return probe;
}

// Which painted size a line icon answers a request for `size` at `ratio` in `mode` from.
int pickedSize(const QSize& size, qreal ratio, QIcon::Mode mode) {
  const QImage picked = sizeProbe().pixmap(size, ratio, paintedMode(mode)).toImage();
  if (picked.isNull()) return 0;
  const int at = qRound(qRed(picked.pixel(picked.width() / 2, picked.height() / 2)) / 40.0) - 1;
  return std::clamp(at, 0, int(std::size(paintedSizes)) - 1);
}

// A line icon that paints a pixmap only when a request is answered from it. Each request goes to an
// icon of that one pixmap, in the mode it was painted for, which picks and scales it (or derives an
// active or selected look from it) as the icon of every pixmap does, so it shows the same pixels.
class LineIconEngine final : public QIconEngine {
 public:
  LineIconEngine(std::function<void(QPainter&)> draw, const QPalette& palette, QColor color, double strokeWidth)
      : draw_(std::move(draw)),
        normal_(color.isValid() ? color : palette.color(QPalette::WindowText)),
        disabled_(palette.color(QPalette::Disabled, QPalette::WindowText)),
        strokeWidth_(strokeWidth) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const QPaintDevice* device = painter->device();
    const qreal ratio = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
    answering(rect.size(), ratio, mode).paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return sizeProbe().actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return answering(size, 1.0, mode).pixmap(size, 1.0, mode, state);
  }
  // `size` is in device pixels: the icon answering is asked for it in device independent ones,
  // which it multiplies by `scale` again.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    if (!(scale > 1.0)) return pixmap(size, mode, state);
    const QSize independent(qRound(size.width() / scale), qRound(size.height() / scale));
    return answering(independent, scale, mode).pixmap(independent, scale, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return sizeProbe().availableSizes(mode, state);
  }
  bool isNull() override { return false; }
  QIconEngine* clone() const override { return new LineIconEngine(*this); }

 private:
  const QIcon& answering(const QSize& size, qreal ratio, QIcon::Mode mode) {
    const QIcon::Mode painted = paintedMode(mode);
    const int at = pickedSize(size, ratio, mode);
    QIcon& icon = painted_[painted == QIcon::Disabled ? 1 : 0][size_t(at)];
    if (icon.isNull())
      icon.addPixmap(linePixmap(draw_, painted == QIcon::Disabled ? disabled_ : normal_, strokeWidth_, paintedSizes[at]),
                     painted);
    return icon;
  }

  std::function<void(QPainter&)> draw_;
  QColor normal_;
  QColor disabled_;
  double strokeWidth_;
  // By mode (normal, disabled) and painted size.
  std::array<std::array<QIcon, std::size(paintedSizes)>, 2> painted_;
};

} // namespace

QIcon lineIcon(const std::function<void(QPainter&)>& draw, const QPalette& palette, QColor color, double strokeWidth) {
  return QIcon(new LineIconEngine(draw, palette, color, strokeWidth));
}

QIcon paintedLineIcon(const std::function<void(QPainter&)>& draw, const QPalette& palette, QColor color,
                      double strokeWidth) {
  if (!color.isValid()) color = palette.color(QPalette::WindowText);
  QIcon result;
  for (const auto& [mode, tint] :
       {std::pair{QIcon::Normal, color},
        std::pair{QIcon::Disabled, palette.color(QPalette::Disabled, QPalette::WindowText)}})
    for (const int size : paintedSizes) result.addPixmap(linePixmap(draw, tint, strokeWidth, size), mode);
  return result;
}

void drawPadlock(QPainter& painter) {
  painter.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
  QPainterPath shackle;
  shackle.moveTo(8, 11);
  shackle.lineTo(8, 8);
  shackle.arcTo(QRectF(8, 4, 8, 8), 180, -180);
  shackle.lineTo(16, 11);
  painter.drawPath(shackle);
}

void drawDownloadCloud(QPainter& painter) {
  QPainterPath cloud;
  cloud.moveTo(7, 18);
  cloud.arcTo(QRectF(2, 9, 9, 9), 270, -180);
  cloud.arcTo(QRectF(6, 4, 12, 12), 160, -150);
  cloud.arcTo(QRectF(14, 9, 8, 9), 90, -180);
  painter.drawPath(cloud);
  painter.drawLine(QPointF(12, 10), QPointF(12, 20));
  QPainterPath head;
  head.moveTo(9, 17);
  head.lineTo(12, 20);
  head.lineTo(15, 17);
  painter.drawPath(head);
}

void drawDownloadArrow(QPainter& painter) {
  painter.drawLine(QPointF(12, 4), QPointF(12, 15));
  QPainterPath head;
  head.moveTo(7.5, 10.5);
  head.lineTo(12, 15);
  head.lineTo(16.5, 10.5);
  painter.drawPath(head);
  QPainterPath tray;
  tray.moveTo(5, 16);
  tray.lineTo(5, 20);
  tray.lineTo(19, 20);
  tray.lineTo(19, 16);
  painter.drawPath(tray);
}

void drawFolder(QPainter& painter) {
  painter.drawPolygon(QPolygonF{{3, 6}, {9, 6}, {11, 8}, {21, 8}, {21, 19}, {3, 19}});
}

void drawFolderOpen(QPainter& painter) {
  painter.drawPolyline(QPolygonF{{4, 19}, {3, 19}, {3, 6}, {9, 6}, {11, 8}, {19, 8}, {19, 11}});
  painter.drawPolygon(QPolygonF{{4, 19}, {7, 11}, {22, 11}, {19, 19}});
}

void drawChevronRight(QPainter& painter) { painter.drawPolyline(QPolygonF{{9, 6}, {15, 12}, {9, 18}}); }

void drawLink(QPainter& painter) {
  painter.drawRoundedRect(QRectF(3, 9, 10, 6), 3, 3);
  painter.drawRoundedRect(QRectF(11, 9, 10, 6), 3, 3);
}

void drawLinkOff(QPainter& painter) {
  painter.drawRoundedRect(QRectF(2, 9, 8, 6), 3, 3);
  painter.drawRoundedRect(QRectF(14, 9, 8, 6), 3, 3);
  painter.drawLine(QPointF(4, 4), QPointF(20, 20));
}

void drawTrashOutline(QPainter& painter) {
  painter.drawLine(QPointF(4, 7), QPointF(20, 7));
  painter.drawLine(QPointF(10, 4), QPointF(14, 4));
  QPainterPath bin;
  bin.moveTo(6, 7);
  bin.lineTo(7, 20);
  bin.lineTo(17, 20);
  bin.lineTo(18, 7);
  painter.drawPath(bin);
  painter.drawLine(QPointF(10, 11), QPointF(10, 16));
  painter.drawLine(QPointF(14, 11), QPointF(14, 16));
}

void drawCross(QPainter& painter) {
  painter.drawLine(QPointF(6, 6), QPointF(18, 18));
  painter.drawLine(QPointF(18, 6), QPointF(6, 18));
}

void drawCheckCircle(QPainter& painter) {
  painter.drawEllipse(QPointF(12, 12), 9, 9);
  QPainterPath tick;
  tick.moveTo(8, 12.5);
  tick.lineTo(11, 15.5);
  tick.lineTo(16.5, 9);
  painter.drawPath(tick);
}

void drawInfoCircle(QPainter& painter) {
  painter.drawEllipse(QPointF(12, 12), 9, 9);
  painter.drawLine(QPointF(12, 11), QPointF(12, 16.5));
  painter.drawPoint(QPointF(12, 7.5));
}

void drawErrorMark(QPainter& painter) {
  painter.drawEllipse(QPointF(12, 12), 9, 9);
  painter.drawLine(QPointF(12, 7.5), QPointF(12, 13));
  painter.drawPoint(QPointF(12, 16.5));
}

void drawSparkle(QPainter& painter) {
  QPainterPath path;
  path.moveTo(10, 4);
  path.quadTo(11, 11, 18, 12);
  path.quadTo(11, 13, 10, 20);
  path.quadTo(9, 13, 2, 12);
  path.quadTo(9, 11, 10, 4);
  painter.drawPath(path);
  painter.drawLine(QPointF(19, 2.5), QPointF(19, 7.5));
  painter.drawLine(QPointF(16.5, 5), QPointF(21.5, 5));
}

} // namespace corvane
