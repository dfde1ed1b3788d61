/*
 * Watches mouse presses application-wide and rejects the dialog on one outside it.
 */
#include "app/frame/tap_outside_closer.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>

namespace corvane {

TapOutsideCloser::TapOutsideCloser(QDialog* dialog) : QObject(dialog), dialog_(dialog) { qApp->installEventFilter(this); }

bool TapOutsideCloser::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress || !dialog_->isVisible()) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // Objects that are not widgets, such as a QWindow, are passed over.
  if (!widget || widget->window() == dialog_ || dialog_->isAncestorOf(widget)) return false;
  if (widget->window()->isModal()) return false;
  dialog_->reject();
  // Consumes the press, so the widget under it does not react.
  return true;
}

} // namespace corvane
