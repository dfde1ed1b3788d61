/*
 * Strokes two rounded outlines that surround a node, each built from the node's size alone with
 * its top left corner at the origin, so the painter must already be translated to the node. Both
 * go through one helper that restores the painter.
 */
#include "view/paint/node_outline_painters.h"

#include "view/paint/connector_path.h"

#include <QPainter>

namespace corvane {

namespace {

void strokeOutline(QPainter& painter, const QPainterPath& path, const QColor& color) {
  painter.save();
  painter.setPen(QPen(color, 1.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
  painter.restore();
}

} // namespace

QPainterPath NodeCloudPainter::cloudPath(QSizeF size) {
  QPainterPath box;
  // A 100 by 40 node gives a box from (-3, -3) to (103, 43).
  box.addRoundedRect(QRectF(QPointF(0, 0), size).adjusted(-3, -3, 3, 3), 22, 22);
  return dashPath(box, DashPattern::dashed);
}

void NodeCloudPainter::paint(QPainter& painter, QSizeF size) const { strokeOutline(painter, cloudPath(size), color_); }

QPainterPath AnalysisMarkOutlinePainter::outlinePath(QSizeF size) {
  QPainterPath box;
  box.addRoundedRect(QRectF(-8, -8, size.width() + 16, size.height() + 16), 16, 16);
  return box;
}

void AnalysisMarkOutlinePainter::paint(QPainter& painter, QSizeF size) const {
  strokeOutline(painter, outlinePath(size), color_);
}

} // namespace corvane
