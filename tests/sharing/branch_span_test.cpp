/*
 * Checks how branchSpan splits a list of parent links into the ancestors above the given anchors
 * and the members at and below them. The tests feed it long chains, loops, missing parents and a
 * very wide tree. chainOf names the nodes by depth, so the expected counts follow from the numbers
 * alone.
 */
#include "share_test_support.h"

#include "sharing/branch_span.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// "n0" (the root) down to "n<depth>", each the parent of the next.
std::vector<NodeParent> chainOf(int depth) {
  std::vector<NodeParent> nodes;
  nodes.reserve(size_t(depth) + 1);
  nodes.push_back({QStringLiteral("n0"), std::nullopt});
  for (int i = 1; i <= depth; ++i) nodes.push_back({QStringLiteral("n%1").arg(i), QStringLiteral("n%1").arg(i - 1)});
  return nodes;
}

const QString kTooDeep = QStringLiteral("ShareTooLarge: a node is nested more than 513 levels deep");

// For a chain down to n513 and the anchor n400, the ancestors are n0 to n399, which makes 400, and
// the members n400 to n513, which makes 114. A refused case does not read members.
struct DepthCase {
  const char* name;
  int chainDepth;
  int anchorDepth;
  qsizetype ancestors;  // -1: refused
  qsizetype members;
};

TEST(BranchSpan, ANodeDeeperThan513LevelsBelowTheTopRefusesTheWholeSpan) {
  const DepthCase cases[] = {
      {"a chain of 513 levels travels whole", 513, 0, 0, 514},
      {"one level more is refused", 514, 0, -1, 0},
      {"a branch low in a 513-level chain", 513, 400, 400, 114},
      {"a branch whose deepest node is too deep", 600, 100, -1, 0},
      {"an anchor itself too deep", 600, 514, -1, 0},
      {"the deepest anchor of 100,000 levels", 100'000, 100'000, -1, 0},
      {"the root of 100,000 levels", 100'000, 0, -1, 0},
  };
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto nodes = chainOf(c.chainDepth);
    const QStringList anchors{QStringLiteral("n%1").arg(c.anchorDepth)};
    if (c.ancestors < 0) {
      EXPECT_EQ(test::failureOf([&] { branchSpan(nodes, anchors); }), kTooDeep);
      continue;
    }
    const BranchSpan span = branchSpan(nodes, anchors);
    EXPECT_EQ(span.ancestors.size(), c.ancestors);
    EXPECT_EQ(span.members.size(), c.members);
    if (c.ancestors > 0) EXPECT_EQ(span.ancestors.first(), "n0");
  }
}

TEST(BranchSpan, WalksEndAtLoopsAndMissingParentsAndSkipAnchorsThatAreNoNodes) {
  // r <- a <- b, loop x <-> y, z hangs under a missing parent.
  const std::vector<NodeParent> nodes{{"r", std::nullopt}, {"a", "r"}, {"b", "a"},
                                      {"x", "y"},          {"y", "x"}, {"z", "gone"}};
  const BranchSpan loop = branchSpan(nodes, {"x"});
  EXPECT_TRUE(loop.ancestors.isEmpty());  // y is a member below x
  EXPECT_EQ(loop.members, (QStringList{"x", "y"}));

  // ghost is no node and adds nothing; z adds no ancestor, because its parent is not in the list.
  const BranchSpan mixed = branchSpan(nodes, {"ghost", "b", "z", "b"});
  EXPECT_EQ(mixed.ancestors, (QStringList{"r", "a"}));
  EXPECT_EQ(QSet<QString>(mixed.members.begin(), mixed.members.end()), (QSet<QString>{"b", "z"}));

  EXPECT_TRUE(branchSpan(nodes, {"ghost"}).members.isEmpty());
}

TEST(BranchSpan, AWideTreeIsSpannedOnceEachNode) {
  std::vector<NodeParent> nodes{{"r", std::nullopt}};
  for (int i = 0; i < 100'000; ++i) nodes.push_back({QStringLiteral("c%1").arg(i), QStringLiteral("r")});
  // c7 is an anchor and also lies below the anchor r, yet the root and its 100,000 children make
  // 100,001 members. r is no ancestor here, being a member itself.
  const BranchSpan span = branchSpan(nodes, {"r", "c7"});
  EXPECT_EQ(span.members.size(), 100'001);
  EXPECT_TRUE(span.ancestors.isEmpty());
}

} // namespace
} // namespace corvane
