/*
 * Checks the index that merging relies on, then the small rules the merge is built from. Flat node
 * lists go through buildAnalysedTree, and the tests ask the resulting tree for keys, children,
 * ancestors, descendants and level kinds, including lists with missing parents, parent loops and a
 * very deep chain. Some of these trees are handed on to mergeExpansion, to show that planning ends
 * and refuses a child that is already above its new parent. The MergeRulesTest cases need no tree:
 * they feed roles, detail texts, parent identities and summaries straight to their functions.
 */
#include "merge_nodes.h"

#include "analysis/engine/merge/analysed_tree.h"
#include "analysis/engine/merge/expansion_merge.h"
#include "analysis/engine/merge/merge_rules.h"
#include "analysis/engine/requests/analysed_tree_view.h"
#include "view/canvas/node_appearance.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

const LensInfo& architecture() { return lensInfo(AnalysisLens::architecture); }

// Puts the key in front of the other attributes; `more` is taken by value, so the caller's list is
// not touched.
NodeAttributeList keyed(const QString& key, NodeAttributeList more = {}) {
  more.prepend({analysis_attribute::key, key});
  return more;
}

// Keeps the order it is given, so comparing ids checks the sorting as well as the content.
QStringList idsOf(const QList<const IndexedNode*>& nodes) {
  QStringList ids;
  for (const IndexedNode* node : nodes) ids << node->id;
  return ids;
}

TEST(AnalysedTreeTest, IndexesKeyedAndKeylessNodesOldestFirstWithTheirFields) {
  // Two nodes with the same role and the same time: one wears the look of its role, the other does
  // not.
  MapNode styled = sheetNode("styled", "sys", "Styled", keyed("app.styled", {{analysis_attribute::role, "service"}}), 9);
  styled.style = analysisRoleStyle("service")->style;
  MapNode restyled = sheetNode("restyled", "sys", "Restyled", keyed("app.restyled", {{analysis_attribute::role, "service"}}), 9);
  const QList<MapNode> nodes{
      sheetNode("r", std::nullopt, "Root", keyed("root")),
      sheetNode("sys", "r", "App", keyed("app")),
      sheetNode("new", "sys", "Core", keyed("app.core"), 5),
      sheetNode("old", "r", "Core", keyed("app.core", {{analysis_attribute::stale, "2026"}}), 1),
      sheetNode("mid", "r", "Core", keyed("app.core"), 3),
      sheetNode("loose", "sys", "Loose", {{analysis_attribute::runId, "run-1"}}, 2),
      sheetNode("plain", "sys", "Plain"),
      sheetNode("deep", "new", "Deep",
                keyed("app.core.deep", {{analysis_attribute::evidence, R"(["src/a.cpp"," "])"},
                                        {analysis_attribute::hash, "t:12345678;d:xyz;n:ABCDEF12;p:9abcdef0"}})),
      sheetNode("deeper", "deep", "Deeper", keyed("app.core.deep.x")),
      sheetNode("other", "gone", "Other sheet", keyed("app.gone")),
      styled,
      restyled,
  };
  // Has the same key as three nodes of sheet "s" but lies on another sheet, so it must not turn up
  // in any lookup below.
  MapNode elsewhere = sheetNode("elsewhere", std::nullopt, "Elsewhere", keyed("app.core"));
  elsewhere.sheetId = "s2";
  const AnalysedTree tree = buildAnalysedTree(nodes + QList<MapNode>{elsewhere}, architecture(), "r", "s");

  // Sorted by time, 1, 3 and 5, and not by their place in the list, where "new" comes first.
  EXPECT_EQ(idsOf(tree.nodesWithKey("app.core")), QStringList({"old", "mid", "new"}));
  // Without a parent the oldest holder of the key is returned, even though it is stale.
  EXPECT_EQ(tree.nodeForKey("app.core")->id, "old");
  // A parent id prefers the holder directly beneath it; where that parent has none, as with
  // "plain", the oldest is returned again.
  EXPECT_EQ(tree.nodeForKey("app.core", QString("sys"))->id, "new");
  EXPECT_EQ(tree.nodeForKey("app.core", QString("plain"))->id, "old");
  EXPECT_EQ(tree.nodeForKey("app.nothing"), nullptr);
  // "styled" and "restyled" share the time 9 and come out in id order, although "styled" is listed
  // first.
  EXPECT_EQ(idsOf(tree.keyedChildren("sys")), QStringList({"new", "restyled", "styled"}));
  // "loose" has no key but carries a run id, so it is indexed as keyless. "plain" has neither: the
  // tree knows that it exists, yet node() gives null for it.
  EXPECT_EQ(idsOf(tree.keylessChildren("sys")), QStringList({"loose"}));
  EXPECT_TRUE(tree.contains("plain"));
  EXPECT_FALSE(tree.contains("elsewhere"));
  EXPECT_EQ(tree.node("plain"), nullptr);
  EXPECT_EQ(tree.descendants("new"), QStringList({"deep", "deeper"}));

  EXPECT_EQ(tree.node("r")->levelKind, "system");
  EXPECT_EQ(tree.node("sys")->levelKind, "layer");
  EXPECT_EQ(tree.node("new")->levelKind, "module");
  EXPECT_EQ(tree.node("deep")->levelKind, "unit");
  // The lens has four levels, for depths 0 to 3; a node at depth 4 is still indexed but has no
  // kind.
  EXPECT_EQ(tree.node("deeper")->levelKind, std::nullopt);
  EXPECT_EQ(tree.node("deeper")->depth, 4);
  // A parent off the sheet counts as none.
  EXPECT_EQ(tree.node("other")->parentId, std::nullopt);
  // Without a parent its depth is 0, so it gets the kind of the first level.
  EXPECT_EQ(tree.node("other")->levelKind, "system");

  const IndexedNode& deep = *tree.node("deep");
  EXPECT_EQ(deep.parentKey, "app.core");
  // The blank path is dropped from the parsed list, while the raw attribute text is kept unchanged
  // beside it.
  EXPECT_EQ(deep.evidence, QStringList({"src/a.cpp"}));
  EXPECT_EQ(deep.rawEvidence, R"(["src/a.cpp"," "])");
  // Only the parts of 8 lower-case hexadecimal digits count.
  EXPECT_EQ(deep.hashes.t, "12345678");
  EXPECT_EQ(deep.hashes.d, std::nullopt);
  // Right length but upper case, so this part is dropped; t and p in the same attribute survive.
  EXPECT_EQ(deep.hashes.n, std::nullopt);
  EXPECT_EQ(deep.hashes.p, "9abcdef0");
  EXPECT_EQ(tree.node("old")->stale, "2026");
  EXPECT_EQ(tree.node("new")->stale, std::nullopt);

  EXPECT_TRUE(tree.node("styled")->styleIsRoleLook);
  EXPECT_FALSE(tree.node("restyled")->styleIsRoleLook);
  // A node with neither a role nor a style of its own also counts as wearing its role's look.
  EXPECT_TRUE(tree.node("new")->styleIsRoleLook);

  // Entries go depth first in list order: everything beneath "sys" comes before "old" and "mid",
  // and the node whose parent is missing comes last. Keyless nodes are left out, and a key held by
  // three nodes appears three times.
  const QStringList expandedKeys = [&] {
    QStringList keys;
    for (const AnalysedTreeEntry& entry : tree.entries()) keys << entry.key;
    return keys;
  }();
  EXPECT_EQ(expandedKeys, QStringList({"root", "app", "app.core", "app.core.deep", "app.core.deep.x", "app.styled",
                                       "app.restyled", "app.core", "app.core", "app.gone"}));
  ExpansionTarget target;
  target.key = "app";
  const AnalysedTreeView view = analysedTreeViewOf(&tree, target);
  EXPECT_EQ(view.rootKey, "root");
  // The stale node is left out of what a request sees.
  EXPECT_EQ(view.nodes.value("app.core").nodeId, "new");
}

TEST(AnalysedTreeTest, AnAncestorWalkStopsAtAnIdSeenTwice) {
  const QList<MapNode> nodes{
      sheetNode("r", std::nullopt, "Root", keyed("root")),
      sheetNode("x", "r", "X", keyed("app")),
      sheetNode("plain", "x", "Plain"),
      sheetNode("y", "plain", "Y", keyed("app.y")),
  };
  const AnalysedTree tree = buildAnalysedTree(nodes, architecture(), "r", "s");
  // "plain" has no key and so is not listed, but the walk passes through it to "x". The result
  // starts at the root and leaves out "y".
  EXPECT_EQ(idsOf(analysedAncestors(tree, "y")), QStringList({"r", "x"}));
  EXPECT_TRUE(analysedAncestors(tree, "r").isEmpty());
  // An id the tree does not know gives an empty list, just as the root does.
  EXPECT_TRUE(analysedAncestors(tree, "nowhere").isEmpty());
}

TEST(AnalysedTreeTest, AParentLoopEndsEveryWalkAndTheMergeStillPlans) {
  const QList<MapNode> nodes{
      sheetNode("r", std::nullopt, "Root", keyed("root")),
      sheetNode("a", "b", "A", keyed("app.a")),
      sheetNode("b", "a", "B", keyed("app.b")),
      sheetNode("self", "self", "Self", keyed("app.self")),
  };
  const AnalysedTree tree = buildAnalysedTree(nodes, architecture(), "r", "s");
  // From "a" the walk reaches "b" and would then return to "a"; it stops there, and the starting
  // node is not part of the result.
  EXPECT_EQ(idsOf(analysedAncestors(tree, "a")), QStringList({"b"}));
  EXPECT_TRUE(analysedAncestors(tree, "self").isEmpty());
  EXPECT_EQ(tree.descendants("a"), QStringList({"b"}));
  // None of the looped nodes can be reached from "r", yet each is still listed once.
  EXPECT_EQ(tree.entries().size(), 4u);

  const ExpansionMerge merge = mergeExpansion(
      {{"app.b", "module", "B", "", {}}, {"app.new", "module", "New", "", {}}, {"app.self", "module", "Self", "", {}}}, "a",
      "2027-01-01T00:00:00.000Z", "run-2", tree);
  // "app.b" is an ancestor of the expanded "a" through the loop, so placing it beneath "a" is
  // refused. "app.self" already exists but is not above "a", so it is updated rather than refused
  // or added a second time.
  EXPECT_EQ(merge.summary.refused, (QList<RefusedChild>{{"app.b", RefusedReason::cycle}}));
  EXPECT_EQ(merge.summary.newKeys, QStringList({"app.new"}));
  ASSERT_EQ(merge.summary.updated.size(), 1);
  EXPECT_EQ(merge.summary.updated[0].nodeId, "self");
}

// Deep enough that a walk calling itself once per level would risk running out of stack, and that
// repeating the whole way up for each node would cost billions of steps.
TEST(AnalysedTreeTest, AChainOneHundredThousandDeepIsIndexedWalkedAndMerged) {
  constexpr int depth = 100'000;
  QList<MapNode> nodes;
  nodes.reserve(depth);
  nodes << sheetNode("n0", std::nullopt, "Root", keyed("root"));
  for (int i = 1; i < depth; ++i)
    nodes << sheetNode(QString("n%1").arg(i), QString("n%1").arg(i - 1), "Level", keyed(QString("k%1").arg(i)));
  // Listed deepest first, so no node's parent has been seen before it.
  std::reverse(nodes.begin(), nodes.end());
  const AnalysedTree tree = buildAnalysedTree(nodes, architecture(), "n0", "s");
  const QString deepest = QString("n%1").arg(depth - 1);
  // Depth counts from 0 at the root, so the last of 100,000 nodes lies at 99,999.
  EXPECT_EQ(tree.node(deepest)->depth, depth - 1);
  EXPECT_EQ(tree.node("n3")->levelKind, "unit");
  EXPECT_EQ(tree.node("n4")->levelKind, std::nullopt);
  EXPECT_EQ(analysedAncestors(tree, deepest).size(), depth - 1);
  EXPECT_EQ(tree.descendants("n0").size(), depth - 1);
  EXPECT_EQ(tree.entries().size(), size_t(depth));

  // "k1" belongs to n1, 99,998 steps above the expanded node, so the check for a cycle has to look
  // along the whole line. The unknown "leaf" is added as usual.
  const ExpansionMerge merge =
      mergeExpansion({{"k1", "unit", "Level", "", {}}, {"leaf", "unit", "Leaf", "", {}}}, deepest, "t", "run", tree);
  EXPECT_EQ(merge.summary.refused, (QList<RefusedChild>{{"k1", RefusedReason::cycle}}));
  EXPECT_EQ(merge.summary.newKeys, QStringList({"leaf"}));
}

TEST(MergeRulesTest, KindsGiveTheirRoles) {
  // Spaces around a kind and its case do not matter. A kind without a role gives none, and so does
  // an empty kind.
  const QList<std::pair<QString, std::optional<QString>>> cases{
      {"module", "service"},      {" Module ", "service"}, {"feature", "feature"}, {"aggregate", "data"},
      {"entity", "entity"},       {"TECHNOLOGY", "external"}, {"system", std::nullopt}, {"layer", std::nullopt},
      {"unit", std::nullopt},     {"product", std::nullopt}, {"area", std::nullopt}, {"behaviour", std::nullopt},
      {"domain", std::nullopt},   {"field", std::nullopt}, {"stack", std::nullopt}, {"category", std::nullopt},
      {"detail", std::nullopt},   {"", std::nullopt},
  };
  for (const auto& [kind, role] : cases) EXPECT_EQ(roleOfKind(kind), role) << kind.toStdString();
}

TEST(MergeRulesTest, TheDetailTextJoinsDetailAndEvidenceLine) {
  struct Case {
    QString detail;
    QStringList evidence;
    QString text;
  };
  // Runs of white space, line breaks included, become one space. Evidence paths are trimmed,
  // blanks dropped and repeats removed in order of first appearance, so the four entries of the
  // fourth case leave two; if no path is left, there is no evidence line.
  const QList<Case> cases{
      {"", {}, ""},
      {"Reads  the\nfiles ", {}, "Reads the files"},
      {"", {"src/a.cpp"}, "Evidence: src/a.cpp"},
      {"Does it.", {" src/a.cpp ", "", "src/b.cpp", "src/a.cpp"}, "Does it. Evidence: src/a.cpp, src/b.cpp"},
      {"", {" ", ""}, ""},
  };
  for (const Case& c : cases) {
    const ProposedChild child{"k", "module", "T", c.detail, c.evidence};
    EXPECT_EQ(proposalDetailText(child), c.text) << c.detail.toStdString();
  }
  EXPECT_EQ(parentIdentity(QString("app"), QString("x")), "app");
  // An empty key counts as no key. The node's id then stands in, behind a prefix, so two keyless
  // parents do not look the same.
  EXPECT_EQ(parentIdentity(QString(""), QString("x")), "node:x");
  EXPECT_EQ(parentIdentity(std::nullopt, QString("x")), "node:x");
  EXPECT_EQ(parentIdentity(std::nullopt, std::nullopt), "node:");
}

TEST(MergeRulesTest, CountsTellVisibleChangesFromQuietOnes) {
  MergeSummary summary;
  summary.newKeys = {"n1", "n2"};
  summary.unchangedKeys = {"u"};
  // A change of hash, run, key or evidence alone is quiet; title, parent and stale are visible.
  summary.updated = {{"i1", "quiet", {{ReconcileField::hash, "h"}, {ReconcileField::run, "r"}, {ReconcileField::key, "quiet"}}},
                     {"i2", "evidence", {{ReconcileField::evidence, std::nullopt}}},
                     {"i3", "renamed", {{ReconcileField::title, "T"}, {ReconcileField::hash, "h"}}},
                     {"i4", "moved", {{ReconcileField::parent, "x"}}},
                     {"i5", "fresh", {{ReconcileField::stale, std::nullopt}}}};
  summary.kept = {{"renamed", "i3", ReconcileField::detail, KeptReason::userEdited},
                  {"renamed", "i3", ReconcileField::role, KeptReason::userEdited},
                  {"u", "i6", ReconcileField::title, KeptReason::noBaseline}};
  summary.missing = {{"gone", "i7"}};
  // `updated` holds the three visible ones, i3 to i5. `kept` is the unchanged "u" plus the two
  // quiet updates. `keptAsWritten` counts nodes and not fields: i3 has two kept fields but counts
  // once, and i6 makes it 2.
  EXPECT_EQ(mergeCounts(summary), (MergeCounts{.added = 2, .keptAsWritten = 2, .missing = 1, .kept = 3, .updated = 3}));
  // New keys come first, then updated ones, quiet or not, then unchanged ones. "gone" was not
  // proposed, so it is not confirmed.
  EXPECT_EQ(confirmedKeys(summary), QStringList({"n1", "n2", "quiet", "evidence", "renamed", "moved", "fresh", "u"}));
}

} // namespace
} // namespace corvane::test
