/*
 * Turns a dialog into a frameless sheet along the lower edge of a window and lets a handle change
 * its height by dragging. Both the first placement and each drag step go through the same helper,
 * which keeps the sheet's bottom edge on the window's and moves its top edge.
 */
#include "editor/editors/ui/bottom_sheet.h"

#include <QDialog>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace corvane {

namespace {

QWidget* sheetWindow(QDialog* sheet) { return sheet->parentWidget() ? sheet->parentWidget()->window() : nullptr; }

void setSheetHeight(QDialog* sheet, int height) {
  QWidget* window = sheetWindow(sheet);
  if (!window) {
    sheet->resize(sheet->width(), height);
    return;
  }
  const QRect frame = window->geometry();
  // QRect::bottom() is top + height - 1, hence the + 1. For a window at top 100 and 800 high, a
  // sheet of 400 starts at 500 and ends flush with the window.
  sheet->setGeometry(frame.left(), frame.bottom() + 1 - height, frame.width(), height);
}

} // namespace

void placeAsBottomSheet(QDialog* dialog, QWidget* window, double fraction) {
  // Changing window flags hides a widget that is already visible, so this belongs before the
  // dialog is shown.
  dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  if (!window) return;
  dialog->setFixedWidth(window->width());
  setSheetHeight(dialog, int(window->height() * fraction));
}

SheetDragHandle::SheetDragHandle(QDialog* sheet, QWidget* parent) : QWidget(parent), sheet_(sheet) {
  setObjectName(QStringLiteral("sheet_drag_handle"));
  setFixedHeight(4 + 8 + 8);
  setCursor(Qt::SizeVerCursor);
}

void SheetDragHandle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor bar = palette().color(QPalette::WindowText);
  bar.setAlphaF(0.4);
  painter.setPen(Qt::NoPen);
  painter.setBrush(bar);
  painter.drawRoundedRect(QRectF((width() - 36) / 2.0, 8, 36, 4), 2, 2);
}

void SheetDragHandle::mousePressEvent(QMouseEvent* event) {
  // Global coordinates are needed because the handle moves along with the sheet's top edge, which
  // would shift local ones during the drag.
  pressY_ = event->globalPosition().y();
  pressHeight_ = sheet_->height();
}

void SheetDragHandle::mouseMoveEvent(QMouseEvent* event) {
  QWidget* window = sheetWindow(sheet_);
  if (!window || !(event->buttons() & Qt::LeftButton)) return;
  // Measured from the press rather than the previous move, so rounding does not add up. Dragging
  // up lowers y and makes the sheet taller: pressed at 600 with height 400, a move to 550 asks for
  // 450.
  const int wanted = pressHeight_ + int(pressY_ - event->globalPosition().y());
  const int windowHeight = window->height();
  setSheetHeight(sheet_, std::clamp(wanted, int(windowHeight * lowest), int(windowHeight * highest)));
}

} // namespace corvane
