/*
 * Supplies the style editor's choices and translates between them and a node's style. The offered
 * lists also decide what the drop-downs can show, since a value missing from them is replaced by
 * the usual one for display only. Colour changes return a new style and leave the one passed in as
 * it was.
 */
#include "editor/editors/node_style_choices.h"

#include <cmath>

namespace corvane {

QList<StyleColorRow> styleColorRows() {
  return {{StyleColorRole::background, QStringLiteral("Background")},
          {StyleColorRole::text, QStringLiteral("Text")},
          {StyleColorRole::border, QStringLiteral("Border")}};
}

// Border leaves the switch and is answered by the last return, so every path through the function
// returns a value.
std::optional<QString> styleColor(const NodeStyle& style, StyleColorRole role) {
  switch (role) {
    case StyleColorRole::background:
      return style.backgroundColor;
    case StyleColorRole::text:
      return style.color;
    case StyleColorRole::border:
      break;
  }
  return style.borderColor;
}

// Assigns the optional itself, so passing nothing clears the field instead of keeping the old
// colour.
NodeStyle withStyleColor(const NodeStyle& style, StyleColorRole role, std::optional<QString> color) {
  NodeStyle changed = style;
  switch (role) {
    case StyleColorRole::background:
      changed.backgroundColor = std::move(color);
      break;
    case StyleColorRole::text:
      changed.color = std::move(color);
      break;
    case StyleColorRole::border:
      changed.borderColor = std::move(color);
      break;
  }
  return changed;
}

QList<OfferedShape> offeredShapes() {
  return {{NodeShape::fork, QStringLiteral("Rectangular")},
          {NodeShape::roundRect, QStringLiteral("Rounded")},
          {NodeShape::oval, QStringLiteral("Oval")},
          {NodeShape::diamond, QStringLiteral("Diamond")},
          {NodeShape::hexagon, QStringLiteral("Hexagon")}};
}

QList<double> offeredFontSizes() { return {9, 10, 11, 12, 13, 14, 16, 18, 20, 24, 28, 32}; }
QList<double> offeredBorderWidths() { return {0.5, 1.0, 1.5, 2.0, 3.0}; }
QList<DashPattern> offeredBorderDashes() {
  return {DashPattern::solid, DashPattern::dashed, DashPattern::dotted, DashPattern::closeDots};
}

// Matches by exact value, with no nearest choice: a stored 15 is not offered and shows as 13.
// Adding a size to the offered list changes what is shown here too.
double shownFontSize(const NodeStyle& style) {
  return style.fontSize && offeredFontSizes().contains(*style.fontSize) ? *style.fontSize : 13;
}

double shownBorderWidth(const NodeStyle& style) {
  return style.borderWidth && offeredBorderWidths().contains(*style.borderWidth) ? *style.borderWidth : 1.0;
}

QString fontSizeLabel(double size) { return QString::number(std::lround(size)); }
// One fixed decimal keeps the labels alike, so 2 reads "2.0px".
QString borderWidthLabel(double width) { return QString::number(width, 'f', 1) + QStringLiteral("px"); }

bool styleEditorAsDialog(std::optional<double> windowWidth) {
  // NaN needs its own test, as comparing it with 600 is false and would pick the bottom sheet.
  return !windowWidth || std::isnan(*windowWidth) || *windowWidth >= 600;
}

} // namespace corvane
