#pragma once

#include "model/json_members.h"
#include "model/map_enums.h"

#include <QString>

#include <optional>

namespace corvane {

// The connector from a node to its parent.
struct EdgeStyle {
  EdgeStyleType style = EdgeStyleType::bezier;
  std::optional<QString> color;
  std::optional<double> width;
  DashPattern dash = DashPattern::solid;

  Json toJson() const;
  static EdgeStyle fromJson(const Json& json);

  bool operator==(const EdgeStyle&) const = default;
};

// The drawn line of a relation between two nodes.
struct RelationStyle {
  ArrowLinkShape shape = ArrowLinkShape::cubicCurve;
  std::optional<QString> color;
  std::optional<double> width;
  qint64 transparency = 255;
  DashPattern dash = DashPattern::solid;
  ArrowType startArrow = ArrowType::none;
  ArrowType endArrow = ArrowType::defaultArrow;
  std::optional<double> labelFontSize;
  std::optional<QString> labelFontFamily;

  Json toJson() const;
  static RelationStyle fromJson(const Json& json);

  bool operator==(const RelationStyle&) const = default;
};

} // namespace corvane
