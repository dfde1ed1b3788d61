/*
 * Runs a table of merges against a stored sheet. For each row the test inserts the nodes, plans a
 * merge of the proposals beneath the expanded node, compares the plan's text and its counts,
 * applies it and reads the stored values back. It then plans the same merge again and expects no
 * more edits or moves. Many rows turn on the stored hash: a part that matches its field means a
 * run wrote it and may replace it, a part that differs means the user changed it, and a part that
 * is absent leaves the question open.
 */
#include "merge_fixture.h"

#include "analysis/engine/hashes/analysis_hash.h"
#include "model/html_subset_text.h"
#include "view/canvas/node_appearance.h"

#include <functional>

namespace corvane::test {
namespace {

QString H(const QString& text) { return analysisHash(text); }
// The n part expected for a node that has no note.
const QString E0 = QStringLiteral("da39a3ee");

// A stored fact after the plan was applied: the node (an id, or "key:<k>"), a field ("text",
// "parent", "detail" as its comparable text, "count" of nodes with the key, or an attribute key)
// and its value, none for absent.
struct Fact {
  QString node;
  QString field;
  std::optional<QString> value;
};

// The rows name their fields, and C++ requires such initializers to follow the order of
// declaration, so moving a field here means reordering every row that names it.
struct MergeCase {
  const char* name;
  // A function rather than a list, so the nodes are built when the case runs and not while the
  // table is being put together.
  std::function<QList<MapNode>()> sheet;
  std::vector<ProposedChild> proposals;
  // The whole plan as text, in order: an extra, missing or moved line fails the case.
  QStringList plan;
  // Counts a row does not name are expected to be zero, so each row also checks that nothing else
  // was counted.
  MergeCounts counts;
  QList<Fact> stored;
  QString expanded = QStringLiteral("X");
};

// CTest names a case by its name, not by its bytes.
void PrintTo(const MergeCase& c, std::ostream* out) { *out << c.name; }

ProposedChild child(const QString& key, const QString& kind, const QString& title, const QString& detail = {},
                    const QStringList& evidence = {}) {
  return {key, kind, title, detail, evidence};
}

// Gives two plan lines joined by a line break, because each node a run touches gets both its id
// and its time. A plan using this has to go through lines(), or the pair would stay one entry and
// never match.
QString runLines(const QString& ref) {
  return ref + " cvx.analysisRunId=" + kRunId + "\n" + ref + " cvx.analysisRunAt=" + kRunAt;
}

// Splits each part at its line breaks; a part without one stays a single line.
QStringList lines(const QStringList& parts) {
  QStringList all;
  for (const QString& part : parts) all << part.split('\n');
  return all;
}

// The fixture's own nodes surround those of each row: X has the key "app" and lies beneath R. That
// is why rows with an empty sheet still refuse "root" and "app" as cycles, as both are already on
// the line of the expanded node.
std::vector<MergeCase> cases() {
  // The hash of a node titled "Core", with this detail, beneath "app", as a run would have written
  // it; several rows expect it to be left alone or restored.
  const QString coreHash = writtenHash("Core", "Does things", "app");
  // In the first row three evidence entries shrink to one path, since two are equal once trimmed
  // and the third is empty. The new node has no id yet, so later edits and attributes refer to it
  // by its key, and the edit that adds it must come first.
  return {
      {.name = "NewChild",
       .sheet = [] { return QList<MapNode>{}; },
       .proposals = {child("app.core", "module", "Core", "Does things", {"src/core.cpp", " src/core.cpp ", ""})},
       .plan = lines({"edit addChild X Core #app.core", "edit appendDetail app.core Does things",
                      "edit appendDetail app.core Evidence: src/core.cpp", "edit setStyle app.core role=service",
                      "app.core cvx.analysisKey=app.core", "app.core cvx.analysisRunId=run-2",
                      "app.core cvx.analysisRunAt=" + kRunAt, R"(app.core cvx.analysisEvidence=["src/core.cpp"])",
                      "app.core cvx.analysisHash=" + writtenHash("Core", "Does things Evidence: src/core.cpp", "app"),
                      "new app.core"}),
       .counts = {.added = 1},
       .stored = {{"key:app.core", "parent", "X"},
                  {"key:app.core", "text", "Core"},
                  {"key:app.core", "detail", "Does things Evidence: src/core.cpp"},
                  {"key:app.core", "cvx.analysisRole", "service"},
                  {"key:app.core", "cvx.analysisRunId", "run-2"},
                  {"key:app.core", "cvx.analysisEvidence", R"(["src/core.cpp"])"},
                  {"key:app.core", "cvx.analysisHash", writtenHash("Core", "Does things Evidence: src/core.cpp", "app")}}},
      {.name = "WhitespaceOnlyTitleRefreshesTheHash",
       .sheet =
           [] {
             // The stored title has two spaces where the proposal has one. That is not a real
             // difference, so the title stays as it is and no kept field is reported.
             MapNode node = writtenNode("N1", "X", "app.core", "Core  engine", {"Does things"}, "app");
             // Leaves out the t part. Since the titles agree, the merge can fill it in; only hash
             // and run change, so the node counts as kept and not as updated.
             setAttribute(node, analysis_attribute::hash, "d:" + H("Does things") + ";n:" + E0 + ";p:" + H("app"));
             return QList<MapNode>{node};
           },
       .proposals = {child("app.core", "unit", "Core engine", "Does things")},
       .plan = lines({runLines("N1"), "N1 cvx.analysisHash=" + writtenHash("Core engine", "Does things", "app"),
                      "updated N1 app.core hash,run"}),
       .counts = {.kept = 1},
       .stored = {{"N1", "text", "Core  engine"},
                  {"N1", "cvx.analysisHash", writtenHash("Core engine", "Does things", "app")}}},
      {.name = "RenamedTitleIsKept",
       .sheet =
           [] {
             MapNode node = writtenNode("N1", "X", "app.core", "Core", {"Does things"}, "app");
             // Changed after the hash was taken, so t no longer matches and the title belongs to
             // the user. The hash must stay as it was: if it were renewed from "My core", the next
             // merge would take that title for a run's own and replace it.
             node.text = "My core";
             return QList<MapNode>{node};
           },
       .proposals = {child("app.core", "unit", "Core", "Does things")},
       .plan = {"unchanged app.core", "kept N1 app.core title userEdited"},
       .counts = {.keptAsWritten = 1, .kept = 1},
       .stored = {{"N1", "text", "My core"}, {"N1", "cvx.analysisHash", coreHash}}},
      {.name = "TitleWithoutBaselineIsKept",
       .sheet =
           [] {
             MapNode node = writtenNode("N1", "X", "app.core", "Legacy", {}, "app");
             // Without a hash nobody can tell who wrote "Legacy", so it is kept with the reason
             // noBaseline instead of userEdited. The new hash has no t part, which keeps the
             // question open for later merges too.
             setAttribute(node, analysis_attribute::hash, std::nullopt);
             return QList<MapNode>{node};
           },
       .proposals = {child("app.core", "unit", "Core")},
       .plan = lines({runLines("N1"), "N1 cvx.analysisHash=n:" + E0 + ";p:" + H("app"), "updated N1 app.core hash,run",
                      "kept N1 app.core title noBaseline"}),
       .counts = {.keptAsWritten = 1, .kept = 1},
       .stored = {{"N1", "text", "Legacy"}, {"N1", "cvx.analysisHash", "n:" + E0 + ";p:" + H("app")}}},
      {.name = "BoldAddedToTheDetailIsTheUsers",
       .sheet =
           [] {
             MapNode node = writtenNode("N1", "X", "app.core", "Core", {"Does things"}, "app");
             // The words are the same and just the formatting differs. The comparable text gets an
             // extra ending for formatted content, so the hash differs and the bold survives.
             node.detailHtml = "<p>Does <b>things</b></p>";
             return QList<MapNode>{node};
           },
       .proposals = {child("app.core", "unit", "Core", "Does things")},
       .plan = {"unchanged app.core", "kept N1 app.core detail userEdited"},
       .counts = {.keptAsWritten = 1, .kept = 1},
       .stored = {{"N1", "detail", "Does things \u0001formatted"}}},
      {.name = "NoteNoRunHashedKeepsNAbsent",
       .sheet =
           [] {
             MapNode node = writtenNode("N1", "X", "app.core", "Core", {"Does things"}, "app");
             // A note that no run has hashed.
             node.noteHtml = "<p>Mine</p>";
             // Has no n part, and the merge leaves it out: adding one would claim that a run wrote
             // the note. The other parts match, so nothing is written, not even the run id.
             setAttribute(node, analysis_attribute::hash,
                          "t:" + H("Core") + ";d:" + H("Does things") + ";p:" + H("app"));
             return QList<MapNode>{node};
           },
       .proposals = {child("app.core", "unit", "Core", "Does things")},
       .plan = {"unchanged app.core"},
       .counts = {.kept = 1},
       .stored = {{"N1", "cvx.analysisHash", "t:" + H("Core") + ";d:" + H("Does things") + ";p:" + H("app")}}},
      {.name = "RepeatedKeyIsWrittenOnce",
       .sheet = [] { return QList<MapNode>{}; },
       .proposals = {child("app.core", "unit", "Core"), child("app.core", "unit", "Core again")},
       .plan = lines({"edit addChild X Core #app.core", "app.core cvx.analysisKey=app.core", runLines("app.core"),
                      "app.core cvx.analysisHash=" + writtenHash("Core", "", "app"), "new app.core",
                      "refused app.core repeatedInBatch"}),
       .counts = {.added = 1},
       .stored = {{"key:app.core", "count", "1"}, {"key:app.core", "text", "Core"}}},
      {.name = "KeysOfTheExpandedLineAreRefused",
       .sheet = [] { return QList<MapNode>{}; },
       .proposals = {child("root", "system", "Project"), child("app", "layer", "App")},
       .plan = {"refused root cycle", "refused app cycle"},
       .counts = {},
       .stored = {{"key:app", "count", "1"}, {"key:app", "parent", "R"}}},
      {.name = "KeylessChildWithTheTitleIsAdopted",
       .sheet =
           [] {
             // Same title and parent as the proposal but no key. The merge gives this node the key
             // instead of adding a second "Core" beside it.
             MapNode node = writtenNode("K1", "X", "", "Core", {}, "app");
             // Removes the attribute altogether, so the node really is keyless and does not carry
             // an empty key.
             setAttribute(node, analysis_attribute::key, std::nullopt);
             return QList<MapNode>{node};
           },
       .proposals = {child("app.core", "unit", "Core")},
       .plan = lines({runLines("K1"), "K1 cvx.analysisKey=app.core", "updated K1 app.core key,run"}),
       .counts = {.kept = 1},
       .stored = {{"K1", "cvx.analysisKey", "app.core"}, {"key:app.core", "count", "1"}}},
      {.name = "DraggedNodeStaysPlacedNodeMoves",
       .sheet =
           [] {
             // Both lie beneath Y while the proposals want them beneath X. N1's hash says it was
             // written beneath "app", so someone has moved it since and it stays. N2's hash names
             // "app.other" and nothing shows that a user placed it, so it moves, and its new hash
             // records "app" as the parent.
             return QList<MapNode>{writtenNode("N1", "Y", "app.core", "Core", {}, "app"),
                                   writtenNode("N2", "Y", "app.util", "Util", {}, "app.other")};
           },
       .proposals = {child("app.core", "unit", "Core"), child("app.util", "unit", "Util")},
       .plan = {"move N2 app.util Y>X cvx.analysisRunId=run-2 cvx.analysisRunAt=" + kRunAt +
                    " cvx.analysisHash=" + writtenHash("Util", "", "app"),
                "updated N2 app.util run,parent", "unchanged app.core", "kept N1 app.core parent userEdited"},
       .counts = {.keptAsWritten = 1, .kept = 1, .updated = 1},
       .stored = {{"N1", "parent", "Y"},
                  {"N2", "parent", "X"},
                  {"N2", "cvx.analysisHash", writtenHash("Util", "", "app")},
                  {"N2", "cvx.analysisRunId", "run-2"}}},
      {.name = "LastEvidencePathRemoved",
       .sheet =
           [] {
             MapNode node = writtenNode("N1", "X", "app.core", "Core", {"Evidence: src/a.cpp"}, "app");
             // The proposal's one path is blank, so no evidence is left and the attribute is
             // removed, shown as "-" in the plan. The proposed detail text is then empty too, and
             // an empty text does not clear the stored detail.
             setAttribute(node, analysis_attribute::evidence, R"(["src/a.cpp"])");
             return QList<MapNode>{node};
           },
       .proposals = {child("app.core", "unit", "Core", "", {" "})},
       .plan = lines({runLines("N1"), "N1 cvx.analysisEvidence=-", "updated N1 app.core evidence,run"}),
       .counts = {.kept = 1},
       .stored = {{"N1", "cvx.analysisEvidence", std::nullopt}, {"N1", "detail", "Evidence: src/a.cpp"}}},
      {.name = "StaleNodeProposedAgainLosesItsMark",
       .sheet =
           [] {
             MapNode node = writtenNode("N1", "X", "app.core", "Core", {"Does things"}, "app");
             // Being proposed again removes the mark. Although text and hash stay the same, this
             // counts as a visible update, unlike a change of the run alone.
             setAttribute(node, analysis_attribute::stale, "2026-12-01T00:00:00.000Z");
             return QList<MapNode>{node};
           },
       .proposals = {child("app.core", "unit", "Core", "Does things")},
       .plan = lines({runLines("N1"), "N1 cvx.analysisStale=-", "updated N1 app.core stale,run"}),
       .counts = {.updated = 1},
       .stored = {{"N1", "cvx.analysisStale", std::nullopt}, {"N1", "cvx.analysisRunId", "run-2"}}},
      {.name = "BadHashPartIsDroppedAlone",
       .sheet =
           [] {
             MapNode node = writtenNode("N1", "X", "app.core", "Core", {"Does things"}, "app");
             // "zzzz" is not a valid part, so t counts as absent while d, n and p remain in use.
             // The title equals the proposal, so t is written again and the full hash is restored.
             setAttribute(node, analysis_attribute::hash, "t:zzzz;d:" + H("Does things") + ";n:" + E0 + ";p:" + H("app"));
             return QList<MapNode>{node};
           },
       .proposals = {child("app.core", "unit", "Core", "Does things")},
       .plan = lines({runLines("N1"), "N1 cvx.analysisHash=" + coreHash, "updated N1 app.core hash,run"}),
       .counts = {.kept = 1},
       .stored = {{"N1", "cvx.analysisHash", coreHash}}},
      {.name = "ExpandedNodeOffTheSheetRefusesAll",
       .sheet = [] { return QList<MapNode>{}; },
       .proposals = {child("app.core", "unit", "Core"), child("app.util", "unit", "Util")},
       .plan = {"refused app.core parentMissing", "refused app.util parentMissing"},
       .counts = {},
       .stored = {{"key:app.core", "count", "0"}},
       .expanded = "gone"},
      {.name = "UnproposedOldestIsMissingLaterCopyLeftAlone",
       .sheet =
           [] {
             // Two nodes share "app.a". The older N1 stands for the key and is reported missing;
             // the later copy N2 is neither reported nor stamped with the new run. Missing nodes
             // are only listed, not deleted, so two nodes with the key are still stored
             // afterwards.
             return QList<MapNode>{writtenNode("N1", "X", "app.a", "A", {}, "app", 1),
                                   writtenNode("N2", "X", "app.a", "A", {}, "app", 2),
                                   writtenNode("N3", "X", "app.b", "B", {}, "app", 3)};
           },
       .proposals = {child("app.c", "unit", "C")},
       .plan = lines({"edit addChild X C #app.c", "app.c cvx.analysisKey=app.c", runLines("app.c"),
                      "app.c cvx.analysisHash=" + writtenHash("C", "", "app"), "new app.c", "missing app.a N1",
                      "missing app.b N3"}),
       .counts = {.added = 1, .missing = 2},
       .stored = {{"key:app.a", "count", "2"}, {"N2", "cvx.analysisRunId", "run-1"}}},
      {.name = "RoleFollowsTheKindUnlessRestyled",
       .sheet =
           [] {
             // This node wears exactly the look of its role, so the role still belongs to the run
             // and follows the new kind from service to feature.
             MapNode styled = writtenNode("N1", "X", "app.core", "Core", {}, "app");
             setAttribute(styled, analysis_attribute::role, "service");
             styled.style = analysisRoleStyle("service")->style;
             MapNode restyled = writtenNode("N2", "X", "app.ui", "Ui", {}, "app");
             setAttribute(restyled, analysis_attribute::role, "service");
             // The role says service but the look is that of data, so the user has restyled the
             // node. Both role and look stay, and the role is reported as kept.
             restyled.style = analysisRoleStyle("data")->style;
             return QList<MapNode>{styled, restyled};
           },
       .proposals = {child("app.core", "feature", "Core"), child("app.ui", "feature", "Ui")},
       .plan = lines({"edit setStyle N1 role=feature", runLines("N1"), "updated N1 app.core role,run", "unchanged app.ui",
                      "kept N2 app.ui role userEdited"}),
       .counts = {.keptAsWritten = 1, .kept = 1, .updated = 1},
       .stored = {{"N1", "cvx.analysisRole", "feature"}, {"N2", "cvx.analysisRole", "service"}}},
      {.name = "TitleAndDetailAsWrittenFollowTheProposal",
       .sheet = [] { return QList<MapNode>{writtenNode("N1", "X", "app.core", "Core", {"Old text", "Evidence: a.cpp"}, "app")}; },
       .proposals = {child("app.core", "unit", "Core engine", "New text", {"b.cpp"})},
       .plan = lines({"edit renameNode N1 Core engine", "edit setDetail N1 New text", "edit appendDetail N1 Evidence: b.cpp",
                      runLines("N1"), R"(N1 cvx.analysisEvidence=["b.cpp"])",
                      "N1 cvx.analysisHash=" + writtenHash("Core engine", "New text Evidence: b.cpp", "app"),
                      "updated N1 app.core title,detail,evidence,hash,run"}),
       .counts = {.updated = 1},
       .stored = {{"N1", "text", "Core engine"},
                  {"N1", "detail", "New text Evidence: b.cpp"},
                  {"N1", "cvx.analysisHash", writtenHash("Core engine", "New text Evidence: b.cpp", "app")}}},
  };
}

// Adds the table's parameter to the fixture, which supplies the stored sheet and the steps for
// merging, describing and applying.
class MergeTableTest : public MergeFixture, public ::testing::WithParamInterface<MergeCase> {
 protected:
  // Reads one fact back from the stored sheet in the form the table writes it. An empty result
  // means that the node exists but lacks the value.
  std::optional<QString> storedValue(const Fact& fact) {
    // Handled before the node is looked up, because a count of 0 is a valid answer and finding no
    // node must not count as an error here.
    if (fact.field == "count") {
      int count = 0;
      for (const MapNode& node : sheet())
        if (analysisKeyOf(node) == fact.node.mid(4)) ++count;
      return QString::number(count);
    }
    const std::optional<MapNode> node = find(fact.node);
    // A text instead of an empty value: otherwise a fact expecting an absent attribute would pass
    // when the whole node is gone.
    if (!node) return QStringLiteral("<no node>");
    if (fact.field == "text") return node->text;
    if (fact.field == "parent") return node->parentId;
    // Compares the text that the detail's hash is taken from, so markup without meaning does not
    // matter but added formatting still shows.
    if (fact.field == "detail") return detailHashText(node->detailHtml.value_or(QString()));
    return node->attributeValue(fact.field);
  }
};

TEST_P(MergeTableTest, PlansAndStores) {
  const MergeCase& c = GetParam();
  insertSheet(c.sheet());
  // Planning changes nothing in the store; the plan and its counts are compared before apply()
  // writes it.
  const ExpansionMerge plan = merge(c.proposals, c.expanded);
  EXPECT_EQ(describe(plan), c.plan);
  EXPECT_EQ(mergeCounts(plan.summary), c.counts);
  apply(plan);
  // Read back after applying, so these facts cover what was really stored, including fields the
  // plan was meant to leave alone.
  for (const Fact& fact : c.stored)
    EXPECT_EQ(storedValue(fact), fact.value) << fact.node.toStdString() << " " << fact.field.toStdString();
  // Merged again, nothing is left to write but what the user keeps.
  const ExpansionMerge again = merge(c.proposals, c.expanded);
  // A node added by the first merge must now be found by its key, and a moved one must already be
  // in place. If a hash had been stored wrongly, a text edit could turn up here. Attribute changes
  // are not checked.
  EXPECT_TRUE(again.edits.isEmpty()) << describe(again).join('\n').toStdString();
  EXPECT_TRUE(again.relocations.isEmpty());
}

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Merge, MergeTableTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvane::test
