#pragma once

#include "model/json_members.h"
#include "model/map_enums.h"

#include <QString>

#include <optional>

namespace corvane {

// The replacements a copy of a node style may take; a field left empty keeps its value, so a
// copy never clears an optional field.
struct NodeStyleChanges {
  std::optional<NodeShape> shape;
  std::optional<QString> color;
  std::optional<QString> backgroundColor;
  std::optional<QString> borderColor;
  std::optional<DashPattern> borderDash;
  std::optional<double> borderWidth;
  std::optional<QString> fontFamily;
  std::optional<double> fontSize;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<bool> strikethrough;
  std::optional<bool> underline;
  std::optional<TextAlign> textAlign;
  std::optional<double> maxWidth;
  std::optional<double> minWidth;
};

// How a node looks: outline, colours, border, font and box limits. Sizes are logical pixels;
// colours are kept as written.
struct NodeStyle {
  NodeShape shape = NodeShape::fork;
  std::optional<QString> color;
  std::optional<QString> backgroundColor;
  std::optional<QString> borderColor;
  DashPattern borderDash = DashPattern::solid;
  std::optional<double> borderWidth;
  bool borderWidthLikeEdge = false;
  bool borderColorLikeEdge = false;
  bool borderDashLikeEdge = false;
  std::optional<QString> fontFamily;
  std::optional<double> fontSize;
  bool bold = false;
  bool italic = false;
  bool strikethrough = false;
  bool underline = false;
  TextAlign textAlign = TextAlign::left;
  std::optional<double> maxWidth;
  std::optional<double> minWidth;
  bool uniformShape = false;
  std::optional<double> vgapQuantity;
  std::optional<double> horizontalMargin;
  std::optional<double> verticalMargin;
  std::optional<double> iconSize;

  NodeStyle copyWith(const NodeStyleChanges& changes) const;

  Json toJson() const;
  static NodeStyle fromJson(const Json& json);

  bool operator==(const NodeStyle&) const = default;
};

} // namespace corvane
