#pragma once

#include "model/node_style.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane {

// The three colours of a node the style editor changes.
enum class StyleColorRole { background, text, border };

struct StyleColorRow {
  StyleColorRole role;
  QString label;
};
// "Background", "Text", "Border", in the editor's order.
QList<StyleColorRow> styleColorRows();

std::optional<QString> styleColor(const NodeStyle& style, StyleColorRole role);
// The style with that colour replaced; nothing puts the field back to the
// default colour, which the ordinary copy of a style cannot do.
NodeStyle withStyleColor(const NodeStyle& style, StyleColorRole role, std::optional<QString> color);

struct OfferedShape {
  NodeShape shape;
  QString label;
};
// The shapes the editor offers, in order; the rest keep their shape unless the
// user picks one.
QList<OfferedShape> offeredShapes();

QList<double> offeredFontSizes();
QList<double> offeredBorderWidths();
QList<DashPattern> offeredBorderDashes();

// What the drop-downs show: the style's value when it is offered, otherwise the
// usual one (13 and 1.0). Showing it changes nothing in the style.
double shownFontSize(const NodeStyle& style);
double shownBorderWidth(const NodeStyle& style);
// "9" ... "32" and "0.5px" ... "3.0px".
QString fontSizeLabel(double size);
QString borderWidthLabel(double width);

// The editor opens as a dialog on a window at least 600 wide (an unknown width
// counts as wide), and as a bottom sheet below that.
bool styleEditorAsDialog(std::optional<double> windowWidth);

} // namespace corvane
