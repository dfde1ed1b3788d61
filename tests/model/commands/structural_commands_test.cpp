/*
 * Runs commands that add, delete, relate and paste nodes and checks the database rows after the
 * push, the undo and the redo. The branch of "a", with the relations, chat, contribution and
 * boundary entry that hang on it, is the common yardstick: expectBranchOfA finds it wholly there
 * or wholly gone. The paste tests copy that branch under fresh ids and hand the copies to the
 * command, together with the cut nodes when it is a move.
 */
#include "commands_fixture.h"

#include "model/commands/add_child_node_command.h"
#include "model/commands/add_relation_command.h"
#include "model/commands/delete_node_command.h"
#include "model/commands/paste_nodes_command.h"

#include <QUuid>

namespace corvane::test {
namespace {

class StructuralCommandsTest : public CommandsFixture {
 protected:
  StructuralCommandsTest() { addBranchExtras(); }
  QString boundaryMembers() { return std::get<QString>(value("SELECT node_ids_json FROM boundaries WHERE id = 'bd'")); }
  // Everything that hangs on the branch of "a": its nodes, relations, chat and contribution.
  void expectBranchOfA(bool present) {
    const qint64 n = present ? 1 : 0;
    EXPECT_EQ(count("nodes", "id IN ('a', 'a1')"), 2 * n);
    // Counts the whole table: both relations have an end in the branch, so none may remain without
    // it.
    EXPECT_EQ(count("edges"), 2 * n);
    EXPECT_EQ(count("node_chat_messages"), n);
    EXPECT_EQ(count("ai_contributions"), n);
    // The boundary itself outlives the branch and loses only "a1"; since the JSON is compared as
    // text, undo must also put "a1" back in front of "b".
    EXPECT_EQ(boundaryMembers(), present ? R"(["a1","b"])" : R"(["b"])");
  }
};

TEST_F(StructuralCommandsTest, AddChildInsertsTheWholeRowAndUndoAndRedoCarryItsLaterBranch) {
  MapNode child = node("c", "b", 400, 60);
  child.link = QStringLiteral("https://arxiv.org/abs/1234.5678");
  child.attributes = {{"owner", "ana"}};
  child.tags = {"t"};
  child.noteHtml = QStringLiteral("<p>n</p>");
  history().push(std::make_shared<AddChildNodeCommand>(store, child));
  EXPECT_EQ(stored("c"), child);
  EXPECT_TRUE(sql::isNull(nodeRow("c")["embedding"]));

  // The child gets a child of its own by an edit of another history (the analysis, say); undo
  // removes both, redo brings both back.
  AddChildNodeCommand(store, node("c1", "c", 600, 60)).execute();
  history().undo();
  EXPECT_EQ(count("nodes", "id IN ('c', 'c1')"), 0);
  history().redo();
  EXPECT_EQ(count("nodes", "id IN ('c', 'c1')"), 2);
  EXPECT_EQ(stored("c").link, child.link);
}

TEST_F(StructuralCommandsTest, DeletingABranchAndUndoingItBringsBackEverythingThatHungOnIt) {
  history().push(std::make_shared<DeleteNodeCommand>(store, stored("a")));
  expectBranchOfA(false);
  // The map is not shared here, so the delete leaves no tombstones.
  EXPECT_EQ(count("deletions"), 0);
  history().undo();
  expectBranchOfA(true);
  history().redo();
  expectBranchOfA(false);
}

TEST_F(StructuralCommandsTest, OnASharedMapTheDeleteLeavesTombstonesAndTheUndoIsStampedAnew) {
  store.markMapShared("m", at(1'000));
  const qint64 stampBefore = std::get<qint64>(nodeRow("a")["rev_counter"]);
  history().push(std::make_shared<DeleteNodeCommand>(store, stored("a")));
  EXPECT_EQ(count("deletions", "table_name = 'nodes'"), 2);
  EXPECT_EQ(count("deletions", "table_name = 'edges'"), 2);
  history().undo();
  expectBranchOfA(true);
  // The row comes back with a higher counter than the one it was deleted with.
  EXPECT_GT(std::get<qint64>(nodeRow("a")["rev_counter"]), stampBefore);
}

TEST_F(StructuralCommandsTest, AddRelationAndItsUndoWriteATombstoneOnlyOnASharedMap) {
  history().push(std::make_shared<AddRelationCommand>(store, relation("new", "b", "a1")));
  EXPECT_EQ(count("edges", "id = 'new' AND source_id = 'b'"), 1);
  history().undo();
  EXPECT_EQ(count("edges", "id = 'new'"), 0);
  EXPECT_EQ(count("deletions"), 0);
  // Shared only between the undo and the redo: the same command must go by the map's state at the
  // time it runs, so the second undo leaves the single tombstone counted below.
  store.markMapShared("m", at(1'000));
  history().redo();
  history().undo();
  EXPECT_EQ(count("deletions", "table_name = 'edges'"), 1);
}

class PasteTest : public StructuralCommandsTest {
 protected:
  // A fresh copy of the branch of "a" under `target` in map `mapId`, as the clipboard builds it.
  QList<MapNode> reidentified(const QString& target, const QString& mapId, const QString& sheetId,
                              QHash<QString, QString>* newIds = nullptr) {
    QHash<QString, QString> ids{{"a", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                {"a1", QUuid::createUuid().toString(QUuid::WithoutBraces)}};
    if (newIds) *newIds = ids;
    QList<MapNode> copies;
    for (const QString& id : {QStringLiteral("a"), QStringLiteral("a1")}) {
      MapNode source = stored(id);
      // Only the top of the branch hangs on the target; "a1" looks up the new id of its old
      // parent, so the copy keeps its shape.
      const QString parent = id == "a" ? target : ids.value(*source.parentId);
      // The copies carry no place, so a position found after a paste was given by the command.
      copies.append(source.copyWith({.id = ids[id], .mapId = mapId, .sheetId = sheetId, .parentId = parent,
                                     .positionManual = false, .clearPosition = true}));
    }
    return copies;
  }
};

TEST_F(PasteTest, APasteStripsTheRunAttributesAndTwoPastesGiveNewIdsEachTime) {
  db().execute(R"(UPDATE nodes SET attributes_json = '[{"key":"cvx.analysisKey","value":"k"},)"
               R"({"key":"cvx.analysisRole","value":"module"},{"key":"cvx.analysisHash","value":"h"},)"
               R"({"key":"owner","value":"ana"}]' WHERE id = 'a')");
  QStringList pastedIds;
  for (int round = 0; round < 2; ++round) {
    // The sheet is read again in each round, so the second paste is handed the first one's nodes
    // too; the empty cut list makes this a copy.
    auto paste = std::make_shared<PasteNodesCommand>(
        store, PasteNodesCommand::Input{reidentified("b", "m", "s"), sheetNodes(), "r", nullptr, {}, {}, {}});
    EXPECT_EQ(paste->label(), "Paste copy");
    history().push(paste);
    const QString id = paste->pastedNodes().first().id;
    pastedIds << id;
    EXPECT_EQ(std::get<QString>(nodeRow(id)["attributes_json"]),
              R"([{"key":"cvx.analysisRole","value":"module"},{"key":"owner","value":"ana"}])");
    EXPECT_TRUE(stored(id).hasPosition());
  }
  EXPECT_NE(pastedIds[0], pastedIds[1]);
  EXPECT_EQ(count("nodes", "parent_id = 'b'"), 2);
  history().undo();
  EXPECT_EQ(count("nodes", "parent_id = 'b'"), 1);
}

// A cut pasted into another map: the copy goes in and the cut leaves in one transaction; the
// relation inside the cut, its chat and its contribution follow the new ids, the relation to "b"
// (which stays) is removed. Undo brings the original branch back as it was; redo moves it again.
TEST_F(PasteTest, ACutPastedIntoAnotherMapTakesItsRelationsChatsAndContributionsAlong) {
  insertMap("m2", "s2", {node("r2", std::nullopt, 0, 0, "m2", "s2")});
  QHash<QString, QString> newIds;
  const QList<MapNode> cut{stored("a"), stored("a1")};
  int afterSteps = 0;
  // A braced list is evaluated left to right, so reidentified has filled newIds before the later
  // member reads it; the two must keep this order.
  auto paste = std::make_shared<PasteNodesCommand>(
      store, PasteNodesCommand::Input{reidentified("r2", "m2", "s2", &newIds), sheetNodes("m2"), "r2", nullptr, cut,
                                      newIds, [&] { ++afterSteps; }});
  EXPECT_EQ(paste->label(), "Paste cut");
  history("m2").push(paste);
  EXPECT_EQ(afterSteps, 1);
  EXPECT_EQ(count("nodes", "id IN ('a', 'a1')"), 0);
  EXPECT_EQ(count("edges", "map_id = 'm2' AND source_id = ? AND target_id = ?", {newIds["a"], newIds["a1"]}), 1);
  EXPECT_EQ(count("edges", "id = 'out'"), 0);
  EXPECT_EQ(count("node_chat_messages", "map_id = 'm2' AND node_id = ?", {newIds["a1"]}), 1);
  EXPECT_EQ(count("ai_contributions", "map_id = 'm2' AND node_id = ?", {newIds["a"]}), 1);

  history("m2").undo();
  // Relations, chats and contributions are counted over all maps here, so this also shows that no
  // moved copy of them stayed in "m2".
  expectBranchOfA(true);
  EXPECT_EQ(count("nodes", "map_id = 'm2'"), 1);
  EXPECT_EQ(count("edges", "map_id = 'm'"), 2);

  history("m2").redo();
  EXPECT_EQ(count("nodes", "id IN ('a', 'a1')"), 0);
  // The root "r2" and the two pasted nodes.
  EXPECT_EQ(count("nodes", "map_id = 'm2'"), 3);
  EXPECT_EQ(count("node_chat_messages", "map_id = 'm2' AND node_id = ?", {newIds["a1"]}), 1);
  EXPECT_EQ(count("edges", "map_id = 'm2'"), 1);
}

TEST_F(PasteTest, ACutWithinItsSheetKeepsAnalysisAttributesAndACutUnderItsOwnIdIsRefused) {
  db().execute(R"(UPDATE nodes SET attributes_json = '[{"key":"cvx.analysisKey","value":"k"}]' WHERE id = 'a')");
  const QList<MapNode> cut{stored("a"), stored("a1")};
  // The same map and sheet with a cut list is a move, which keeps the key that a copy loses. The
  // command is not pushed: the pasted nodes can be read once it is built.
  PasteNodesCommand withinSheet(store, {reidentified("b", "m", "s"), sheetNodes(), "r", nullptr, cut, {}, {}});
  EXPECT_TRUE(withinSheet.isMoveWithinSheet());
  EXPECT_EQ(withinSheet.pastedNodes().first().attributeValue("cvx.analysisKey"), "k");
  // The cut nodes themselves are passed as the copies, ids unchanged, and building the command
  // already throws.
  EXPECT_THROW(PasteNodesCommand(store, {cut, sheetNodes(), "r", nullptr, cut, {}, {}}), InvalidArgumentError);
}

} // namespace
} // namespace corvane::test
