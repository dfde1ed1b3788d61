#pragma once

#include "model/map_node.h"

#include <QFont>
#include <QHash>
#include <QSet>
#include <QSizeF>
#include <QString>

#include <deque>
#include <optional>

namespace corvane {

// A size the canvas measured on a real node view, with the node's signature at that time.
struct ReportedNodeSize {
  QString signature;
  QSizeF size;
};

// The font of a node's text at `fontSize` logical pixels, as measured and painted.
QFont nodeTextFont(QFont base, const NodeStyle& style, double fontSize, bool isRoot);

// The chips under a node: its first three tags and, when there are more, "+" and the rest's count.
QStringList tagChips(const QStringList& tags);

// Computes the box a node takes on the canvas from its content and style alone, with the same
// fonts and text layout the canvas paints with. Every computed size is cached under the node's
// signature, which holds exactly the inputs that influence the size; equal signatures always
// give equal sizes within one measurer.
class NodeMeasurer {
 public:
  static constexpr qsizetype cacheLimit = 50'000;
  static constexpr qsizetype cacheTrim = 500;

  explicit NodeMeasurer(QFont baseTextStyle = {}, QSet<QString> badgeNodeIds = {},
                        QHash<QString, ReportedNodeSize> presetSizes = {});

  // One measurer with all defaults for the life of the process.
  static NodeMeasurer& defaultInstance();

  // A measurer with this one's base style, preset sizes and known sizes whose badge set also
  // holds `moreBadgeNodeIds`: the boxes nodes will take once they show the AI badge.
  NodeMeasurer withMoreBadges(const QSet<QString>& moreBadgeNodeIds) const;

  // `isRoot`: the node is the root of the sheet being laid out.
  QSizeF measure(const MapNode& node, bool isRoot);
  // The size kept under the node's id (see keepSizesById) while its measured inputs are
  // unchanged, as `measure` gives it; none otherwise. Only reads, so several threads may ask at
  // once while none measures.
  std::optional<QSizeF> keptSize(const MapNode& node, bool isRoot) const;
  // `aiBadge`, when given, replaces the lookup in the badge set (the canvas knows it per view).
  QString signature(const MapNode& node, bool isRoot, std::optional<bool> aiBadge = std::nullopt) const;
  QSizeF measureBox(const MapNode& node, bool isRoot) const;
  QSizeF measureContent(const MapNode& node, bool isRoot, double maxOuterWidth, bool contentOnly = false) const;

  qsizetype cachedSizeCount() const { return cache_.size(); }
  // Sizes computed afresh by measureBox since construction.
  qsizetype freshMeasureCount() const { return freshMeasures_; }
  const QFont& baseTextStyle() const { return baseTextStyle_; }
  const QSet<QString>& badgeNodeIds() const { return badgeNodeIds_; }
  // Another set of nodes with the AI badge. Every size already measured stays: each is filed
  // with whether its node had the badge, so only the nodes that gain or lose it measure again.
  void setBadgeNodeIds(QSet<QString> ids) { badgeNodeIds_ = std::move(ids); }

  // From now on every size this measurer gives is also kept under its node id, as a preset size
  // checked against the node's measured inputs, outside the cache's bound. The canvas's measurer
  // of a sheet does this: a sheet with more distinct nodes than the cache holds would otherwise
  // be measured afresh on every layout, and an unchanged node needs no signature.
  void keepSizesById() { keepsSizesById_ = true; }

 private:
  QFont baseTextStyle_;
  QSet<QString> badgeNodeIds_;
  QHash<QString, ReportedNodeSize> presetSizes_;
  QHash<QString, QSizeF> cache_;
  std::deque<QString> cacheOrder_;  // oldest first, for trimming
  // The sizes kept by node id, with the node as it was measured: a node whose measured inputs
  // are unchanged is answered without building its signature.
  struct KeptSize {
    MapNode node;
    bool isRoot = false;
    bool badge = false;
    QSizeF size;
  };
  bool keepsSizesById_ = false;
  QHash<QString, KeptSize> keptSizes_;
  qsizetype freshMeasures_ = 0;
};

} // namespace corvane
