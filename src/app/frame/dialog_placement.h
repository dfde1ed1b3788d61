#pragma once

#include <QSize>

class QWidget;

namespace corvane {

// The size of the window a dialog opens over (its parent's window), or a desktop-sized stand-in
// for a dialog without one.
QSize ownerWindowSize(const QWidget& dialog);

// Fixes `dialog` at `normal`, centred over its owner window, or at the whole window while
// `expanded`.
void placeOverOwnerWindow(QWidget& dialog, QSize normal, bool expanded);

} // namespace corvane
