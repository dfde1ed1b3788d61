#include "editor/editors/ui/editor_pictures.h"

#include "view/canvas/node_content_layout.h"
#include "view/paint/node_pictures.h"
#include "view/paint/node_shape_path.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

#include <functional>

namespace corvane {

namespace {

QIcon drawn(int size, const std::function<void(QPainter&, const QRectF&)>& paint) {
  const double ratio = qApp ? qApp->devicePixelRatio() : 1.0;
  QPixmap pixmap(QSize(size, size) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  paint(painter, QRectF(0, 0, size, size));
  return QIcon(pixmap);
}

} // namespace

void paintIconGlyph(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color, int digitPixels) {
  QFont digit = QGuiApplication::font();
  digit.setPixelSize(digitPixels);
  digit.setWeight(QFont::Bold);
  paintNodeIcon(painter, name, rect, color, digit);
}

QIcon nodeIconPicture(const QString& name, int size, const QColor& color) {
  return drawn(size, [&](QPainter& painter, const QRectF& rect) {
    paintIconGlyph(painter, name, rect, color, std::max(6, size / 2));
  });
}

QIcon shapePicture(NodeShape shape, int size, const QColor& color) {
  return drawn(size, [&](QPainter& painter, const QRectF& rect) {
    painter.setPen(QPen(color, 1.5));
    painter.setBrush(Qt::NoBrush);
    const QRectF box = rect.adjusted(1.5, 3.5, -1.5, -3.5);
    if (shape == NodeShape::fork) {
      painter.drawRect(box);
    } else if (shape == NodeShape::roundRect) {
      painter.drawRoundedRect(box, 3, 3);
    } else {
      painter.translate(box.topLeft());
      painter.drawPath(nodeShapePath(shape, box.size()));
    }
  });
}

QIcon blockedPicture(int size, const QColor& color) { return nodeIconPicture(QStringLiteral("stop"), size, color); }

QIcon sparklePicture(int size, const QColor& color) {
  return drawn(size,
               [&](QPainter& painter, const QRectF& rect) { paintBadgePicture(painter, NodeBadge::ai, rect, color); });
}

QIcon linkPicture(int size, const QColor& color) {
  return drawn(
      size, [&](QPainter& painter, const QRectF& rect) { paintBadgePicture(painter, NodeBadge::link, rect, color); });
}

QIcon smileyPicture(int size, const QColor& color) {
  return drawn(size, [&](QPainter& painter, const QRectF& rect) {
    const double unit = rect.width() / 24;
    painter.setPen(QPen(color, 2 * unit, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(rect.adjusted(2 * unit, 2 * unit, -2 * unit, -2 * unit));
    painter.drawArc(QRectF(7 * unit, 8 * unit, 10 * unit, 9 * unit), -20 * 16, -140 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QPointF(9 * unit, 10 * unit), 1.4 * unit, 1.4 * unit);
    painter.drawEllipse(QPointF(15 * unit, 10 * unit), 1.4 * unit, 1.4 * unit);
  });
}

QIcon infoPicture(int size, const QColor& color) {
  return drawn(size, [&](QPainter& painter, const QRectF& rect) {
    const double unit = rect.width() / 24;
    painter.setPen(QPen(color, 2 * unit, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(rect.adjusted(2 * unit, 2 * unit, -2 * unit, -2 * unit));
    painter.drawLine(QPointF(12 * unit, 11 * unit), QPointF(12 * unit, 17 * unit));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QPointF(12 * unit, 7.5 * unit), 1.3 * unit, 1.3 * unit);
  });
}

} // namespace corvane
