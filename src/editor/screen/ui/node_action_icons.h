#pragma once

#include "editor/screen/node_menu_entry.h"

#include <QColor>
#include <QIcon>
#include <QPalette>

namespace corvane {

// The line glyph of a node action's icon role, in the palette's text colour (or `color`).
QIcon nodeActionIcon(NodeActionIcon icon, const QPalette& palette, QColor color = {});

} // namespace corvane
