/*
 * Checks how the code tells a user's changes from what an analysis wrote, on two levels. The first
 * tests store a map and ask which of its nodes carry something of the user's, be it on the node
 * itself or in chat messages, relations and boundaries that refer to it. The last one needs no
 * database: it compares a node's title, detail and note with the hashes recorded when they were
 * written. In both, spacing alone does not count as a change, while an addition of the user's
 * does.
 */
#include "analysis/engine/hashes/analysis_hash.h"
#include "analysis/runs/journal/user_touches.h"
#include "journal_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace corvane::test {
namespace {

class UserTouchesTest : public JournalFixture {
 protected:
  // A node the analysis wrote with the feature role's look, as nobody has touched it.
  static MapNode analysedNode(const QString& id) {
    MapNode node = makeNode(id, "m2", "m2-s", QStringLiteral("m2-root"));
    // The role has to stay last, because the case "a tag without a role" takes it away with
    // removeLast. The tag "feature" then has no role to account for it and counts as the user's.
    node.attributes = {{"cvx.analysisKey", "key." + id}, {"cvx.analysisRole", "feature"}};
    node.icons = {"star"};
    node.tags = {"feature"};
    return node;
  }

  // Stores map "m2" with one sheet holding `nodes` under its root, and the relations and
  // boundaries given.
  void storeMap(const QList<MapNode>& nodes, const QList<MapRelation>& relations = {}, const QList<MapBoundary>& boundaries = {}) {
    MapDocument document;
    document.id = "m2";
    document.title = "Analysed";
    document.createdAt = document.modifiedAt = at(1'700'000'000);
    // The sheet names "m2-root" as its root, and analysedNode uses the same id as parent, so the
    // document holds that node ahead of the ones given.
    document.sheets.append({"m2-s", "m2", "Architecture", "m2-root", 0});
    document.nodes << makeNode("m2-root", "m2", "m2-s", std::nullopt) << nodes;
    document.relations = relations;
    document.boundaries = boundaries;
    store.insertMapDocument(document);
  }

  void addChatMessage(const QString& nodeId) {
    db().execute("INSERT INTO node_chat_messages (id, map_id, node_id, role, content, created_at) VALUES (?, 'm2', ?, 'user', 'hi', 0)",
                 {"chat-" + nodeId, nodeId});
  }

  static MapRelation relation(const QString& id, const QString& from, const QString& to) {
    MapRelation relation;
    relation.id = id;
    relation.mapId = "m2";
    relation.sheetId = "m2-s";
    relation.sourceId = from;
    relation.targetId = to;
    return relation;
  }
};

TEST_F(UserTouchesTest, TellsTheNodesTheUserMadeTheirOwn) {
  struct Case {
    const char* name;
    std::function<void(MapNode&)> touch;
    bool touched;
  };
  // Icons of the analysis roles pass even when they differ from the node's own, but a tag must fit
  // the node's role, so "service" on a feature node is a touch. Reserved attribute names are
  // matched regardless of case and leading space. A default-made task or cloud counts by being
  // there at all. The last four cases leave the node as it is; what sets them apart is stored
  // separately below.
  const Case cases[] = {
      {"as the analysis wrote it", [](MapNode&) {}, false},
      {"an icon of the analysis roles", [](MapNode& n) { n.icons = {"checkmark", "star"}; }, false},
      {"an icon of the user's", [](MapNode& n) { n.icons << "idea"; }, true},
      {"an attribute of the user's", [](MapNode& n) { n.attributes.append(NodeAttribute{"owner", "ana"}); }, true},
      {"a reserved attribute in another case", [](MapNode& n) { n.attributes.append(NodeAttribute{" CVX.Note", "x"}); }, false},
      {"a blank link", [](MapNode& n) { n.link = "  "; }, false},
      {"a link", [](MapNode& n) { n.link = "https://example.org"; }, true},
      {"a tag of the user's", [](MapNode& n) { n.tags << "mine"; }, true},
      {"a tag of another role", [](MapNode& n) { n.tags = {"service"}; }, true},
      {"a tag without a role", [](MapNode& n) { n.attributes.removeLast(); }, true},
      {"an image", [](MapNode& n) { n.imageRef = "img.png"; }, true},
      {"a task", [](MapNode& n) { n.task = NodeTask{}; }, true},
      {"a cloud", [](MapNode& n) { n.cloud = NodeCloud{}; }, true},
      {"a chat message", [](MapNode&) {}, true},
      {"a relation of the user's", [](MapNode&) {}, true},
      {"a relation the run wrote", [](MapNode&) {}, false},
      {"a place in a boundary", [](MapNode&) {}, true},
  };
  QList<MapNode> nodes;
  QSet<QString> expected;
  // Maps case names to node ids, so the rows stored below can find their node. Those lookups
  // repeat the name word for word: a renamed case would silently yield an empty id there.
  QHash<QString, QString> idOfCase;
  for (const Case& c : cases) {
    MapNode node = analysedNode(QStringLiteral("n%1").arg(nodes.size()));
    c.touch(node);
    idOfCase.insert(c.name, node.id);
    if (c.touched) expected.insert(node.id);
    nodes << node;
  }
  MapBoundary boundary;
  boundary.id = "b1";
  boundary.mapId = "m2";
  boundary.sheetId = "m2-s";
  boundary.nodeIds = {idOfCase["a place in a boundary"]};
  storeMap(nodes,
           {relation("user-edge", idOfCase["a relation of the user's"], "m2-root"),
            relation("run-edge", "m2-root", idOfCase["a relation the run wrote"])},
           {boundary});
  addChatMessage(idOfCase["a chat message"]);
  // The third argument lists the relations the run wrote; without it "run-edge" would mark its
  // node as touched.
  const QSet<QString> touched = nodesTouchedByUser(store, nodes, {"run-edge"});
  for (const Case& c : cases) EXPECT_EQ(touched.contains(idOfCase[c.name]), c.touched) << c.name;
  // Comparing the whole set also catches an id that belongs to no case, such as "m2-root", the
  // other end of both relations.
  EXPECT_EQ(touched, expected);
}

TEST_F(UserTouchesTest, LooksUpChatMessagesAndRelationsFourHundredIdsAtATime) {
  QList<MapNode> nodes;
  for (int i = 0; i < 900; ++i) nodes << analysedNode(QStringLiteral("n%1").arg(i));
  storeMap(nodes);
  // The last node falls in the third slice, ids 800 to 899, so finding it shows that the short
  // remainder is searched too.
  addChatMessage("n899");
  QSet<QString> touched;
  const QStringList issued = statementsOf([&] { touched = nodesTouchedByUser(store, nodes, {}); });
  QList<qsizetype> chatIds;
  QList<qsizetype> relationIds;
  for (const QString& sql : issued) {
    if (sql.contains("FROM node_chat_messages")) chatIds << sql.count(u'?');
    // Each id is bound twice here, as either end of a relation may be the node; 800 placeholders
    // mean 400 ids.
    if (sql.contains("FROM edges")) relationIds << sql.count(u'?') / 2;
  }
  EXPECT_EQ(chatIds, (QList<qsizetype>{400, 400, 100}));
  EXPECT_EQ(relationIds, (QList<qsizetype>{400, 400, 100}));
  EXPECT_EQ(touched, QSet<QString>{"n899"});
}

TEST(AnalysisFieldsEditedTest, TellsWhetherTheFieldsHoldWhatTheAnalysisWrote) {
  MapNode written;
  written.text = "Payment service";
  written.detailHtml = "<p>Takes payments.</p>";
  // The hashes are taken from plain text, so the detail's is made without its paragraph tags, and
  // the note's from the empty text since nothing was noted.
  const QString t = analysisHash("Payment service");
  const QString d = analysisHash("Takes payments.");
  const QString n = analysisHash("");
  struct Case {
    const char* name;
    QString hashes;
    std::function<void(MapNode&)> edit;
    bool edited;
  };
  // Runs of whitespace are evened out before comparing, so "  Payment \n service " still matches
  // "Payment service". Bold counts as an edit although the words stay the same. A missing n part
  // is tolerated as long as the note is blank, whereas a missing or malformed t or d part makes
  // the node count as edited, which errs on the side of keeping the user's text.
  const Case cases[] = {
      {"as written", "t:" + t + ";d:" + d + ";n:" + n, [](MapNode&) {}, false},
      {"a whitespace-only text change", "t:" + t + ";d:" + d + ";n:" + n, [](MapNode& m) { m.text = "  Payment \n service "; }, false},
      {"bold added to the detail", "t:" + t + ";d:" + d + ";n:" + n,
       [](MapNode& m) { m.detailHtml = "<p><b>Takes</b> payments.</p>"; }, true},
      {"a note added", "t:" + t + ";d:" + d + ";n:" + n, [](MapNode& m) { m.noteHtml = "<p>mine</p>"; }, true},
      {"a retitled node", "t:" + t + ";d:" + d + ";n:" + n, [](MapNode& m) { m.text = "Billing"; }, true},
      {"no n part, empty note", "t:" + t + ";d:" + d, [](MapNode& m) { m.noteHtml = "<p> </p>"; }, false},
      {"no n part, with a note", "t:" + t + ";d:" + d, [](MapNode& m) { m.noteHtml = "<p>mine</p>"; }, true},
      {"no t part", "d:" + d + ";n:" + n, [](MapNode&) {}, true},
      {"no d part", "t:" + t + ";n:" + n, [](MapNode&) {}, true},
      {"a part not 8 hex digits", "t:" + t.left(7) + ";d:" + d + ";n:" + n, [](MapNode&) {}, true},
  };
  for (const Case& c : cases) {
    MapNode node = written;
    c.edit(node);
    EXPECT_EQ(analysisFieldsEdited(FieldHashes::parse(c.hashes), node), c.edited) << c.name;
  }
}

} // namespace
} // namespace corvane::test
