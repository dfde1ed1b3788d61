/*
 * Writes merge plans to a stored sheet and checks that what comes back agrees with the plan, the
 * stored hashes and the journal events. Most cases insert a sheet, merge proposals into "X", apply
 * the plan and build the events from the plan, the outcome and the sheet as it was before. Stored
 * hashes decide on the next merge whether a field still belongs to the analysis or was changed by
 * the user, so several checks compare them to the exact character.
 */
#include "merge_fixture.h"

#include "analysis/engine/hashes/analysis_hash.h"
#include "analysis/engine/merge/merge_events.h"
#include "analysis/engine/merge/merge_rules.h"
#include "app/log/errors.h"
#include "model/commands/rename_node_command.h"
#include "model/commands/reparent_nodes_command.h"
#include "model/commands/set_node_details_command.h"
#include "view/canvas/node_appearance.h"

namespace corvane::test {
namespace {

class MergeRoundTripTest : public MergeFixture {
 protected:
  // Plans, applies and builds the events in one go. Each call replaces the events of the call
  // before.
  ExpansionMerge mergeAndApply(const std::vector<ProposedChild>& proposals) {
    // Read before the plan is applied, because the events need the earlier texts and looks, which
    // the apply overwrites.
    const QList<MapNode> before = sheet();
    ExpansionMerge plan = merge(proposals);
    const EditBatchOutcome outcome = apply(plan);
    events = mergeEvents(plan, outcome, before);
    return plan;
  }
  // A reference that finds nothing gives an empty node, so the comparison after it fails instead
  // of reading an empty optional.
  MapNode node(const QString& reference) { return find(reference).value_or(MapNode{}); }
  QString storedHash(const QString& reference) {
    return node(reference).attributeValue(analysis_attribute::hash).value_or(QString());
  }

  MergeEvents events;
};

// The ampersand, angle brackets, quotes and line break must survive the way into HTML and back to
// plain text. If one came back changed, the detail hash would no longer match and the text would
// pass for a user's edit.
const ProposedChild kFish{"app.fish", "module", "Fish & chips", "Salt & <vinegar>, \"quoted\", it's\nnext line", {"src/fish.cpp"}};

// Follows one child through its life: written by the merge, proposed again unchanged, then edited
// in detail, title and parent in turn.
TEST_F(MergeRoundTripTest, AWrittenChildReadsBackAsTheAnalysisOwnsItUntilTheUserChangesIt) {
  insertSheet({});
  mergeAndApply({kFish});
  const MapNode written = node("key:app.fish");
  ASSERT_EQ(written.text, kFish.title);

  {
    // The tree is built from the stored sheet, so these checks compare the stored hashes with the
    // texts as they read back, not with the proposal.
    const AnalysedTree read = tree();
    const IndexedNode& fish = *read.nodeForKey("app.fish");
    EXPECT_EQ(fieldOwner(fish.hashes.t, collapseWhitespace(fish.title)), FieldOwner::analysis);
    EXPECT_EQ(fieldOwner(fish.hashes.d, fish.detailText), FieldOwner::analysis) << fish.detailText.toStdString();
    EXPECT_EQ(fieldOwner(fish.hashes.n, fish.noteText), FieldOwner::analysis);
    EXPECT_EQ(fieldOwner(fish.hashes.p, parentIdentity(fish.parentKey, fish.parentId)), FieldOwner::analysis);
    EXPECT_EQ(fish.role, "service");
    EXPECT_TRUE(fish.styleIsRoleLook);
  }
  const ExpansionMerge again = merge({kFish});
  EXPECT_EQ(describe(again), QStringList({"unchanged app.fish"}));

  // The words stay the same and only bold is added, yet the detail counts as edited by the user.
  // Comparing plain text alone would miss this.
  SetNodeDetailsCommand(store, written, "<p>Salt &amp; <b>&lt;vinegar&gt;</b>, &quot;quoted&quot;, it's next line</p>"
                                        "<p>Evidence: src/fish.cpp</p>")
      .execute();
  EXPECT_EQ(describe(merge({kFish})), QStringList({"unchanged app.fish", "kept " + written.id + " app.fish detail userEdited"}));

  // Putting the written detail back ends that edit, so only the title and the parent differ in the
  // next plan. The node is read again for each command, as the one before has changed it.
  SetNodeDetailsCommand(store, node(written.id), written.detailHtml.value()).execute();
  RenameNodeCommand(store, node(written.id), "Fried fish").execute();
  ReparentNodesCommand(store, "Y", "R", sheet(), {node(written.id)}).execute();
  const ExpansionMerge kept = merge({kFish});
  EXPECT_EQ(describe(kept), QStringList({"unchanged app.fish", "kept " + written.id + " app.fish title userEdited",
                                         "kept " + written.id + " app.fish parent userEdited"}));
  // The counts go by node, not by field: one fish with two kept fields gives a kept count of 1.
  EXPECT_EQ(mergeCounts(kept.summary), (MergeCounts{.keptAsWritten = 1, .kept = 1}));
  // Applying the plan must leave the user's title and place as they are.
  apply(kept);
  EXPECT_EQ(node(written.id).parentId, "Y");
  EXPECT_EQ(node(written.id).text, "Fried fish");
}

// One merge covers three ways a hash text comes about: app.new is added, N1 gets a new title, and
// N2 moves from Y to X. N2 can move because its p hash matches Y's key, app.other, so its place
// there is the analysis's own.
TEST_F(MergeRoundTripTest, HashTextsAfterAnAddARefreshAndAMoveAreStoredAndJournalledAlike) {
  MapNode placed = writtenNode("N2", "Y", "app.util", "Util", {"Helps"}, "app.other");
  // Written before notes were hashed: the move adds n over the empty note and keeps the rest.
  placed.attributes = setReservedAttributes(
      placed.attributes, {{analysis_attribute::hash, "t:" + analysisHash("Util") + ";d:" + analysisHash("Helps") + ";p:" +
                                                         analysisHash("app.other")}});
  insertSheet({writtenNode("N1", "X", "app.core", "Core", {"Does things"}, "app"), placed});

  mergeAndApply({{"app.new", "module", "New part", "Reads files", {"src/new.cpp"}},
                 {"app.core", "unit", "Core engine", "Does things", {}},
                 {"app.util", "unit", "Utilities", "Helps", {}}});

  // Written out as literals, so a change to the hash function or the text format fails here;
  // values computed with the same function would change along with it. The three share p because
  // they all end under X, whose key is app, and share n because none has a note.
  const QString added = QStringLiteral("t:3354b33a;d:9a6ebef4;n:da39a3ee;p:7d104347");
  const QString refreshed = QStringLiteral("t:207e15f4;d:1f25f736;n:da39a3ee;p:7d104347");
  const QString moved = QStringLiteral("t:18fdc5ee;d:8fe0af9a;n:da39a3ee;p:7d104347");
  EXPECT_EQ(analysisHash("app"), "7d104347");
  EXPECT_EQ(storedHash("key:app.new"), added);
  EXPECT_EQ(storedHash("N1"), refreshed);
  EXPECT_EQ(storedHash("N2"), moved);
  EXPECT_EQ(node("N2").parentId, "X");

  ASSERT_TRUE(events.nodesAdded);
  const JournalJson& addedPayload = events.nodesAdded->payload;
  EXPECT_EQ(addedPayload["parentKey"], "app");
  EXPECT_EQ(addedPayload["parentId"], "X");
  ASSERT_EQ(addedPayload["nodes"].size(), 1u);
  EXPECT_EQ(addedPayload["nodes"][0]["key"], "app.new");
  EXPECT_EQ(QString::fromStdString(addedPayload["nodes"][0]["id"].get<std::string>()), node("key:app.new").id);
  EXPECT_EQ(QString::fromStdString(addedPayload["nodes"][0]["hash"].get<std::string>()), added);
  EXPECT_EQ(addedPayload["contributions"].size(), 3u);  // the node and its two paragraphs
  EXPECT_EQ(events.createdNodes, (QList<std::pair<QString, QString>>{{"app.new", node("key:app.new").id}}));

  // The moved node is journalled as an update too, after the retitled one.
  ASSERT_EQ(events.nodesUpdated.size(), 2);
  const JournalJson& core = events.nodesUpdated[0].payload;
  EXPECT_EQ(core["nodeId"], "N1");
  EXPECT_EQ(core["before"]["text"], "Core");
  EXPECT_EQ(core["before"]["detail"], "<p>Does things</p>");
  // N1 keeps its look, so no style is recorded, unlike in the role change below.
  EXPECT_FALSE(core["before"].contains("style"));
  EXPECT_EQ(QString::fromStdString(core["after"]["hash"].get<std::string>()), refreshed);
  const JournalJson& util = events.nodesUpdated[1].payload;
  EXPECT_EQ(util["key"], "app.util");
  EXPECT_EQ(QString::fromStdString(util["after"]["hash"].get<std::string>()), moved);
}

// The node starts with the look that belongs to its role, as an earlier run would have left it, so
// the merge may replace role and style together. The journal holds each style as dumped JSON text,
// not as a nested object.
TEST_F(MergeRoundTripTest, ARoleChangeIsJournalledWithTheLookBeforeAndAfter) {
  MapNode styled = writtenNode("N1", "X", "app.core", "Core", {}, "app");
  styled.attributes = setReservedAttributes(styled.attributes, {{analysis_attribute::role, "service"}});
  styled.style = analysisRoleStyle("service")->style;
  insertSheet({styled});
  mergeAndApply({{"app.core", "feature", "Core", "", {}}});
  ASSERT_EQ(events.nodesUpdated.size(), 1);
  const JournalJson& payload = events.nodesUpdated[0].payload;
  EXPECT_EQ(payload["before"]["role"], "service");
  EXPECT_EQ(payload["before"]["style"], analysisRoleStyle("service")->style.toJson().dump());
  EXPECT_EQ(payload["after"]["style"], analysisRoleStyle("feature")->style.toJson().dump());
  EXPECT_EQ(node("N1").attributeValue(analysis_attribute::role), "feature");
  EXPECT_FALSE(events.nodesAdded);
}

// The outcome is made up by hand and the plan is never applied, which allows a mismatch between
// adds and created nodes: two children are planned, but one id is reported.
TEST_F(MergeRoundTripTest, CreatedNodesThatDoNotPairWithTheAddsAreAStateError) {
  insertSheet({});
  const ExpansionMerge plan = merge({{"app.a", "unit", "A", "", {}}, {"app.b", "unit", "B", "", {}}});
  EditBatchOutcome outcome;
  outcome.createdInOrder = {"only-one"};
  try {
    mergeEvents(plan, outcome, sheet());
    // Reached only if nothing was thrown; it fails the test and leaves it at once.
    FAIL() << "no error";
  } catch (const StateError& error) {
    EXPECT_EQ(error.message(), "The applier added 1 nodes for 2 children.");
  }
  // An add the applier skipped has no node to pair with.
  outcome.skipped = {0};
  // Skipping edit 0 takes app.a out of the pairing, so the single id goes to app.b and the counts
  // agree again.
  EXPECT_EQ(mergeEvents(plan, outcome, sheet()).createdNodes, (QList<std::pair<QString, QString>>{{"app.b", "only-one"}}));
}

} // namespace
} // namespace corvane::test
