#pragma once

#include "model/map_node.h"
#include "view/canvas/analysis_marks.h"
#include "view/canvas/canvas_theme.h"
#include "view/canvas/node_appearance.h"
#include "view/canvas/node_content_layout.h"

#include <QPointF>
#include <QRectF>

#include <optional>

class QPainter;

namespace corvane {

// What the canvas hands each node view.
struct NodeViewInput {
  MapNode node;
  QPointF centre;
  std::optional<QColor> branchColor;
  bool isRoot = false;
  bool hasAiContributions = false;
  bool staleMarked = false; // its id is in the sheet's stale set
  NodeHighlights highlights;

  bool operator==(const NodeViewInput&) const = default;
};

// The view of one node on the canvas: its box at the size the measurer gave it, centred on its
// layout centre, with its content, highlight, cloud and analysis marks. Node views are painted
// by the canvas, not made into widgets, so that a sheet of tens of thousands of nodes stays
// cheap; the parts that do not change between frames (layout, colours) are computed once.
class NodeView {
 public:
  static constexpr double boxCornerRadius = 10;
  static constexpr double markBadgeSize = 18;

  NodeView(NodeViewInput input, QSizeF measuredSize, const QFont& baseFont, const CanvasTheme& theme);

  const MapNode& node() const { return input_.node; }
  const NodeViewInput& input() const { return input_; }
  QSizeF size() const { return layout_.box; }
  // The box in scene coordinates.
  QRectF rect() const;
  // Everything this view paints (glow, cloud, mark outline and badge), in scene coordinates.
  QRectF paintBounds() const;
  // How far paintBounds can reach beyond the box of `node`, whatever its highlights and marks:
  // the canvas indexes nodes by this before their views are built.
  static double paintMarginBound(const MapNode& node);
  const QList<AnalysisMark>& marks() const { return marks_; }
  const NodeAppearance& appearance() const { return look_; }
  const NodeContentLayout& layout() const { return layout_; }

  // Moves the view (drag) without laying it out again.
  void setCentre(QPointF centre) { input_.centre = centre; }
  // Changes the highlights; only colours depend on them.
  void setHighlights(const NodeHighlights& highlights, const CanvasTheme& theme);

  // The badge under a scene point, and whether the point is on the marks badge.
  std::optional<NodeBadge> badgeAt(QPointF scenePoint) const;
  bool marksBadgeAt(QPointF scenePoint) const;
  QRectF marksBadgeRect() const; // box coordinates

  // Paints in scene coordinates. `scale` is the view's: below a few pixels per line of text
  // the content is left out and only the box is drawn.
  void paint(QPainter& painter, const CanvasTheme& theme, double scale) const;

 private:
  void paintBox(QPainter& painter) const;
  void paintContent(QPainter& painter) const;
  void paintMarks(QPainter& painter, const CanvasTheme& theme) const;

  NodeViewInput input_;
  NodeContentLayout layout_;
  NodeAppearance look_;
  QList<AnalysisMark> marks_;
};

} // namespace corvane
