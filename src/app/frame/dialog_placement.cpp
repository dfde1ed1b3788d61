/*
 * Fixes a dialog's size and puts it over the top-level window that holds its parent. The owner's
 * size goes through fitDialogToScreen for the dimensions and is used again for centring. A dialog
 * without a parent is sized but not moved.
 */
#include "app/frame/dialog_placement.h"

#include "app/frame/dialog_sizing.h"

#include <QPoint>
#include <QWidget>

namespace corvane {
namespace {

QWidget* ownerWindow(const QWidget& dialog) {
  return dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
}

} // namespace

QSize ownerWindowSize(const QWidget& dialog) {
  const QWidget* window = ownerWindow(dialog);
  return window ? window->size() : QSize(1280, 800);
}

void placeOverOwnerWindow(QWidget& dialog, QSize normal, bool expanded) {
  const QSize area = ownerWindowSize(dialog);
  const SizeConstraints fitted = fitDialogToScreen({normal, normal}, expanded, area);
  dialog.setMinimumSize(fitted.minimum);
  dialog.setMaximumSize(fitted.maximum);
  dialog.resize(fitted.maximum);
  if (const QWidget* window = ownerWindow(dialog)) {
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    // A 400x300 dialog over a 1000x800 window starts 300 right of and 250 below its origin.
    const QPoint centred(origin + QPoint((area.width() - normal.width()) / 2, (area.height() - normal.height()) / 2));
    dialog.move(expanded ? origin : centred);
  }
}

} // namespace corvane
