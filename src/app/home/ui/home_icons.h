#pragma once

#include "app/frame/error_color.h"

#include <QColor>
#include <QIcon>
#include <QPalette>

namespace corvane {

// The line icons of the home screen, drawn in the palette's text colour (or `color`).
enum class HomeIcon {
  plus, download, upload, schema, more, sort, map, bigMap, pencil, lock, trash, deleteForever, close, selectAll, deselect,
  schoolCap, compass, openBook, forkingRoute
};

QIcon homeIcon(HomeIcon icon, const QPalette& palette, QColor color = {});

} // namespace corvane
