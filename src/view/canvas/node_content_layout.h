#pragma once

#include "model/map_node.h"

#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace corvane {

enum class NodeBadge { note, link, ai };

struct LaidOutLine {
  QString text;
  QPointF baselineStart; // node box coordinates

  bool operator==(const LaidOutLine&) const = default;
};

struct LaidOutIcon {
  QString name;
  QRectF rect;

  bool operator==(const LaidOutIcon&) const = default;
};

struct LaidOutBadge {
  NodeBadge kind;
  QRectF rect;

  bool operator==(const LaidOutBadge&) const = default;
};

struct LaidOutChip {
  QString text;
  QRectF rect;

  bool operator==(const LaidOutChip&) const = default;
};

// Where each piece of a node's content goes inside its box, which is exactly the size the
// measurer gave it. Built once per node content and kept until the content changes.
struct NodeContentLayout {
  QSizeF box;
  QRectF content; // the content block, centred in the shape's body
  QFont textFont;
  QFont detailFont;
  QFont chipFont;
  QFont iconFont; // priority digits
  double textPixelSize = 0;
  double iconSize = 0;
  QList<LaidOutIcon> icons;
  QList<LaidOutLine> textLines;
  QList<LaidOutBadge> badges;
  QList<LaidOutChip> chips;
  QList<LaidOutLine> detailLines;

  bool operator==(const NodeContentLayout&) const = default;
};

// The node's size tooltip texts.
QString badgeTooltip(NodeBadge badge);

// Lays the content of `node` out in a box of `box` (its measured size). `baseFont` is the
// measurer's base text style; `hasAiBadge` whether it shows the AI badge.
NodeContentLayout layoutNodeContent(const MapNode& node, bool isRoot, bool hasAiBadge, QSizeF box,
                                    const QFont& baseFont);

} // namespace corvane
