/*
 * Draws small line icons from vector strokes. The drawing functions work on a shared canvas
 * centred on (12, 12) and set no pen, so colour and stroke width come from the painter they are
 * handed. lineIcon turns such a function and a palette into a QIcon; runMarkIcon picks the drawing
 * by mark, and the button icons reuse the undo arrow.
 */
#include "analysis/runs/ui/run_status_icons.h"

#include "app/frame/line_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane {

namespace {

void drawStopSquare(QPainter& painter) {
  painter.drawEllipse(QPointF(12, 12), 9, 9);
  painter.drawRect(QRectF(9, 9, 6, 6));
}

void drawUndoArrow(QPainter& painter) {
  QPainterPath arc;
  arc.moveTo(6, 10);
  arc.lineTo(14, 10);
  arc.cubicTo(QPointF(20, 10), QPointF(20, 19), QPointF(14, 19));
  arc.lineTo(9, 19);
  painter.drawPath(arc);
  QPainterPath head;
  head.moveTo(9.5, 6.5);
  head.lineTo(6, 10);
  head.lineTo(9.5, 13.5);
  painter.drawPath(head);
}

void drawPlay(QPainter& painter) {
  QPainterPath triangle;
  triangle.moveTo(8, 5.5);
  triangle.lineTo(18.5, 12);
  triangle.lineTo(8, 18.5);
  triangle.closeSubpath();
  painter.drawPath(triangle);
}

} // namespace

QIcon runMarkIcon(RunPanelMark mark, const QPalette& palette, const QColor& errorColor) {
  switch (mark) {
    case RunPanelMark::check:
      return lineIcon(drawCheckCircle, palette);
    case RunPanelMark::stop:
      return lineIcon(drawStopSquare, palette);
    case RunPanelMark::error:
      return lineIcon(drawErrorMark, palette, errorColor);
    case RunPanelMark::undo:
      return lineIcon(drawUndoArrow, palette);
    // The spinner has no drawing here, so it leaves the switch and gets a null QIcon.
    case RunPanelMark::spinner:
      break;
  }
  return {};
}

QIcon playIcon(const QPalette& palette) { return lineIcon(drawPlay, palette); }
QIcon undoIcon(const QPalette& palette) { return lineIcon(drawUndoArrow, palette); }
QIcon closeIcon(const QPalette& palette) { return lineIcon(drawCross, palette); }

} // namespace corvane
