#pragma once

#include "model/map_node.h"
#include "view/canvas/canvas_theme.h"

#include <QColor>

#include <optional>

namespace corvane {

// The highlights a node view can show; each changes its border and glow.
struct NodeHighlights {
  bool selected = false;
  bool aiChanged = false;
  bool dragged = false;
  bool findMatch = false;
  bool currentFindResult = false;

  bool any() const { return selected || aiChanged || dragged || findMatch || currentFindResult; }
  bool operator==(const NodeHighlights&) const = default;
};

struct NodeGlow {
  QColor color;
  double spread = 0;
  double blur = 0;

  bool operator==(const NodeGlow&) const = default;
};

// How one node is coloured and outlined on the canvas.
struct NodeAppearance {
  QColor background;
  QColor text;
  QColor border;
  double borderWidth = 1;
  std::optional<NodeGlow> glow;
  QColor cloud;

  bool operator==(const NodeAppearance&) const = default;
};

// The background a role of the codebase analysis gives its nodes.
std::optional<QColor> analysisRoleColor(const QString& role);

// What a role of the codebase analysis gives its nodes: a style filled with the role's colour,
// and the role's icons and tags.
struct AnalysisRoleStyle {
  NodeStyle style;
  QStringList icons;
  QStringList tags;
};
// The entry of the trimmed, lower-cased role name, or none for a name outside the table.
std::optional<AnalysisRoleStyle> analysisRoleStyle(const QString& role);
// Every role name of the table, in no particular order.
QStringList analysisRoleNames();

NodeAppearance nodeAppearance(const MapNode& node, bool isRoot, const std::optional<QColor>& branchColor,
                              const NodeHighlights& highlights, const CanvasTheme& theme);

} // namespace corvane
