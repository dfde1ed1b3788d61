/*
 * Checks the revert plan against a table of situations, each starting from the same analysed map.
 * A case first changes that map, either through the history as the user would or by raw row writes
 * and journal events as the run would, and then states the whole plan it expects. The single
 * parameterised test applies the case, builds the plan and compares every part of it. Results a
 * case leaves out are expected to be empty, so an unforeseen removal, rewrite or restore fails
 * too.
 */
#include "revert_plan_fixture.h"

#include "analysis/engine/hashes/analysis_hash.h"
#include "analysis/engine/hashes/field_hashes.h"
#include "analysis/runs/journal/journal_json.h"
#include "model/commands/add_child_node_command.h"
#include "model/commands/add_relation_command.h"
#include "model/commands/rename_node_command.h"
#include "model/commands/reparent_nodes_command.h"
#include "model/commands/set_node_style_command.h"
#include "model/commands/set_node_tags_command.h"
#include "model/commands/update_node_attributes_command.h"
#include "view/canvas/analysis_marks.h"

#include <functional>

namespace corvane {

// It stands in the namespace of NodeAttribute because GoogleTest finds PrintTo through the
// argument's type; inside the test namespace it would not be found for attributes in a failed list
// comparison.
void PrintTo(const NodeAttribute& attribute, std::ostream* os) {
  *os << attribute.key.toStdString() << '=' << attribute.value.toStdString();
}

namespace test {
namespace {

using Keep = RevertKeepReason;

// PlanCase takes this class in its callback while the class takes PlanCase as its parameter type,
// so one of them has to be declared ahead.
class RevertPlanTest;

// One situation and the plan expected from it. The rows below fill the fields by position, so a
// new field belongs at the end or every row shifts.
struct PlanCase {
  // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* id;
  const char* name;
  // Gets the fixture as an argument because the table is built before any test object exists.
  std::function<void(RevertPlanTest&)> given;
  // Only the tops of the branches that go, in the order the plan gives them.
  QStringList removalRoots;
  // Counts every node that goes, descendants included: roots x and y stand for x, x1, x2 and y,
  // which makes 4.
  int removedCount = 0;
  QMap<QString, Keep> kept;
  QMap<QString, NodeAttributeList> rewrites;  // the new lists
  // Former column values to write back, by node id.
  QMap<QString, RevertColumns> columns;
  QStringList contributions;
};

// Without this GoogleTest would print the case as raw bytes.
void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

class RevertPlanTest : public RevertPlanFixture, public ::testing::WithParamInterface<PlanCase> {
 public:
  // Reads the node afresh, so a rename after runWrites starts from what the run left in the row.
  void rename(const QString& id, const QString& text) { history().push(std::make_shared<RenameNodeCommand>(store, stored(id), text)); }
  void reparent(const QString& id, const QString& newParent) {
    // The command is given the whole branch, the moved node first and its descendants after it;
    // for x that is x, x1 and x2.
    QList<MapNode> moved{stored(id)};
    for (const sql::SqlRow& row : store.selectBranchDescendants(id)) moved << stored(std::get<QString>(row.value("id")));
    history().push(std::make_shared<ReparentNodesCommand>(store, newParent, "r", sheetNodes(), moved));
  }
  // What the run wrote over an existing node, as its command batches do: not on the history.
  void runWrites(const QString& id, const QString& column, const sql::SqlValue& value) {
    // A placeholder can stand for a value but not for a column name, so the name is put into the
    // text and only the value and id are bound.
    db().execute(QStringLiteral("UPDATE nodes SET %1 = ? WHERE id = ?").arg(column), {value, id});
  }
  void addContribution(const QString& id, const QString& nodeId) {
    db().execute("INSERT INTO ai_contributions (id, node_id, map_id, contribution_type, model_name, added_at) "
                 "VALUES (?, ?, 'm', 'analysis', 'qwen3:8b', 5)",
                 {id, nodeId});
  }
  // The run rewrote a's text and detail, recording `beforeText` as the text it had.
  void runRewritesTextAndDetailOfA(const JournalJson& beforeText) {
    runWrites("a", "node_text", QStringLiteral("Analysed a"));
    runWrites("a", "detail_html", QStringLiteral("<p>new</p>"));
    // The event carries hashes of the new text and detail, not the values themselves. They have to
    // match what the two writes above stored, or the plan would take the run's own text for a
    // user's edit.
    FieldHashes after;
    after.t = analysisHash(QStringLiteral("Analysed a"));
    after.d = analysisHash(detailHashText(QStringLiteral("<p>new</p>")));
    appendEvents({nodeUpdatedEvent("a", "a", JournalJson{{"text", beforeText}, {"detail", "<p>old</p>"}}, after.format(), std::nullopt,
                                   {})});
  }
  // The run gave a the look of a role: a bold style, the star icon and the role attribute.
  void runGivesARole() {
    NodeStyle style;
    style.bold = true;
    runWrites("a", "style_json", journalJsonText(style.toJson()));
    runWrites("a", "icons_json", QStringLiteral("[\"star\"]"));
    runWrites("a", "attributes_json", QStringLiteral(R"([{"key":"owner","value":"ana"},{"key":"cvx.analysisRole","value":"component"}])"));
    // The values to go back to. The 7 among the icons is no text and is dropped on the way back,
    // leaving only "idea"; the empty role means there was none, so the role attribute is removed.
    const JournalJson before{{"text", "Text of a"},
                             {"detail", ""},
                             {"style", journalJsonText(NodeStyle().toJson()).toStdString()},
                             {"icons", JournalJson::array({"idea", 7})},
                             {"tags", JournalJson::array({"t1"})},
                             {"role", ""}};
    // No field hashes are given, so text and detail are not restored. The style text is what the
    // node's style is compared with, so it must equal the one written above.
    appendEvents({nodeUpdatedEvent("a", "a", before, QString(), journalJsonText(style.toJson()), {})});
  }
};


// The run's nodes carry nothing but analysis attributes, so a kept one that the user gave none of
// their own ends with an empty list.
const NodeAttributeList kNone{};

// Every case builds on the fixture's x with x1 and x2 under b, and y under a1. Untouched, that
// gives the roots x and y and a count of 4, the figures to measure the other cases against.
QList<PlanCase> planCases() {
  const QString defaultStyle = journalJsonText(NodeStyle().toJson());
  return {
      {"Untouched", "nothing touched: every branch the run added goes", [](RevertPlanTest&) {}, {"x", "y"}, 4},
      {"AllRenamed", "every added node renamed: nothing goes, every one loses its analysis attributes",
       [](RevertPlanTest& t) {
         for (const char* id : {"x", "x1", "x2", "y"}) t.rename(id, QStringLiteral("Mine"));
       },
       {},
       0,
       {{"x", Keep::edited}, {"x1", Keep::edited}, {"x2", Keep::edited}, {"y", Keep::edited}},
       {{"x", kNone}, {"x1", kNone}, {"x2", kNone}, {"y", kNone}}},
      {"ChildOfTheUsers", "a child of the user's under x1 keeps x1 and its ancestor x; x2 goes on its own",
       [](RevertPlanTest& t) { t.history().push(std::make_shared<AddChildNodeCommand>(t.store, t.node("c", "x1", 0, 0))); },
       {"x2", "y"},
       2,
       {{"x", Keep::holdsKept}, {"x1", Keep::holdsKept}},
       {{"x", kNone}, {"x1", kNone}}},
      {"MovedByTheUser", "an added node the user moved with its text unchanged still goes with its branch",
       [](RevertPlanTest& t) { t.reparent("x", "a"); }, {"x", "y"}, 4},
      {"TagAndRelation", "a tag and a relation of the user's count as edits, the run's own relation does not",
       [](RevertPlanTest& t) {
         // The tag keeps x2, and x only because it holds x2. x1 still goes alone, although the
         // run's relation rx ends at it.
         t.history().push(std::make_shared<SetNodeTagsCommand>(t.store, t.stored("x2"), QStringList{"urgent"}));
         // The relation starts at y, so y counts as edited; its other end, b, was not added by the
         // run and does not appear in the plan.
         t.history().push(std::make_shared<AddRelationCommand>(t.store, t.relation("mine", "y", "b")));
       },
       {"x1"},
       1,
       {{"x", Keep::holdsKept}, {"x2", Keep::edited}, {"y", Keep::edited}},
       {{"x", kNone}, {"x2", kNone}, {"y", kNone}}},
      {"ChatAndAttribute", "a chat message and an attribute of the user's count as edits; only reserved attributes leave",
       [](RevertPlanTest& t) {
         // The message hangs on x1 in a table of its own and leaves the node's row unchanged, yet
         // x1 has to stay.
         t.db().execute("INSERT INTO node_chat_messages (id, map_id, node_id, role, content, created_at) "
                        "VALUES ('chat', 'm', 'x1', 'user', 'hello', 5)");
         NodeAttributeList attributes = t.stored("y").attributes;
         // The list now holds owner followed by the run's attributes, and the expected rewrite
         // leaves owner alone in it.
         attributes.prepend({"owner", "ana"});
         t.history().push(std::make_shared<UpdateNodeAttributesCommand>(t.store, t.stored("y"), attributes));
       },
       {"x2"},
       1,
       {{"x", Keep::holdsKept}, {"x1", Keep::edited}, {"y", Keep::edited}},
       {{"x", kNone}, {"x1", kNone}, {"y", NodeAttributeList{{"owner", "ana"}}}}},
      {"RootsStackOwnedManual", "a sheet root, stack-owned additions and manual nodes are never removed",
       [](RevertPlanTest& t) {
         // The event claims the root as added by the run, which must not be enough to remove it.
         t.appendEvents({nodesAddedEvent("root", "r", {{"root", "r", std::nullopt}}, {}, {})});
         t.writeAdded("b", "b", {t.analysed("s1", "b", "s1")}, {}, true);
         MapNode manual = t.analysed("m1", "b", "m1");
         manual.attributes.append({analysis_attribute::manual, "true"});
         // m1 has the run's mark and a journal row but no event. Like r and s1 it is neither
         // removed nor listed as kept: the plan leaves all three out.
         t.writeUnrecorded({manual});
       },
       {"x", "y"},
       4},
      {"Unrecorded", "nodes carrying the run's mark that the journal missed: those of the run's time go, edited ones stay",
       [](RevertPlanTest& t) {
         MapNode renamed = t.analysed("w", "b", "w", false);
         MapNode unknownKey = t.analysed("q", "b", "q", false);
         MapNode noted = t.analysed("n", "b", "n", false);
         // The run began at 1,700,000,100.6 s and u carries 1,700,000,100 s, so times have to be
         // compared by whole seconds for u to go. v is one second earlier and is left out
         // altogether. With u the count is 4 + 1 = 5.
         t.writeUnrecorded({t.analysed("u", "b", "u", false), t.analysed("v", "b", "v", false, 1'700'000'099), renamed, unknownKey, noted});
         t.runWrites("w", "node_text", QStringLiteral("Not the run's title"));
         // With its journal row deleted, nothing recorded says what title the run gave q, so it is
         // kept as edited.
         t.db().execute("DELETE FROM analysis_run_nodes WHERE node_key = 'q'");
         t.runWrites("n", "note_html", QStringLiteral("<p>mine</p>"));
       },
       {"x", "y", "u"},
       5,
       {{"n", Keep::edited}, {"q", Keep::edited}, {"w", Keep::edited}},
       {{"n", kNone}, {"q", kNone}, {"w", kNone}}},
      {"MovedBack", "a node the run moved goes back under its origin while it sits where the run put it",
       [](RevertPlanTest& t) {
         // The row and the event must agree on a as the new parent; only then does b go back to r.
         t.runWrites("b", "parent_id", QStringLiteral("a"));
         t.appendEvents({nodeMovedEvent("b", "b", QStringLiteral("r"), QStringLiteral("a"))});
       },
       {"x", "y"},
       4,
       {},
       {},
       {{"b", {{"parent_id", QStringLiteral("r")}}}}},
      {"MovedOnByTheUser", "a node the run moved and the user moved on stays where the user put it",
       [](RevertPlanTest& t) {
         t.runWrites("b", "parent_id", QStringLiteral("a"));
         t.appendEvents({nodeMovedEvent("b", "b", QStringLiteral("r"), QStringLiteral("a"))});
         // b now sits under a1 and no longer under a, where the run put it, so no parent is
         // restored. x moves along with b and is still removed.
         t.reparent("b", "a1");
       },
       {"x", "y"},
       4},
      {"OriginGone", "a node the run moved from an origin that is gone stays",
       [](RevertPlanTest& t) { t.appendEvents({nodeMovedEvent("b", "b", QStringLiteral("gone"), QStringLiteral("r"))}); },
       {"x", "y"},
       4},
      {"TextAndDetail", "text and detail the run rewrote go back while they hold what it wrote",
       [](RevertPlanTest& t) { t.runRewritesTextAndDetailOfA("Text of a"); },
       {"x", "y"},
       4,
       {},
       {},
       {{"a", {{"node_text", QStringLiteral("Text of a")}, {"detail_html", QStringLiteral("<p>old</p>")}}}}},
      {"UserText", "a text the user changed after the run keeps the user's text; the detail still goes back",
       [](RevertPlanTest& t) {
         t.runRewritesTextAndDetailOfA("Text of a");
         // Only the text stops matching its hash. Each field is judged on its own, so the detail
         // is still restored.
         t.rename("a", QStringLiteral("The user's a"));
       },
       {"x", "y"},
       4,
       {},
       {},
       {{"a", {{"detail_html", QStringLiteral("<p>old</p>")}}}}},
      {"BeforeTextNoText", "a recorded text that is no text leaves the text as it is",
       [](RevertPlanTest& t) { t.runRewritesTextAndDetailOfA(nullptr); },
       {"x", "y"},
       4,
       {},
       {},
       {{"a", {{"detail_html", QStringLiteral("<p>old</p>")}}}}},
      {"RoleLook", "the look of a role the run gave goes back with the role while the style is the run's",
       [](RevertPlanTest& t) { t.runGivesARole(); },
       {"x", "y"},
       4,
       {},
       {{"a", NodeAttributeList{{"owner", "ana"}}}},
       {{"a", {{"style_json", defaultStyle}, {"icons_json", QStringLiteral("[\"idea\"]")}, {"tags_json", QStringLiteral("[\"t1\"]")}}}}},
      {"UserStyle", "a style the user changed after the run keeps the look and the role",
       [](RevertPlanTest& t) {
         t.runGivesARole();
         NodeStyle mine;
         mine.italic = true;
         // The style is now italic and no longer the run's bold one. That alone decides for the
         // whole look: icons, tags and the role attribute stay too.
         t.history().push(std::make_shared<SetNodeStyleCommand>(t.store, t.stored("a"), mine));
       },
       {"x", "y"},
       4},
      {"Marks", "marks go back to their earlier values only while they hold what the run set",
       [](RevertPlanTest& t) {
         t.runWrites("a", "attributes_json", QStringLiteral(R"([{"key":"cvx.analysisStale","value":"true"}])"));
         t.runWrites("b", "attributes_json",
                     QStringLiteral(R"([{"key":"cvx.analysisStale","value":"true"},{"key":"cvx.analysisIncomplete","value":"later"}])"));
         // On a the run set a mark that had no earlier value, so it is removed. On b the stale
         // mark returns from "true" to "false", while the incomplete mark holds "later" instead of
         // the run's "yes" and stays.
         t.appendEvents({markedEvent("a", "a", {{"cvx.analysisStale", "true"}}, {}),
                         markedEvent("b", "b", {{"cvx.analysisStale", "true"}, {"cvx.analysisIncomplete", "yes"}},
                                     {{"cvx.analysisStale", "false"}}),
                         // Not the run's to set: never followed.
                         markedEvent("a1", "a1", {{"owner", std::nullopt}}, {{"owner", "ana"}})});
       },
       {"x", "y"},
       4,
       {},
       {{"a", kNone},
        {"b", NodeAttributeList{{"cvx.analysisStale", "false"}, {"cvx.analysisIncomplete", "later"}}}}},
      {"Contributions", "contributions of the run's updates are deleted on their own only where no branch takes them",
       [](RevertPlanTest& t) {
         t.addContribution("ca", "a");
         t.addContribution("cx", "x");
         // Of the three ids only ca is listed: "gone" has no row, and cx belongs to x, whose
         // removal takes it along.
         t.appendEvents({nodeUpdatedEvent("a", "a", JournalJson::object(), QString(), std::nullopt, {"ca", "gone"}),
                         nodeUpdatedEvent("x", "x", JournalJson::object(), QString(), std::nullopt, {"cx"})});
       },
       {"x", "y"},
       4,
       {},
       {},
       {},
       {"ca"}},
  };
}

// Each case on a map of its own: what the user did after the run, and the plan of its revert.
TEST_P(RevertPlanTest, PlansWhatTheRunAddedChangedMovedAndMarkedAgainstWhatTheUserDidSince) {
  const PlanCase& c = GetParam();
  SCOPED_TRACE(c.name);
  // Has to run before the plan is built, since the plan reflects the rows and events of that
  // moment.
  c.given(*this);
  const RevertPlan made = plan();
  EXPECT_EQ(made.runId, kRun);
  EXPECT_EQ(made.mapId, "m");
  // The last segment of "/projects/shop/", found despite the closing slash.
  EXPECT_EQ(made.name, "shop");
  EXPECT_EQ(made.removalRoots, c.removalRoots);
  EXPECT_EQ(made.removedCount, c.removedCount);
  EXPECT_EQ(made.kept, c.kept);
  QMap<QString, NodeAttributeList> rewrites;
  for (auto it = made.attributeRewrites.cbegin(); it != made.attributeRewrites.cend(); ++it) {
    rewrites.insert(it.key(), it->newList);
    // The plan also records the list it saw when planning, which must still equal the stored one
    // because building a plan writes nothing to these nodes.
    EXPECT_EQ(it->plannedList, stored(it.key()).attributes) << it.key().toStdString();
  }
  EXPECT_EQ(rewrites, c.rewrites);
  EXPECT_EQ(made.columnRestores, c.columns);
  EXPECT_EQ(made.contributionIds, c.contributions);
}

// Names each test after its case id, so a single case can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Cases, RevertPlanTest, ::testing::ValuesIn(planCases()),
                         [](const ::testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.id); });

} // namespace
} // namespace test
} // namespace corvane
