/*
 * Checks how children are added beneath one node by hand, using plain in-memory nodes. PlanSheet
 * builds a small sheet and indexes it with buildAnalysedTree; manualTarget describes the chosen
 * node, planManualProposals sorts proposed children into additions, updates and quiet changes, and
 * planManualMerge turns the kept children and the dropped count into attribute changes. Every test
 * builds its own PlanSheet, so it can change the session or the nodes without affecting another. A
 * test that edits the stored nodes has to rebuild the tree before planning again.
 */
#include "analysis/engine/folder/folder_scan.h"
#include "analysis/engine/manual/manual_node.h"
#include "analysis/engine/manual/manual_plan.h"
#include "analysis/engine/merge/merge_rules.h"
#include "analysis/engine/run/run_request.h"
#include "merge_nodes.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

QString evidenceList(const QStringList& paths) { return evidenceJson(paths); }

// A sheet "s": the lens root "r", the layer "l" with two modules, the second one stale; every
// node written by run "run-1" at `runAt`.
struct PlanSheet {
  // Parents are added before their children, and the last number given to each node rises from 0
  // to 3, so the creation order is fixed. The tree is built last because it indexes the finished
  // list.
  PlanSheet() {
    session.run.id = "run-1";
    // This start lies a year before `runAt`, so a test can tell whether a timestamp came from the
    // session or from a node.
    session.run.startedAt = QDateTime::fromMSecsSinceEpoch(1'767'225'600'000, QTimeZone::utc());
    session.lens = lensInfo(AnalysisLens::architecture);
    session.projectName = "shop";
    // As a run writes them: the evidence line is the detail, and the hash is of what was written.
    const auto analysed = [this](const QString& id, const QString& parentId, const QString& key, const QString& parentKey,
                                 const QStringList& evidence, qint64 second) {
      NodeAttributeList attributes{{analysis_attribute::key, key}, {analysis_attribute::runId, "run-1"}, {analysis_attribute::runAt, runAt}};
      // Without evidence there is no evidence attribute and no detail, and the hash is taken over
      // an empty line. With it, the same line goes into both the hash and the detail; if they
      // differed, the node would look edited by the user.
      const QString line = evidence.isEmpty() ? QString() : "Evidence: " + evidence.join(", ");
      if (!evidence.isEmpty()) attributes.append({analysis_attribute::evidence, evidenceList(evidence)});
      attributes.append({analysis_attribute::hash, writtenHash(key, line, parentKey)});
      // The key doubles as the title, which is why the hash above takes it as its first argument.
      MapNode node = sheetNode(id, parentId, key, attributes, second);
      if (!line.isEmpty()) node.detailHtml = "<p>" + line + "</p>";
      return node;
    };
    nodes << sheetNode("r", std::nullopt, "shop — Architecture", {{analysis_attribute::key, "root"}}, 0);
    nodes << analysed("l", "r", "layer.l", "root", {"a.ts", "b.ts"}, 1);
    // m1 ends up with 15 distinct paths, more than the 12 a target may carry, and "a.ts" is also
    // on its parent.
    QStringList many;
    for (int i = 0; i < 14; ++i) many << QString("src/%1.ts").arg(i);
    nodes << analysed("m1", "l", "module.m1", "layer.l", many + QStringList{"a.ts"}, 2);
    // The mark is added after the hash was computed, so m2 still matches its hash and differs from
    // a fresh node by the mark alone.
    MapNode stale = analysed("m2", "l", "module.m2", "layer.l", {}, 3);
    stale.attributes.append({analysis_attribute::stale, "1"});
    nodes << stale;
    tree = buildAnalysedTree(nodes, session.lens, "r", "s");
  }

  // Throws on an unknown id, so a mistyped id ends the test at once instead of letting it go on
  // with an empty node.
  const MapNode& node(const QString& id) const {
    for (const MapNode& candidate : nodes)
      if (candidate.id == id) return candidate;
    throw std::out_of_range("no node");
  }

  QString runAt = "2027-01-01T00:00:00.000Z";
  ManualSession session;
  QList<MapNode> nodes;
  AnalysedTree tree;
};

// Keys are numbered from 1, so the last key that survives a cut shows where it fell: of
// proposed(15), a cap of 12 leaves "unit.u12" at the end.
std::vector<ProposedChild> proposed(int count) {
  std::vector<ProposedChild> children;
  for (int i = 1; i <= count; ++i) children.push_back({"unit.u" + QString::number(i), "unit", "U" + QString::number(i), "", {"a.ts"}});
  return children;
}

TEST(ManualPlanTest, FifteenChildrenUnderTheDefaultCapKeepTwelveAndMarkThreeCut) {
  PlanSheet sheet;
  // A copy: the planning functions take the node as an argument, so the mark is seen without
  // rebuilding the tree, and the sheet's own m1 stays unmarked for the last check.
  MapNode marked = sheet.node("m1");
  marked.attributes.append({analysis_attribute::incomplete, "budget"});
  const ExpansionTarget target = manualTarget(sheet.session, sheet.tree, marked, 2);
  EXPECT_EQ(maxChildrenForSession(sheet.session), 12);
  const ManualProposals proposals = planManualProposals(sheet.session, sheet.tree, marked, target, proposed(15));
  EXPECT_EQ(proposals.children.size(), 12u);
  EXPECT_EQ(proposals.children.back().key, "unit.u12");
  // 15 proposed less the cap of 12.
  EXPECT_EQ(proposals.droppedCount, 3);
  EXPECT_EQ(proposals.toAdd.size(), 12u);
  EXPECT_TRUE(proposals.clearsMarks) << "the incomplete mark comes off";

  // The list passed on is already cut to 12, so the number left out has to travel beside it; it
  // becomes the "3" of the truncated mark.
  const ManualMergePlan plan = planManualMerge(sheet.session, sheet.tree, marked, proposals.children, proposals.droppedCount);
  EXPECT_EQ(plan.marks, (ReservedAttributeChanges{{analysis_attribute::incomplete, std::nullopt}, {analysis_attribute::truncated, "3"}}));
  int manual = 0;
  // `&&` binds tighter than `?:`, so just the pairs with the manual key and the value "1" add one
  // to the count.
  for (const auto& [reference, changes] : plan.attributes)
    for (const auto& [key, value] : changes) manual += key == analysis_attribute::manual && value == "1" ? 1 : 0;
  EXPECT_EQ(manual, 12) << "every new node is marked as added by hand";

  // Twelve stored as the run's cap: a node already marked "3" keeps nothing to change but the
  // incomplete mark, and one marked truncated with nothing cut loses that mark.
  marked.attributes.append({analysis_attribute::truncated, "3"});
  EXPECT_EQ(planManualMerge(sheet.session, sheet.tree, marked, proposals.children, 3).marks,
            (ReservedAttributeChanges{{analysis_attribute::incomplete, std::nullopt}}));
  EXPECT_EQ(planManualMerge(sheet.session, sheet.tree, marked, proposals.children, 0).marks,
            (ReservedAttributeChanges{{analysis_attribute::incomplete, std::nullopt}, {analysis_attribute::truncated, std::nullopt}}));
  // A limit stored in the run replaces the default of 12: with 4 allowed, one of five proposals is
  // dropped.
  sheet.session.run.limits = {{"maxChildrenPerNode", 4}};
  EXPECT_EQ(planManualProposals(sheet.session, sheet.tree, sheet.node("m1"), target, proposed(5)).droppedCount, 1);
}

TEST(ManualPlanTest, TheTargetNamesItsPlaceInTheLensAndAtMostTwelveDistinctEvidencePaths) {
  PlanSheet sheet;
  const ExpansionTarget target = manualTarget(sheet.session, sheet.tree, sheet.node("m1"), 2);
  EXPECT_EQ(target.key, "module.m1");
  // The kind follows from the depth in the lens: system at 0, layer at 1, module at 2.
  EXPECT_EQ(target.kind, "module");
  EXPECT_EQ(target.level, 2);
  // Ancestors run from the root down and leave out the target itself.
  ASSERT_EQ(target.ancestors.size(), 2u);
  EXPECT_EQ(target.ancestors[0].key, "root");
  EXPECT_EQ(target.ancestors[0].kind, "system");
  EXPECT_EQ(target.ancestors[0].title, "shop — Architecture");
  EXPECT_EQ(target.ancestors[1].kind, "layer");
  // A stale sibling still holds its key, while m1's own key is not listed.
  EXPECT_EQ(target.siblingKeys, QStringList{"module.m2"});
  EXPECT_EQ(target.evidenceHints.size(), 12);
  // The node's own paths open the list; had the parent's come first, this would be "a.ts".
  EXPECT_EQ(target.evidenceHints.first(), "src/0.ts");
  // The set is as large as the list only if no path repeats.
  EXPECT_EQ(QSet<QString>(target.evidenceHints.begin(), target.evidenceHints.end()).size(), 12);
  const ExpansionTarget layer = manualTarget(sheet.session, sheet.tree, sheet.node("l"), 1);
  EXPECT_EQ(layer.evidenceHints, (QStringList{"a.ts", "b.ts"})) << "the root has no evidence";
  EXPECT_EQ(manualTarget(sheet.session, sheet.tree, sheet.node("r"), 0).title, "shop — Architecture");

  // The node's own children may be proposed again; every other analysed key is taken.
  EXPECT_EQ(manualKnownKeys(sheet.tree, "l"), (QSet<QString>{"root", "layer.l"}));
}

TEST(ManualPlanTest, ExistingChildrenAreReadAsUpdatesAndQuietRefreshes) {
  PlanSheet sheet;
  const MapNode& layer = sheet.node("l");
  const ExpansionTarget target = manualTarget(sheet.session, sheet.tree, layer, 1);
  // m1 found again as it was; m2 found again (its stale mark comes off). No kind: no role to give.
  QStringList m1Evidence;
  for (int i = 0; i < 14; ++i) m1Evidence << QString("src/%1.ts").arg(i);
  m1Evidence << "a.ts";
  // Titles and evidence equal what is stored, so m1 gives no difference at all and m2 differs by
  // its stale mark alone.
  std::vector<ProposedChild> children{{"module.m1", "", "module.m1", "", m1Evidence}, {"module.m2", "", "module.m2", "", {}}};
  ManualProposals found = planManualProposals(sheet.session, sheet.tree, layer, target, children);
  EXPECT_TRUE(found.toAdd.empty());
  EXPECT_EQ(found.toUpdate,
            (QList<ManualUpdate>{{{ManualField::stale}, std::nullopt, "module.m2", "m2", "module.m2"}}));
  EXPECT_EQ(found.quietChanges, 0);

  // m1's hash was written without its note part: only the hash is refreshed, quietly.
  for (MapNode& node : sheet.nodes) {
    if (node.id != "m1") continue;
    // Takes the n part out of the stored hash and leaves the other parts as they were. m1 has no
    // note, so planning can fill the part in again, which is the one change expected for it.
    FieldHashes hashes = FieldHashes::parse(node.attributeValue(analysis_attribute::hash).value_or(""));
    hashes.n.reset();
    for (NodeAttribute& attribute : node.attributes)
      if (attribute.key == analysis_attribute::hash) attribute.value = hashes.format();
  }
  // Planning reads the hashes held in the tree, so the edited nodes must be indexed again first.
  sheet.tree = buildAnalysedTree(sheet.nodes, sheet.session.lens, "r", "s");
  found = planManualProposals(sheet.session, sheet.tree, layer, target, children);
  EXPECT_EQ(found.quietChanges, 1);
  // m2 is still the one visible update; the refreshed hash of m1 is counted apart from it.
  EXPECT_EQ(found.toUpdate.size(), 1);

  sheet.session.run.id = "run-2";
  EXPECT_EQ(manualRunTimestamp(sheet.session, sheet.tree), analysisTimestamp(sheet.session.run.startedAt))
      << "no node of run-2: the run's start";
  // With nodes of this run on the sheet, their recorded time wins over the session's start, so
  // children added by hand carry the same time as the rest of the run.
  sheet.session.run.id = "run-1";
  EXPECT_EQ(manualRunTimestamp(sheet.session, sheet.tree), sheet.runAt);
}

TEST(ManualPlanTest, FailuresReadAsTheirSentences) {
  PlanSheet sheet;
  sheet.session.modelName = "Qwen";
  const QString unsettled = "The model did not settle on what is beneath this node. Try again.";
  struct Case {
    ExpansionFailure failure;
    FailureDetail detail;
    QString message;
  };
  // The detail code changes the sentence for `unavailable`, where no code gives an empty message,
  // but not for `error`, which reads the same with "closed" as without. The last three failures
  // share one sentence, and the model's name appears in the first alone.
  const std::vector<Case> cases{
      {ExpansionFailure::unsupportedModel, {}, "Qwen did not use the tools this needs. Check that your runtime supports tool calling."},
      {ExpansionFailure::unavailable, {"folder", nullptr}, preparationFailureText("folder")},
      {ExpansionFailure::unavailable, {"window", nullptr}, preparationFailureText("window")},
      {ExpansionFailure::unavailable, {}, ""},
      {ExpansionFailure::timeout, {}, "The model took too long to answer. Try again."},
      {ExpansionFailure::error, {}, "The model or its server stopped answering."},
      {ExpansionFailure::error, {"closed", nullptr}, "The model or its server stopped answering."},
      {ExpansionFailure::undecided, {}, unsettled},
      {ExpansionFailure::rejected, {}, unsettled},
      {ExpansionFailure::budget, {}, unsettled},
  };
  for (const Case& c : cases) {
    const ManualRefused refused = manualFailureOutcome(sheet.session, c.failure, c.detail);
    EXPECT_EQ(refused.message, c.message) << enumName(c.failure).toStdString();
    EXPECT_EQ(refused.detail, std::nullopt);
  }
  EXPECT_EQ(lastLevelRefusal("unit"), "A unit is the last level of this lens: there is nothing beneath it to find.");
  // One change takes the singular, three the plural.
  EXPECT_EQ(manualBatchLabel("Cart", 1), "Extend \"Cart\" from code (1 change)");
  EXPECT_EQ(manualBatchLabel("Cart", 3), "Extend \"Cart\" from code (3 changes)");
}

} // namespace
} // namespace corvane::test
