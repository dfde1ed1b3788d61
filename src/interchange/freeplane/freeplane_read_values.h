#pragma once

#include "model/map_enums.h"

#include <QString>

#include <optional>

namespace corvane {

// The values of a ".mm" file as the map holds them. An absent attribute is an empty optional and
// takes the value of the last row of its table.

NodeShape nodeShapeFromFreeplane(const std::optional<QString>& style);
EdgeStyleType edgeStyleFromFreeplane(const std::optional<QString>& style);
DashPattern dashFromFreeplane(const std::optional<QString>& dash);
// The DASH of an arrowlink: a list of dash lengths ("3 3") or a dash name.
DashPattern relationDashFromFreeplane(const std::optional<QString>& dash);
CloudShape cloudShapeFromFreeplane(const std::optional<QString>& shape);
TextAlign textAlignFromFreeplane(const std::optional<QString>& align);
ArrowLinkShape relationShapeFromFreeplane(const std::optional<QString>& shape);
ArrowType arrowTypeFromFreeplane(const std::optional<QString>& arrow);
// "left" is what FreeMind and older Freeplane write for the left side.
PositionSide positionSideFromFreeplane(const std::optional<QString>& position);

// The whole text as a finite decimal number, or none.
std::optional<double> parseDecimal(const std::optional<QString>& text);
// A whole decimal number, or none.
std::optional<qint64> parseInteger(const std::optional<QString>& text);
// A number with an optional unit in points: "2.54 cm" and "1 in" are 72; "px", "pt" or no unit
// are taken as they are; anything else is none.
std::optional<double> parseFreeplaneLength(const std::optional<QString>& text);
// The application's icon for a BUILTIN name, or none for a picture it does not have.
std::optional<QString> freeplaneIconName(const QString& builtin);

} // namespace corvane
