#pragma once

#include <QIcon>
#include <QPalette>

namespace corvane {

// The line pictures of the find bar, drawn rather than taken from an icon theme so that they look
// the same on every desktop.
enum class FindBarIcon { search, clear, previous, next };

// In the palette's text colour (dimmed when disabled).
QIcon findBarIcon(FindBarIcon icon, const QPalette& palette);

} // namespace corvane
