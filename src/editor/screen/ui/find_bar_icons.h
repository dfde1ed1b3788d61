#pragma once

#include <QColor>
#include <QIcon>

namespace corvane {

// The line pictures of the find bar, drawn rather than taken from an icon theme so that they look
// the same on every desktop.
enum class FindBarIcon { search, clear, previous, next };

QIcon findBarIcon(FindBarIcon icon, const QColor& color, int size);

} // namespace corvane
