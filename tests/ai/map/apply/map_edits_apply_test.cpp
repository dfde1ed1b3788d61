/*
 * Applies batches of map edits to the fixture's stored map and checks which edits were skipped,
 * what was logged and which rows came out. Each EdgeCase is one row of data, and a single test
 * body runs them all: apply, push the commands to the history, run the case's own check, then undo
 * and redo while comparing row snapshots. The first group of cases covers how references, styles,
 * links and relations are read; the second covers foreign ids, size limits and markup. A case's
 * check must only read, because the snapshots taken around it have to match.
 */
#include "apply_fixture.h"
#include "edit_builders.h"

#include "model/commands/add_child_node_command.h"
#include "model/commands/delete_node_command.h"
#include "model/commands/toggle_collapse_command.h"

namespace corvane::test {
namespace {

using Check = std::function<void(ApplyFixture&, const MapEditsApplyResult&)>;

// One batch with its expected outcome. `skipped` holds zero-based positions in `edits`, in
// ascending order, and is compared as a whole, so an edit missing from it is expected to be
// applied.
struct EdgeCase {
  std::string name;
  MapEdits edits;
  QList<int> skipped;
  // "[apply]" messages that must appear in this order (others may come between).
  QStringList logs;
  // Runs after the commands were pushed, so it sees the stored rows; for a batch without commands
  // it runs straight after apply. Left empty, the case checks just the skipped positions, the log
  // and the round trip.
  Check check = {};
  MapEditsApplyOptions options = {};
  std::optional<QSet<QString>> toolPapers = std::nullopt;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failure messages, in place of a dump of the object's bytes.
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class ApplyEdgeCaseTest : public ApplyFixture, public ::testing::WithParamInterface<EdgeCase> {};

// Walks both lists once and matches by prefix, so an expected message may leave out the details
// that end a log line. With lines A, B, A and expected A, A it matches the first and third; with
// expected B, B it fails and sets `missing` to the second B.
bool inOrder(const QStringList& lines, const QStringList& expected, QString* missing) {
  qsizetype at = 0;
  for (const QString& want : expected) {
    while (at < lines.size() && !lines[at].startsWith(want)) ++at;
    if (at == lines.size()) {
      *missing = want;
      return false;
    }
    // Stepping past the matched line makes a message that is expected twice need two separate
    // lines.
    ++at;
  }
  return true;
}

TEST_P(ApplyEdgeCaseTest, SkipsLogsAndRoundTripsThroughTheHistory) {
  const EdgeCase& c = GetParam();
  // Two cases need rows the shared fixture does not provide. They are picked by name, so renaming
  // either case without changing the string here would run it without its set-up.
  if (c.name == "collapsed parent") db().execute("UPDATE nodes SET collapsed = 1 WHERE id = 'a'");
  if (c.name == "role style") {
    db().execute(R"(UPDATE nodes SET icons_json = '["flag","idea"]', tags_json = '["entrypoint","x"]' WHERE id = 'b')");
  }
  // The updates above went to the database directly, so what `documents` holds for the map is
  // dropped before apply reads it.
  documents.invalidate("m");
  // Taken after the set-up updates and before apply, so undo is measured against the rows this
  // case really started from.
  const QStringList before = snapshot();
  // The result is thrown away on purpose: this call uses up the lines logged so far, and the next
  // one then returns just those of apply.
  newApplyLines();
  MapEditsApplyResult result = apply(c.edits, c.options, c.toolPapers);
  EXPECT_EQ(result.skipped, c.skipped);
  const QStringList lines = newApplyLines();
  QString missing;
  EXPECT_TRUE(inOrder(lines, c.logs, &missing)) << "no line " << missing.toStdString() << " in order among\n"
                                                << lines.join('\n').toStdString();
  // The push below moves `result` away, yet the checks still need its ids and commands, so they
  // get this copy.
  const MapEditsApplyResult kept = result;
  // Without commands there is nothing to push, and undo would have no entry of this batch to take
  // back, so the case ends here.
  if (result.commands.isEmpty()) {
    if (c.check) c.check(*this, kept);
    return;
  }
  ASSERT_NE(push(std::move(result)), nullptr);
  // Redo has to reproduce these rows, including the ids of created nodes, since the snapshot lines
  // contain them.
  const QStringList after = snapshot();
  if (c.check) c.check(*this, kept);
  history().undo();
  // Comparing the difference with an empty list makes a failure print just the rows that differ,
  // marked - and +, and not two whole snapshots.
  EXPECT_EQ(snapshotDifference(before, snapshot()), QStringList()) << "after undo";
  history().redo();
  EXPECT_EQ(snapshotDifference(after, snapshot()), QStringList()) << "after redo";
}

// These lengths lie on both sides of the preview limit of 100 characters: 150 is cut to 100 and
// gets an ellipsis, while exactly 100 is stored whole and without one.
const QString kLong150 = QString(150, 'x');
const QString kExact100 = QString(100, 'y');

// The four fields of a case are positional: name, edits, skipped positions, log prefixes. The
// optional check, options and tool papers follow, so a case that needs only papers still has to
// pass an empty options value first.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ApplyEdgeCaseTest,
    ::testing::Values(
        EdgeCase{"short id clash",
                 {renameEdit("abcdefgh", "Later")},
                 {},
                 {"[apply] two nodes share a short id; the later wins", "[apply] applying edits", "[apply] id resolved"},
                 [](ApplyFixture& f, const MapEditsApplyResult& r) {
                   // "abcdefgh" is the common start of abcdefgh-1 and abcdefgh-2, so the reference
                   // fits both nodes and goes to the later one.
                   EXPECT_EQ(r.changed.ids(), QStringList{"abcdefgh-2"});
                   // By now the commands have been pushed, so this reads the lines logged since
                   // apply returned and shows that the clash was not reported a second time.
                   EXPECT_EQ(f.newApplyLines().filter("share a short id").size(), 0);
                 }},
        EdgeCase{"wrapped references",
                 {renameEdit("[a1]", "1"), renameEdit("(b)", "2"), renameEdit("<a>", "3"), renameEdit("`a1`", "4"),
                  renameEdit("'b'", "5"), renameEdit("\" a \"", "6"), renameEdit(" [ ( `abcdefgh-1` ) ] ", "7"),
                  renameEdit("[", "8")},
                 {7},
                 {"[apply] id resolved", "[apply] id did not resolve; edit dropped"},
                 [](ApplyFixture& f, const MapEditsApplyResult&) {
                   // Brackets, quotes, backticks and spaces around an id are peeled off, even when
                   // nested as in the seventh edit. Several edits hit the same node and the last
                   // one stands: a1 gets "1" and then "4", b gets "2" and then "5", a gets "3" and
                   // then "6". The lone "[" leaves no id, so position 7 is skipped.
                   EXPECT_EQ(f.stored("a1").text, "4");
                   EXPECT_EQ(f.stored("b").text, "5");
                   EXPECT_EQ(f.stored("a").text, "6");
                   EXPECT_EQ(f.stored("abcdefgh-1").text, "7");
                 }},
        EdgeCase{"temporary id",
                 {addChildEdit("a", "New", "t1"), noteEdit("t1", "Noted")},
                 {},
                 {"[apply] id resolved", "[apply] id resolved"},
                 [](ApplyFixture& f, const MapEditsApplyResult& r) {
                   // "t1" is a name known only inside the batch. The note that uses it must land
                   // on the node created for it, which is stored under an id of its own, found
                   // through `created`.
                   ASSERT_EQ(r.created.size(), 1);
                   EXPECT_EQ(f.stored(r.created.ids().first()).noteHtml, "<p>Noted</p>");
                   EXPECT_EQ(f.count("ai_contributions", "contribution_type = 'child_node'"), 1);
                   EXPECT_EQ(f.count("ai_contributions", "contribution_type = 'note'"), 1);
                 }},
        EdgeCase{"temporary id under a deleted parent",
                 {deleteEdit("a"), addChildEdit("a1", "New", "t1"), noteEdit("t1", "Noted"), noteEdit("b", "Kept")},
                 {1, 2},
                 {"[apply] node is deleted by this batch; edit dropped", "[apply] id resolved",
                  "[apply] node is deleted by this batch; edit dropped"},
                 [](ApplyFixture& f, const MapEditsApplyResult& r) {
                   // a1 goes away with its parent a, so a child added to it is dropped. The name
                   // t1 still resolves afterwards, but counts as deleted too, so the note on it is
                   // dropped for the same reason and not as an unknown id.
                   EXPECT_TRUE(r.created.isEmpty());
                   EXPECT_EQ(f.count("nodes", "id IN ('a', 'a1')"), 0);
                   // The one contribution left is the note on b, the only edit here that adds
                   // content and survives.
                   EXPECT_EQ(f.count("ai_contributions"), 1);
                 }},
        EdgeCase{"unknown id under a focus",
                 {noteEdit("nothere", "To the focus"), renameEdit("nothere", "Refused")},
                 {1},
                 {"[apply] focus node resolved", "[apply] id did not resolve; focus node used",
                  "[apply] id did not resolve; edit dropped"},
                 [](ApplyFixture& f, const MapEditsApplyResult&) {
                   // An unknown id is handled by action: the note falls back to the focus node,
                   // while the rename is dropped and so cannot overwrite the focus node's text.
                   EXPECT_EQ(f.stored("a").noteHtml, "<p>To the focus</p>");
                 },
                 {.focusNodeId = "a"}},
        EdgeCase{"parent outside the focus branch",
                 {addChildEdit("b", "Moved in"), addChildEdit("a1", "Inside")},
                 {},
                 {"[apply] addChild parent is outside the focus subtree; focus node used"},
                 [](ApplyFixture& f, const MapEditsApplyResult& r) {
                   // With the focus on a, the parent b lies outside the branch, so that child
                   // moves to a. The parent a1 lies inside and is kept.
                   ASSERT_EQ(r.created.size(), 2);
                   EXPECT_EQ(f.stored(r.created.ids()[0]).parentId, "a");
                   EXPECT_EQ(f.stored(r.created.ids()[1]).parentId, "a1");
                 },
                 {.focusNodeId = "a"}},
        EdgeCase{"deleting a node and its child",
                 {deleteEdit("a1"), deleteEdit("a"), deleteEdit("a")},
                 {0, 2},
                 {"[apply] node is already deleted by this batch; edit dropped",
                  "[apply] node is already deleted by this batch; edit dropped"},
                 [](ApplyFixture&, const MapEditsApplyResult& r) {
                   // Deleting a takes a1 along, so a single command is enough. The edit for a1 is
                   // skipped although it comes first, which means overlapping deletes are judged
                   // over the whole batch and not just against earlier edits.
                   EXPECT_EQ(std::count_if(r.commands.begin(), r.commands.end(),
                                           [](const EditCommandPtr& c) { return c->label() == "Delete node"; }),
                             1);
                   // The deleted nodes are not reported as touched; their surviving parent r is.
                   EXPECT_EQ(r.touched.ids(), QStringList{"r"});
                 }},
        EdgeCase{"arXiv links of new children",
                 {addChildEdit("b", "See arXiv:2401.01234v2 here"), addChildEdit("b", "arXiv:2401.01234 and arXiv:2402.00001"),
                  addChildEdit("b", "arxiv:2401.01234")},
                 {},
                 {},
                 [](ApplyFixture& f, const MapEditsApplyResult& r) {
                   ASSERT_EQ(r.created.size(), 3);
                   // Exactly one arXiv id in the text gives the child a link, with the version
                   // suffix kept. The second child names two ids, so neither is chosen and the
                   // link stays unset.
                   EXPECT_EQ(f.stored(r.created.ids()[0]).link, "https://arxiv.org/abs/2401.01234v2");
                   EXPECT_EQ(f.stored(r.created.ids()[1]).link, std::nullopt);
                   EXPECT_EQ(f.stored(r.created.ids()[2]).link, std::nullopt);
                 }},
        EdgeCase{"papers the tools returned",
                 {addChildEdit("b", "2401.01234 found"), addChildEdit("b", "2401.01234 and 2402.00002"),
                  linkEdit("a", "https://arxiv.org/abs/2401.01234v3")},
                 {},
                 {},
                 [](ApplyFixture& f, const MapEditsApplyResult&) {
                   // The tools returned 2401.01234. The child naming that id alone counts as a
                   // paper, and so does the link, since its v3 suffix does not stop the match. The
                   // child that names two ids is recorded as an ordinary child node.
                   EXPECT_EQ(f.count("ai_contributions", "contribution_type = 'paper'"), 2);
                   EXPECT_EQ(f.count("ai_contributions", "contribution_type = 'child_node'"), 1);
                 },
                 {},
                 QSet<QString>{"2401.01234"}},
        EdgeCase{"icons",
                 {iconsEdit("a", {"Star", "rocket", "star"}), iconsEdit("b", {"rocket"}), iconsEdit("a1", {"priority_0"}),
                  iconsEdit("a1", {" ", ""})},
                 {1, 2, 3},
                 {"[apply] no icon the canvas draws; edit dropped", "[apply] no icon the canvas draws; edit dropped"},
                 [](ApplyFixture& f, const MapEditsApplyResult&) { EXPECT_EQ(f.stored("a").icons, QStringList{"star"}); }},
        EdgeCase{"role style",
                 {MapEdit{.action = MapEditAction::setStyle, .nodeId = "b", .role = " Test "},
                  MapEdit{.action = MapEditAction::setStyle, .nodeId = "a", .role = "wizard"}},
                 {1},
                 {"[apply] role is not in the vocabulary; edit dropped"},
                 [](ApplyFixture& f, const MapEditsApplyResult&) {
                   // The role " Test " is trimmed and lowercased before the lookup. The set-up
                   // gave b the icons flag and idea and the tags entrypoint and x. The new role
                   // takes the place of flag and entrypoint, while idea and x stay, with the
                   // role's own icon and tag placed after them.
                   const MapNode b = f.stored("b");
                   EXPECT_EQ(b.icons, QStringList({"idea", "checkmark"}));
                   EXPECT_EQ(b.tags, QStringList({"x", "test"}));
                   EXPECT_EQ(b.attributeValue("cvx.analysisRole"), "test");
                   EXPECT_TRUE(b.style.backgroundColor.has_value());
                 }},
        EdgeCase{"attributes",
                 {MapEdit{.action = MapEditAction::setAttributes, .nodeId = "a",
                          .attributes = MapEditAttributes{{"cvx.analysisKey", "k"}}},
                  MapEdit{.action = MapEditAction::setAttributes, .nodeId = "b",
                          .attributes = MapEditAttributes{{" owner ", "me"}, {"CVX.Role", "x"}}}},
                 {0},
                 {"[apply] only reserved attributes named; edit dropped"},
                 [](ApplyFixture& f, const MapEditsApplyResult&) {
                   // Names are trimmed, so " owner " becomes "owner". "CVX.Role" is left out
                   // despite its capitals, so reserved names are matched without regard to case.
                   // An edit is skipped only when no other name remains, as at position 0.
                   EXPECT_EQ(f.stored("b").attributes, NodeAttributeList({{"owner", "me"}}));
                 }},
        EdgeCase{"relations",
                 {relationEdit("a", "b", " uses "), relationEdit("a", "b", "calls"), relationEdit("b", "a", "uses"),
                  relationEdit("a", "a"), relationEdit("a", "b", "calls")},
                 {0, 3, 4},
                 {"[apply] relation already exists; edit skipped", "[apply] relation already exists; edit skipped"},
                 [](ApplyFixture& f, const MapEditsApplyResult& r) {
                   // One relation from a to b labelled "uses" is stored beforehand, and " uses "
                   // equals it once trimmed. A different label or the opposite direction makes a
                   // new relation, so positions 1 and 2 are applied. Position 3 joins a node to
                   // itself, and position 4 repeats what position 1 added in the same batch.
                   EXPECT_EQ(r.relations.size(), 2);
                   // The stored relation plus the two new ones.
                   EXPECT_EQ(f.count("edges"), 3);
                   EXPECT_EQ(r.touched.toSet(), QSet<QString>({"a", "b"}));
                 }},
        EdgeCase{"collapsed parent",
                 {addChildEdit("a", "One"), addChildEdit("a", "Two")},
                 {},
                 {"[apply] expanding a collapsed parent to show new children", "[apply] placed new nodes"},
                 [](ApplyFixture& f, const MapEditsApplyResult& r) {
                   // The expansion has to come first, and only once for both children of the same
                   // parent; a second toggle would collapse a again.
                   EXPECT_NE(dynamic_cast<ToggleCollapseCommand*>(r.commands.first().get()), nullptr);
                   EXPECT_EQ(std::count_if(r.commands.begin(), r.commands.end(),
                                           [](const EditCommandPtr& c) {
                                             return dynamic_cast<ToggleCollapseCommand*>(c.get()) != nullptr;
                                           }),
                             1);
                   // Counts the edits that took effect and not the commands, so the extra expand
                   // command does not raise it.
                   EXPECT_EQ(r.appliedCount, 2);
                   EXPECT_FALSE(f.stored("a").collapsed);
                   for (const QString& id : r.created.ids()) EXPECT_TRUE(f.stored(id).hasPosition());
                 }},
        EdgeCase{"contribution previews",
                 {noteEdit("a", kLong150), noteEdit("b", kExact100)},
                 {},
                 {},
                 [](ApplyFixture& f, const MapEditsApplyResult&) {
                   EXPECT_EQ(f.value("SELECT content_preview FROM ai_contributions WHERE node_id = 'a'"),
                             sql::SqlValue(QString(100, 'x') + "…"));
                   EXPECT_EQ(f.value("SELECT content_preview FROM ai_contributions WHERE node_id = 'b'"),
                             sql::SqlValue(kExact100));
                   EXPECT_EQ(f.value("SELECT model_name FROM ai_contributions WHERE node_id = 'b'"),
                             sql::SqlValue(QString("model-x")));
                 }},
        EdgeCase{"empty edit list",
                 {},
                 {},
                 {"[apply] applying edits"},
                 [](ApplyFixture&, const MapEditsApplyResult& r) {
                   EXPECT_TRUE(r.commands.isEmpty());
                   EXPECT_EQ(r.appliedCount, 0);
                 }}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name and needs each
      // to be unique within its group. "short id clash" becomes "shortidclash", so two case names
      // must differ in more than spaces or punctuation.
      std::string name;
      for (char ch : info.param.name)
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
      return name;
    });


// Each rename carries its own position as text, so the text b ends up with tells which edit was
// the last one applied.
MapEdits renamesOfB(int count) {
  MapEdits edits;
  for (int i = 0; i < count; ++i) edits << renameEdit("b", QString::number(i));
  return edits;
}

// Includes `from` and excludes `to`: range(2, 5) gives 2, 3, 4, and equal bounds give an empty
// list.
QList<int> range(int from, int to) {
  QList<int> indices;
  for (int i = from; i < to; ++i) indices << i;
  return indices;
}

INSTANTIATE_TEST_SUITE_P(
    HostileEdits, ApplyEdgeCaseTest,
    ::testing::Values(
        EdgeCase{"unknown ids",
                 {renameEdit("zzz", "x"), deleteEdit("zzz"), noteEdit("zzz", "x"), relationEdit("zzz", "a"),
                  addChildEdit("zzz", "x")},
                 {0, 1, 2, 3, 4},
                 {"[apply] id did not resolve; edit dropped"}},
        EdgeCase{"nodes of another sheet and another map",
                 {renameEdit("s2root", "x"), addChildEdit("s2kid", "x"), relationEdit("o1", "a"), relationEdit("a", "s2kid"),
                  deleteEdit("s2kid"), noteEdit("o1", "To the focus"), addChildEdit("o1", "Under the focus")},
                 {0, 2, 3, 4},
                 {"[apply] id did not resolve; edit dropped", "[apply] id did not resolve; focus node used"},
                 [](ApplyFixture& f, const MapEditsApplyResult& r) {
                   // s2root and s2kid belong to another sheet and o1 to another map, so none of
                   // them resolves here. The note and the two added children fall back to the
                   // focus b, while the rename, the delete and both relations are skipped.
                   EXPECT_EQ(f.stored("b").noteHtml, "<p>To the focus</p>");
                   ASSERT_EQ(r.created.size(), 2);
                   for (const QString& id : r.created.ids()) EXPECT_EQ(f.stored(id).parentId, "b");
                   EXPECT_EQ(f.stored("s2root").text, "Text of s2root");
                   // Finding children under b is not enough; this shows that nothing was attached
                   // to the foreign nodes as well.
                   EXPECT_EQ(f.count("nodes", "parent_id IN ('s2kid', 'o1')"), 0);
                 },
                 {.focusNodeId = "b"}},
        EdgeCase{"temporary ids naming themselves and each other",
                 {addChildEdit("t1", "Self", "t1"), addChildEdit("t3", "One", "t2"), addChildEdit("t2", "Two", "t3")},
                 {0, 1, 2},
                 {"[apply] id did not resolve; edit dropped"}},
        EdgeCase{"a temporary id naming itself under a focus",
                 {addChildEdit("t1", "Self", "t1"), noteEdit("t1", "On the new node")},
                 {},
                 {"[apply] id did not resolve; focus node used", "[apply] id resolved"},
                 [](ApplyFixture& f, const MapEditsApplyResult& r) {
                   // The edit's own name is not yet known when its parent is looked up, so the
                   // child goes under the focus a. Once the child is made, t1 stands for it, and
                   // the following note resolves to the new node and not to the focus.
                   ASSERT_EQ(r.created.size(), 1);
                   const MapNode made = f.stored(r.created.ids().first());
                   EXPECT_EQ(made.parentId, "a");
                   EXPECT_EQ(made.noteHtml, "<p>On the new node</p>");
                 },
                 {.focusNodeId = "a"}},
        EdgeCase{"the root deleted, then its child edited",
                 {deleteEdit("r"), renameEdit("a", "Still here"), deleteEdit("[r]")},
                 {0, 2},
                 {"[apply] deleting the sheet's root is refused; edit dropped", "[apply] id resolved",
                  "[apply] deleting the sheet's root is refused; edit dropped"},
                 [](ApplyFixture& f, const MapEditsApplyResult&) {
                   // A refused delete must not mark the root's descendants as deleted, otherwise
                   // this rename would be dropped with them. "[r]" is unwrapped first and then
                   // refused in the same way as "r".
                   EXPECT_EQ(f.stored("a").text, "Still here");
                   EXPECT_EQ(f.count("nodes", "sheet_id = 's'"), 6);
                 }},
        EdgeCase{"ten thousand edits",
                 renamesOfB(10'000),
                 range(2'000, 10'000),
                 {"[apply] applying edits", "[apply] edits past the list limit dropped dropped=8000"},
                 [](ApplyFixture& f, const MapEditsApplyResult& r) {
                   // Positions 0 to 1,999 are applied and the 8,000 after them are reported as
                   // skipped. The text "1999" shows that it is the start of the list that is kept.
                   EXPECT_EQ(r.appliedCount, 2'000);
                   EXPECT_EQ(f.stored("b").text, "1999");
                 }},
        EdgeCase{"each limit plus one",
                 {addChildEdit("a", QString(2'001, 'n')), noteEdit("a", QString(100'001, 'n')),
                  MapEdit{.action = MapEditAction::setTags, .nodeId = "a", .tags = QStringList(65, "t")},
                  MapEdit{.action = MapEditAction::setTags, .nodeId = "a", .tags = QStringList{QString(201, 't')}},
                  linkEdit("a", "https://example.org/" + QString(8'174, 'u')), renameEdit(QString(1'025, 'a'), "x"),
                  MapEdit{.action = MapEditAction::setAttributes, .nodeId = "a",
                          .attributes = MapEditAttributes{{"k", QString(100'001, 'v')}}},
                  relationEdit("a", "b", QString(2'001, 'l')), addChildEdit("b", QString(2'000, 'n'))},
                 {0, 1, 2, 3, 4, 5, 6, 7},
                 {"[apply] value over its limit; edit dropped action=addChild field=text"},
                 [](ApplyFixture& f, const MapEditsApplyResult& r) {
                   // Eight edits go over a limit and are skipped. The ninth has a text of exactly
                   // 2,000 characters and is accepted, while the first, with 2,001, is not, so the
                   // limit itself is still allowed.
                   ASSERT_EQ(r.created.size(), 1);
                   EXPECT_EQ(f.stored(r.created.ids().first()).text.size(), 2'000);
                   // An oversized value is dropped as a whole; a shortened note would show up
                   // here.
                   EXPECT_EQ(f.stored("a").noteHtml, std::nullopt);
                 }},
        EdgeCase{"markup is text",
                 {addChildEdit("a", "<script>alert(1)</script>"), noteEdit("b", "<img src=x onerror=alert(1)>"),
                  withText(MapEditAction::setDetail, "a1", "<b onmouseover=\"x\">")},
                 {},
                 {},
                 [](ApplyFixture& f, const MapEditsApplyResult& r) {
                   // A node's text is plain text and is stored unchanged. Notes and details are
                   // HTML, so there the same kind of input is escaped, quotes included, and
                   // wrapped in a paragraph.
                   EXPECT_EQ(f.stored(r.created.ids().first()).text, "<script>alert(1)</script>");
                   EXPECT_EQ(f.stored("b").noteHtml, "<p>&lt;img src=x onerror=alert(1)&gt;</p>");
                   EXPECT_EQ(f.stored("a1").detailHtml, "<p>&lt;b onmouseover=&quot;x&quot;&gt;</p>");
                 }},
        EdgeCase{"links",
                 {linkEdit("a", "javascript:alert(1)"), linkEdit("a", "file:///etc/passwd"), linkEdit("a", "node:o1"),
                  linkEdit("a", "node:s2ki"), linkEdit("b", "node:s2kid"), linkEdit("a1", " https://example.org/x "),
                  MapEdit{.action = MapEditAction::setLink, .nodeId = "a"}},
                 {0, 1, 2, 3, 6},
                 {"[apply] link is not one the map opens; edit dropped"},
                 [](ApplyFixture& f, const MapEditsApplyResult&) {
                   // Only the edits on a are refused: two schemes the map does not open, a node of
                   // another map, an incomplete node id and an edit without a url. A node link may
                   // lead to another sheet of the same map, as the one on b does, but has to give
                   // the full id.
                   EXPECT_EQ(f.stored("a").link, std::nullopt);
                   EXPECT_EQ(f.stored("b").link, "node:s2kid");
                   EXPECT_EQ(f.stored("a1").link, "https://example.org/x");
                 }}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) {
      std::string name;
      for (char ch : info.param.name)
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
      return name;
    });

} // namespace
} // namespace corvane::test
