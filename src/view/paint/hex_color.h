#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace corvane {

// A colour text of the map: "#RRGGBB" (opaque) or "#AARRGGBB"; every "#" is ignored. Anything
// else, and no text, is no colour.
std::optional<QColor> parseHexColor(const std::optional<QString>& text);

} // namespace corvane
