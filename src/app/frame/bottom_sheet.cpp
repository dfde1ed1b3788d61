/*
 * Places a dialog along the bottom of a window and lets drags change its height. The handle and
 * the content drag both go through `growSheet`, which limits the height and returns the distance
 * it could not use. The content drag combines that remainder with scrolling. Distances are in
 * pixels, positive upwards.
 */
#include "app/frame/bottom_sheet.h"

#include <QDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace corvane {

namespace {

// A sheet without a parent has no window to measure against; `growSheet` then leaves its height
// alone and returns the whole distance.
QWidget* sheetWindow(QDialog* sheet) { return sheet->parentWidget() ? sheet->parentWidget()->window() : nullptr; }

// The sheet's bottom edge stays on the window's.
void setSheetHeight(QDialog* sheet, QWidget* window, int height) {
  const QRect frame = window->geometry();
  // QRect's `bottom()` is top + height - 1, hence the + 1. For a window at top 100 and 800 high, a
  // sheet of 400 starts at 899 + 1 - 400 = 500.
  sheet->setGeometry(frame.left(), frame.bottom() + 1 - height, frame.width(), height);
}

// Makes the sheet up to `up` taller (lower when negative) within its bounds, at most `highestFraction`
// of the window; returns the part of `up` the sheet could not take.
int growSheet(QDialog* sheet, int up, double highestFraction) {
  QWidget* window = sheetWindow(sheet);
  if (!window) return up;
  const int windowHeight = window->height();
  // Never lower than its own title and actions need, or its bottom would leave the window.
  const int highest = int(windowHeight * highestFraction);
  // The outer `min` keeps `lowest` from exceeding `highest`, which `std::clamp` requires, even
  // when the size hint is taller than the permitted maximum.
  const int lowest = std::min(highest, std::max(int(windowHeight * SheetDragHandle::lowest),
                                                sheet->minimumSizeHint().height()));
  const int height = std::clamp(sheet->height() + up, lowest, highest);
  const int taken = height - sheet->height();
  if (taken != 0) setSheetHeight(sheet, window, height);
  // With a sheet of 850, a limit of 900 and `up` 80, the sheet takes 50 and 30 is returned.
  return up - taken;
}

} // namespace

void placeAsBottomSheet(QDialog* dialog, QWidget* window, double fraction) {
  // Changing window flags hides a visible widget, so call this before showing the dialog.
  dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  if (!window) return;
  dialog->setFixedWidth(window->width());
  setSheetHeight(dialog, window, int(window->height() * fraction));
}

SheetDragHandle::SheetDragHandle(QDialog* sheet, QWidget* parent, double highest)
    : QWidget(parent), sheet_(sheet), highest_(highest) {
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
  pressY_ = event->globalPosition().y();
  pressHeight_ = sheet_->height();
}

void SheetDragHandle::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  // Measured from the press rather than the last move, so rounding does not add up. Global
  // coordinates are needed because the handle moves with the sheet. Pressed at 500 with height
  // 400, a move to 450 asks for 450.
  const int wanted = pressHeight_ + int(pressY_ - event->globalPosition().y());
  growSheet(sheet_, wanted - sheet_->height(), highest_);
}

SheetContentDrag::SheetContentDrag(QDialog* sheet, QScrollArea* content, double highest)
    : QObject(sheet), sheet_(sheet), content_(content), highest_(highest) {
  // Mouse events that the content's widgets ignore propagate to the viewport, where this filter
  // sees them.
  content->viewport()->installEventFilter(this);
}

bool SheetContentDrag::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* press = static_cast<QMouseEvent*>(event);
      if (press->button() != Qt::LeftButton) return false;
      lastY_ = press->globalPosition().y();
      return true;
    }
    case QEvent::MouseMove: {
      auto* move = static_cast<QMouseEvent*>(event);
      if (!lastY_ || !(move->buttons() & Qt::LeftButton)) return false;
      const double y = move->globalPosition().y();
      // Truncation leaves the fraction for later: from 100 to 98.6 gives 1 and `lastY_` becomes
      // 99, so 0.4 still counts.
      const int up = int(*lastY_ - y);
      if (up == 0) return true;
      // Only the whole pixels moved count, so that slow drags add up.
      *lastY_ -= up;
      dragBy(up);
      return true;
    }
    case QEvent::MouseButtonRelease:
      if (!lastY_) return false;
      lastY_.reset();
      return true;
    default:
      return QObject::eventFilter(watched, event);
  }
}

void SheetContentDrag::dragBy(int up) {
  QScrollBar* bar = content_->verticalScrollBar();
  if (up > 0) {
    const int left = growSheet(sheet_, up, highest_);
    bar->setValue(bar->value() + left);
    return;
  }
  // Scrolling back comes first. With `up` -50 and 30 left to the top, the content scrolls 30 and
  // the sheet is lowered by the other 20.
  const int scrolled = std::min(-up, bar->value() - bar->minimum());
  bar->setValue(bar->value() - scrolled);
  growSheet(sheet_, up + scrolled, highest_);
}

} // namespace corvane
