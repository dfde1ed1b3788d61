/*
 * Adjusts what an importer has read: it derives a title, spreads one-sided main branches over both
 * sides of the root and works named styles into the nodes that use them. Each function takes its
 * input by const reference and returns a new value, so the caller's document is left as it was.
 * None of them relies on another having run first.
 */
#include "interchange/freeplane/import_rules.h"

#include <QHash>

#include <vector>

namespace corvane {

// A name that starts with a dot, such as ".mm", gives an empty title.
QString titleFromFileName(const QString& fileName) {
  const qsizetype dot = fileName.indexOf(u'.');
  return dot < 0 ? fileName : fileName.left(dot);
}

QList<MapNode> balanceImportedRootSides(const QList<MapNode>& nodes, const QString& rootId) {
  std::vector<qsizetype> children;
  bool left = false;
  bool right = false;
  for (qsizetype i = 0; i < nodes.size(); ++i) {
    const MapNode& node = nodes[i];
    // A node without a parent compares unequal to the root's id, so the root itself is skipped.
    if (node.parentId != rootId || node.nodeType == NodeType::floating) continue;
    children.push_back(i);
    (node.positionSide == PositionSide::topOrLeft ? left : right) = true;
  }
  // One branch cannot be split, and branches on both sides count as a chosen layout that must be
  // kept.
  if (children.size() < 2 || (left && right)) return nodes;
  QList<MapNode> balanced = nodes;
  // Five branches give (5 + 1) / 2 = 3: three go to bottomOrRight and two to topOrLeft, whichever
  // side they shared before.
  const size_t firstHalf = (children.size() + 1) / 2;
  for (size_t position = 0; position < children.size(); ++position)
    balanced[children[position]].positionSide = position < firstHalf ? PositionSide::bottomOrRight : PositionSide::topOrLeft;
  return balanced;
}

namespace {

// The set fields of `upper` over `base`; the flags and spacing of `upper` never count.
NodeStyle laidOver(NodeStyle base, const NodeStyle& upper) {
  // Fork, solid and left double as "not set", so `upper` cannot use them to undo a value of
  // `base`. In the same way bold, italic, strikethrough and underline can be switched on here but
  // not off.
  if (upper.shape != NodeShape::fork) base.shape = upper.shape;
  if (upper.color) base.color = upper.color;
  if (upper.backgroundColor) base.backgroundColor = upper.backgroundColor;
  if (upper.borderColor) base.borderColor = upper.borderColor;
  if (upper.borderDash != DashPattern::solid) base.borderDash = upper.borderDash;
  if (upper.borderWidth) base.borderWidth = upper.borderWidth;
  if (upper.fontFamily) base.fontFamily = upper.fontFamily;
  if (upper.fontSize) base.fontSize = upper.fontSize;
  if (upper.bold) base.bold = true;
  if (upper.italic) base.italic = true;
  if (upper.strikethrough) base.strikethrough = true;
  if (upper.underline) base.underline = true;
  if (upper.textAlign != TextAlign::left) base.textAlign = upper.textAlign;
  if (upper.maxWidth) base.maxWidth = upper.maxWidth;
  if (upper.minWidth) base.minWidth = upper.minWidth;
  return base;
}

} // namespace

MapDocument flattenNamedStyles(const MapDocument& document) {
  if (document.namedStyles.isEmpty()) return document;
  QHash<QString, NodeStyle> byName;
  // When two styles share a name, the later one wins.
  for (const NamedStyle& style : document.namedStyles) byName.insert(style.name, style.style);
  QList<MapNode> nodes = document.nodes;
  for (MapNode& node : nodes) {
    // Nodes without a style reference keep their style whole, including the fields that laidOver
    // leaves out.
    if (!node.localisedStyleRef) continue;
    NodeStyle start;
    // An unknown name leaves `start` at the defaults, and the node's own fields are still laid
    // over it. With a red, bold named style, a node that sets only blue ends up blue and bold.
    if (const auto named = byName.constFind(*node.localisedStyleRef); named != byName.constEnd()) start = laidOver(start, *named);
    node.style = laidOver(start, node.style);
  }
  return document.copyWith(std::move(nodes));
}

} // namespace corvane
