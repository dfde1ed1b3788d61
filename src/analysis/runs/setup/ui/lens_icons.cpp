/*
 * Draws each lens's mark from plain lines and shapes, and picks the mark for a lens by passing its
 * drawing function to lineIcon. The drawing functions set no pen or brush, so stroke and fill come
 * from the painter they are given, and their coordinates all lie between 3 and 21.
 */
#include "analysis/runs/setup/ui/lens_icons.h"

#include "app/frame/line_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane {

namespace {

void drawBlocks(QPainter& painter) {
  painter.drawRoundedRect(QRectF(4, 4, 16, 5), 1.5, 1.5);
  painter.drawRoundedRect(QRectF(4, 11, 7, 4), 1.5, 1.5);
  painter.drawRoundedRect(QRectF(13, 11, 7, 4), 1.5, 1.5);
  painter.drawRoundedRect(QRectF(4, 17, 16, 3.5), 1.5, 1.5);
}

void drawScreenWithPointer(QPainter& painter) {
  painter.drawRoundedRect(QRectF(3, 4, 18, 12), 2, 2);
  painter.drawLine(QPointF(9, 20), QPointF(15, 20));
  QPainterPath pointer;
  pointer.moveTo(10, 7.5);
  pointer.lineTo(15, 11);
  pointer.lineTo(12.5, 11.5);
  pointer.lineTo(11.5, 14);
  pointer.closeSubpath();
  painter.drawPath(pointer);
}

void drawDatabase(QPainter& painter) {
  painter.drawEllipse(QRectF(5, 3.5, 14, 5));
  QPainterPath body;
  body.moveTo(5, 6);
  body.lineTo(5, 18);
  // The arc's box is centred on y 18, so its start at 180 degrees meets the end of the left side
  // at (5, 18). Half a turn counter-clockwise then runs through the bottom to (19, 18), where the
  // right side begins.
  body.arcTo(QRectF(5, 15.5, 14, 5), 180, 180);
  body.lineTo(19, 6);
  painter.drawPath(body);
  // QPainter counts arcs in sixteenths of a degree, unlike the path above, which takes whole
  // degrees.
  painter.drawArc(QRectF(5, 9.5, 14, 5), 180 * 16, 180 * 16);
}

void drawLayers(QPainter& painter) {
  QPainterPath top;
  top.moveTo(12, 4);
  top.lineTo(21, 8.5);
  top.lineTo(12, 13);
  top.lineTo(3, 8.5);
  top.closeSubpath();
  painter.drawPath(top);
  // The two lower sheets stay open: only their front edges show below the closed top one.
  QPainterPath middle;
  middle.moveTo(3, 12.5);
  middle.lineTo(12, 17);
  middle.lineTo(21, 12.5);
  painter.drawPath(middle);
  QPainterPath bottom;
  bottom.moveTo(3, 16.5);
  bottom.lineTo(12, 21);
  bottom.lineTo(21, 16.5);
  painter.drawPath(bottom);
}

} // namespace

QIcon lensIcon(AnalysisLens lens, const QPalette& palette, QColor color) {
  switch (lens) {
    case AnalysisLens::architecture: return lineIcon(drawBlocks, palette, color);
    case AnalysisLens::features: return lineIcon(drawScreenWithPointer, palette, color);
    case AnalysisLens::datamodel: return lineIcon(drawDatabase, palette, color);
    case AnalysisLens::techstack: return lineIcon(drawLayers, palette, color);
  }
  // Reached only by a value outside the four lenses, which gets a null icon.
  return {};
}

} // namespace corvane
