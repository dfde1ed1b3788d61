/*
 * Pins the exact English sentences that shareScopeLine and shareAncestorsLine give, and the title
 * that shareFileBaseTitle picks for a file. One table drives both line functions with the same
 * branch flag and counts, so the two sentences are checked as a pair. The map title stays the same
 * throughout, and node titles vary between given, blank and absent.
 */
#include "share_test_support.h"

#include "sharing/share_scope_lines.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

const QString kMap = QStringLiteral("Garden plans");

TEST(ShareScopeLines, SayWhatTravelsForBranchesSheetRootsAndWholeMaps) {
  struct Case {
    const char* name;
    bool branch;
    // Empty while counting is unfinished, which gives the placeholder and no ancestors line.
    // Otherwise {4, 3} reads as 4 nodes in the branch and 3 above it; a 0 in second place drops
    // both the "plus" clause and the ancestors line.
    std::optional<ShareScopeCounts> counts;
    std::optional<QString> nodeTitle;
    QString scope;
    std::optional<QString> ancestors;
  };
  const Case cases[] = {
      {"not counted yet", true, std::nullopt, QStringLiteral("Roses"), QStringLiteral("Preparing\u2026"), std::nullopt},
      {"three parents down", true, ShareScopeCounts{4, 3}, QStringLiteral("Roses"),
       QStringLiteral("4 nodes under \"Roses\", plus 3 parent nodes up to the root."),
       QStringLiteral("The 3 parent nodes above it travel in full, with their notes and chat.")},
      {"one parent, one node", true, ShareScopeCounts{1, 1}, QStringLiteral("Roses"),
       QStringLiteral("1 node under \"Roses\", plus 1 parent node up to the root."),
       QStringLiteral("The 1 parent node above it travel in full, with their notes and chat.")},
      {"sheet root", true, ShareScopeCounts{7, 0}, QStringLiteral("Garden"), QStringLiteral("7 nodes under \"Garden\"."),
       std::nullopt},
      {"untitled node", true, ShareScopeCounts{2, 0}, QStringLiteral("   "),
       QStringLiteral("2 nodes under \"the selected node\"."), std::nullopt},
      {"no title given", true, ShareScopeCounts{2, 0}, std::nullopt, QStringLiteral("2 nodes under \"the selected node\"."),
       std::nullopt},
      {"whole map", false, ShareScopeCounts{12, 0}, std::nullopt,
       QStringLiteral("12 nodes \u2014 the whole of \"Garden plans\"."), std::nullopt},
      {"whole map of one node", false, ShareScopeCounts{1, 0}, std::nullopt,
       QStringLiteral("1 node \u2014 the whole of \"Garden plans\"."), std::nullopt},
  };
  for (const Case& c : cases) {
    // The optional counts and title go in as they are, so the fallbacks are tested inside the
    // functions.
    EXPECT_EQ(shareScopeLine(c.branch, c.counts, kMap, c.nodeTitle), c.scope) << c.name;
    EXPECT_EQ(shareAncestorsLine(c.branch, c.counts), c.ancestors) << c.name;
  }
}

TEST(ShareScopeLines, FileIsNamedAfterTheBranchNodeOrElseTheMap) {
  // Surrounding spaces are trimmed off. An empty or absent node title falls back to the map's, and
  // without a branch the node title is ignored even when given.
  EXPECT_EQ(shareFileBaseTitle(true, kMap, QStringLiteral(" Roses ")), QStringLiteral("Roses"));
  EXPECT_EQ(shareFileBaseTitle(true, kMap, QStringLiteral("")), kMap);
  EXPECT_EQ(shareFileBaseTitle(true, kMap, std::nullopt), kMap);
  EXPECT_EQ(shareFileBaseTitle(false, kMap, QStringLiteral("Roses")), kMap);
}

} // namespace
} // namespace corvane
