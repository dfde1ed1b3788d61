#pragma once

#include <QColor>
#include <QPalette>

namespace corvane {

// The colour of destructive actions, readable on the palette's window colour.
QColor errorColor(const QPalette& palette);

} // namespace corvane
