/*
 * Paints one node and answers hit tests on it. Construction works out the content layout, colours
 * and analysis marks once, and painting only reads them; a highlight change renews the colours
 * alone. Painting and hit testing share a local system with its origin at the box's top left, so
 * scene points are shifted by rect().topLeft() first.
 */
#include "view/canvas/node_view.h"

#include "view/paint/node_borders.h"
#include "view/paint/node_outline_painters.h"
#include "view/paint/node_pictures.h"
#include "view/paint/node_shape_path.h"

#include <QPainter>

#include <algorithm>

namespace corvane {

namespace {

// Text smaller than this on screen is not drawn: 13 pixels at a scale of 0.3 is 3.9, so only the
// box appears.
constexpr double minimumTextPixels = 4;

bool isBoxShape(NodeShape shape) {
  return shape == NodeShape::fork || shape == NodeShape::bubble || shape == NodeShape::roundRect;
}

QColor faded(QColor color, double opacity) {
  color.setAlphaF(float(color.alphaF() * opacity));
  return color;
}

} // namespace

// The other members are computed from `input_`, not from the moved-from argument, so `input_` has
// to be declared before them in the class.
NodeView::NodeView(NodeViewInput input, QSizeF measuredSize, const QFont& baseFont, const CanvasTheme& theme)
    : input_(std::move(input)),
      layout_(layoutNodeContent(input_.node, input_.isRoot, input_.hasAiContributions, measuredSize, baseFont)),
      look_(nodeAppearance(input_.node, input_.isRoot, input_.branchColor, input_.highlights, theme)),
      marks_(analysisMarksOf(input_.node, input_.staleMarked)) {}

QRectF NodeView::rect() const {
  const QSizeF s = size();
  return {input_.centre - QPointF(s.width() / 2, s.height() / 2), s};
}

// Takes the largest overhang, not the sum: a selected node's glow reaches 2 + 10 = 12, and with
// marks the margin becomes 14.
QRectF NodeView::paintBounds() const {
  double margin = look_.borderWidth;
  if (input_.node.cloud) margin = std::max(margin, 5.0);
  if (look_.glow) margin = std::max(margin, look_.glow->spread + look_.glow->blur);
  if (!marks_.isEmpty()) margin = std::max(margin, 14.0);
  return rect().adjusted(-margin, -margin, margin, margin);
}

// Depends on the node alone, so it covers paintBounds under whatever highlights the node gets
// later.
double NodeView::paintMarginBound(const MapNode& node) {
  // The widest glow (the current find result's) reaches 15; a highlight adds 1 to the border.
  return std::max(node.style.borderWidth.value_or(1) + 1, 15.0);
}

// The layout is left as it is, because highlights change colours and border but not where the
// content goes.
void NodeView::setHighlights(const NodeHighlights& highlights, const CanvasTheme& theme) {
  if (highlights == input_.highlights) return;
  input_.highlights = highlights;
  look_ = nodeAppearance(input_.node, input_.isRoot, input_.branchColor, highlights, theme);
}

std::optional<NodeBadge> NodeView::badgeAt(QPointF scenePoint) const {
  const QPointF local = scenePoint - rect().topLeft();
  // Each badge can be hit 2 units beyond its edge. Neighbours are only 2 apart, so these zones
  // overlap, and the earlier badge wins there.
  for (const LaidOutBadge& badge : layout_.badges)
    if (badge.rect.adjusted(-2, -2, 2, 2).contains(local)) return badge.kind;
  return std::nullopt;
}

// In local coordinates, and partly outside the box at its top right corner, so a hit on it need
// not lie within rect().
QRectF NodeView::marksBadgeRect() const {
  return {size().width() + 8 - markBadgeSize * 0.75, -8 - markBadgeSize * 0.25, markBadgeSize, markBadgeSize};
}

bool NodeView::marksBadgeAt(QPointF scenePoint) const {
  return !marks_.isEmpty() && marksBadgeRect().contains(scenePoint - rect().topLeft());
}

void NodeView::paint(QPainter& painter, const CanvasTheme& theme, double scale) const {
  painter.save();
  painter.translate(rect().topLeft());
  // A stale mark dims the whole node, so this comes before any drawing. Multiplying keeps an
  // opacity the caller has already set, and restore() undoes it.
  if (!marks_.isEmpty() && std::any_of(marks_.begin(), marks_.end(),
                                       [](const AnalysisMark& m) { return m.kind == AnalysisMarkKind::stale; }))
    painter.setOpacity(painter.opacity() * 0.6);
  if (input_.node.cloud) NodeCloudPainter(look_.cloud).paint(painter, size());
  paintBox(painter);
  if (layout_.textPixelSize * scale >= minimumTextPixels) paintContent(painter);
  if (!marks_.isEmpty()) paintMarks(painter, theme);
  painter.restore();
}

void NodeView::paintBox(QPainter& painter) const {
  const NodeStyle& style = input_.node.style;
  const QRectF box(QPointF(0, 0), size());
  const NodeOutline outline{isBoxShape(style.shape) ? std::nullopt : std::optional(style.shape), boxCornerRadius};
  const QPainterPath shape = outline.path(box);
  // The glow goes under the fill, which then covers the inner half of the strokes.
  if (look_.glow) {
    // A soft halo: a few widening strokes of falling opacity around the outline.
    const NodeGlow& glow = *look_.glow;
    painter.setBrush(Qt::NoBrush);
    // The widest stroke comes first. For a selected node the widths are 14, about 10.7 and about
    // 7.3; each has the same alpha, and their overlap makes the halo densest near the outline.
    for (int i = 3; i >= 1; --i) {
      const double width = 2 * glow.spread + glow.blur * i / 3.0;
      painter.setPen(QPen(faded(glow.color, 0.45), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      painter.drawPath(shape);
    }
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(look_.background);
  painter.drawPath(shape);
  const BorderSide side{look_.border, look_.borderWidth, true};
  if (style.borderDash != DashPattern::solid)
    DashedNodeBorder(outline, side, style.borderDash).paint(painter, box);
  else if (!isBoxShape(style.shape))
    NodeShapeBorder(style.shape, side).paint(painter, box);
  else {
    // A stroke is centred on its path, so moving the path in by half the width keeps the border
    // inside the box. The radius shrinks by the same amount to keep the corners concentric.
    const double half = look_.borderWidth / 2;
    painter.setPen(QPen(look_.border, look_.borderWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(half, half, -half, -half), boxCornerRadius - half, boxCornerRadius - half);
  }
}

void NodeView::paintContent(QPainter& painter) const {
  const NodeContentLayout& l = layout_;
  const QColor text = look_.text;
  for (const LaidOutIcon& icon : l.icons) paintNodeIcon(painter, icon.name, icon.rect, text, l.iconFont);
  painter.setPen(text);
  // Underline and strike-through are set on a copy, since the kept layout is not changed by
  // painting.
  QFont font = l.textFont;
  font.setStrikeOut(input_.node.style.strikethrough);
  font.setUnderline(input_.node.style.underline);
  painter.setFont(font);
  for (const LaidOutLine& line : l.textLines) painter.drawText(line.baselineStart, line.text);
  for (const LaidOutBadge& badge : l.badges) {
    // The AI badge has a colour of its own; the others follow the node's text colour.
    const QColor color = badge.kind == NodeBadge::ai ? QColor(0x7C4DFF) : faded(text, 0.85);
    paintBadgePicture(painter, badge.kind, badge.rect, color);
  }
  if (!l.chips.isEmpty()) {
    painter.setFont(l.chipFont);
    for (const LaidOutChip& chip : l.chips) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(faded(text, 0.12));
      painter.drawRoundedRect(chip.rect, 8, 8);
      painter.setPen(faded(text, 0.85));
      painter.drawText(chip.rect, Qt::AlignCenter, chip.text);
    }
  }
  if (!l.detailLines.isEmpty()) {
    painter.setPen(faded(text, 0.65));
    painter.setFont(l.detailFont);
    for (const LaidOutLine& line : l.detailLines) painter.drawText(line.baselineStart, line.text);
  }
}

// Needs at least one mark, which paint() checks. The first mark decides the colour and the
// picture, whatever others the node carries.
void NodeView::paintMarks(QPainter& painter, const CanvasTheme& theme) const {
  const QColor color = theme.markColor(marks_.first().kind);
  AnalysisMarkOutlinePainter(color).paint(painter, size());
  const QRectF badge = marksBadgeRect();
  painter.setPen(QPen(color, 1.5));
  painter.setBrush(theme.panel);
  // Moved in by half the pen width of 1.5, so the ring stays inside the rectangle that
  // marksBadgeAt tests.
  painter.drawEllipse(badge.adjusted(0.75, 0.75, -0.75, -0.75));
  paintMarkPicture(painter, marks_.first().kind, QRectF(badge.center() - QPointF(6, 6), QSizeF(12, 12)), color);
}

} // namespace corvane
