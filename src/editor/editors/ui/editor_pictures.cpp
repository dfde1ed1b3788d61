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

QIcon drawn(int size,
            const std::function<void(QPainter &, const QRectF &)> &paint) {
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

QIcon nodeIconPicture(const QString &name, int size, const QColor &color) {
  return drawn(size, [&](QPainter &painter, const QRectF &rect) {
    QFont digit = QGuiApplication::font();
    digit.setPixelSize(std::max(6, size / 2));
    digit.setWeight(QFont::Bold);
    paintNodeIcon(painter, name, rect, color, digit);
  });
}

QIcon shapePicture(NodeShape shape, int size, const QColor &color) {
  return drawn(size, [&](QPainter &painter, const QRectF &rect) {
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

QIcon blockedPicture(int size, const QColor &color) {
  return nodeIconPicture(QStringLiteral("stop"), size, color);
}

QIcon sparklePicture(int size, const QColor &color) {
  return drawn(size, [&](QPainter &painter, const QRectF &rect) {
    paintBadgePicture(painter, NodeBadge::ai, rect, color);
  });
}

QIcon linkPicture(int size, const QColor &color) {
  return drawn(size, [&](QPainter &painter, const QRectF &rect) {
    paintBadgePicture(painter, NodeBadge::link, rect, color);
  });
}

} // namespace corvane
