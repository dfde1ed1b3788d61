#include "view/canvas/collapsed_badges.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

MapNode node(const QString& id, std::optional<QString> parent, bool collapsed = false) {
  MapNode made;
  made.id = id;
  made.parentId = std::move(parent);
  made.collapsed = collapsed;
  return made;
}

TEST(CollapsedBadgesTest, OneBadgePerPlacedCollapsedNodeWithChildrenCountingDirectChildrenOnly) {
  // r at the centre; L on its left with two children (one with a child of its own); R on its right with one child; E
  // collapsed without children; U collapsed with a child but no place; the root collapsed with its children.
  const QList<MapNode> nodes{node("r", std::nullopt), node("L", "r", true), node("L1", "L"), node("L2", "L"),
                             node("L11", "L1"),       node("R", "r", true), node("R1", "R"), node("E", "r", true),
                             node("U", "r", true),    node("U1", "U")};
  const QHash<QString, QPointF> positions{{"r", {0, 0}}, {"L", {-200, 0}}, {"R", {200, 0}}, {"E", {200, 80}}};
  const std::vector<CollapsedBadge> expected{{"L", true, 2}, {"R", false, 1}};
  EXPECT_EQ(collapsedBadges(nodes, positions), expected);

  QList<MapNode> collapsedRoot = nodes;
  collapsedRoot[0].collapsed = true;
  const auto badges = collapsedBadges(collapsedRoot, positions);
  ASSERT_FALSE(badges.empty());
  // The root has no parent: its children count as lying to the right.
  EXPECT_EQ(badges.front(), (CollapsedBadge{"r", false, 4}));
}

TEST(CollapsedBadgesTest, ANodeWhoseParentHasNoPlaceCountsAsRight) {
  const QList<MapNode> nodes{node("p", std::nullopt), node("n", "p", true), node("c", "n")};
  const std::vector<CollapsedBadge> expected{{"n", false, 1}};
  EXPECT_EQ(collapsedBadges(nodes, {{"n", {-300, 0}}}), expected);
}

} // namespace
} // namespace corvane
