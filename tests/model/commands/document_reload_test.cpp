#include "commands_fixture.h"

#include "model/commands/add_child_node_command.h"
#include "model/commands/command_batch.h"
#include "model/commands/delete_node_command.h"
#include "model/commands/insertion_context.h"
#include "model/commands/move_nodes_command.h"
#include "model/commands/realign_children_command.h"
#include "model/commands/rename_node_command.h"
#include "model/commands/toggle_collapse_command.h"
#include "model/commands/update_node_attributes_command.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <random>

namespace corvane::test {
namespace {

// After every step the cached document must equal a fresh load of the map, whether the step had
// only its written node rows read back or the whole map read again.
class DocumentReloadTest : public CommandsFixture {
 protected:
  void expectFresh(const char* step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(document(), store.loadMapDocument("m"));
  }
  NodeMeasurer measurer;
};

TEST_F(DocumentReloadTest, TheCachedDocumentMatchesTheStoreAfterEveryKindOfStep) {
  expectFresh("first load");
  const QList<MapNode> nodes = sheetNodes();
  history().push(std::make_shared<RenameNodeCommand>(store, stored("a"), QStringLiteral("A far longer title than before"),
                                                     ResizeContext{nodes, "r", &measurer}));
  expectFresh("rename with reflow");
  history().undo();
  expectFresh("undo of the rename");
  history().redo();
  expectFresh("redo of the rename");
  const MapNode b = stored("b");
  history().push(std::make_shared<CommandBatch>(
      "Two", QList<EditCommandPtr>{std::make_shared<ToggleCollapseCommand>(store, b),
                                   std::make_shared<MoveNodesCommand>(store, QList<NodeMove>{{b, 5, 6, 200, 60}}, "b")}));
  expectFresh("batch of node writes");
  history().push(std::make_shared<UpdateNodeAttributesCommand>(store, stored("b"), NodeAttributeList{{"k", "v"}}));
  expectFresh("attributes");
  history().push(std::make_shared<RealignChildrenCommand>(store, measurer, "r", sheetNodes(), "r"));
  expectFresh("realign");
  history().push(std::make_shared<AddChildNodeCommand>(store, node("c", "b", 300, 60)));
  expectFresh("add child");
  history().push(std::make_shared<DeleteNodeCommand>(store, stored("a")));
  expectFresh("delete");
  history().undo();
  expectFresh("undo of the delete");

  db().execute("CREATE TEMP TRIGGER refuse BEFORE UPDATE OF node_text ON nodes BEGIN SELECT RAISE(ABORT, 'no'); END");
  history().push(std::make_shared<RenameNodeCommand>(store, stored("b"), QStringLiteral("never")));
  expectFresh("failed rename");
  EXPECT_EQ(writeFailures.count(), 1);
}

// A run of added children and deleted branches anywhere in a larger map: every row after a
// removed or added one moves one place in the cached list and in its table of places, the rows
// before it keep theirs, and the list grows and shrinks at either end as it goes.
TEST_F(DocumentReloadTest, ARunOfAddedChildrenAndDeletesAnywhereMatchesTheStore) {
  QList<MapNode> nodes{node("root", std::nullopt, 0, 0, "big", "bs")};
  for (int i = 0; i < 40; ++i)
    nodes.append(node(QStringLiteral("n%1").arg(i), i < 6 ? QStringLiteral("root") : QStringLiteral("n%1").arg(i / 6 - 1),
                      100.0 * (i % 7), 40.0 * i, "big", "bs"));
  insertMap("big", "bs", nodes);
  const auto expectFreshBig = [&](int step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(document("big"), store.loadMapDocument("big"));
  };
  expectFreshBig(-1);
  std::mt19937 random(5);
  int added = 0;
  for (int step = 0; step < 30; ++step) {
    const QList<MapNode> current = document("big").nodes;
    ASSERT_FALSE(current.isEmpty());
    const qsizetype at = std::uniform_int_distribution<qsizetype>(0, current.size() - 1)(random);
    const MapNode& picked = current[at];
    if (step % 3 != 2 || current.size() < 8 || picked.id == QStringLiteral("root")) {
      history("big").push(std::make_shared<AddChildNodeCommand>(
          store, node(QStringLiteral("added%1").arg(++added), picked.id, 500.0, 30.0 * step, "big", "bs")));
    } else {
      history("big").push(std::make_shared<DeleteNodeCommand>(store, picked));
    }
    expectFreshBig(step);
  }
  for (int step = 0; step < 4; ++step) {
    history("big").undo();
    expectFreshBig(100 + step);
  }
}

// Added children and deletes with their parents' realigns, as the actions build them, on a sheet
// read as unplaced, with undos and redos among them: the provider's places of a hundred reshapes
// (several times what it notes before renumbering) and the realigns' own trees, each document
// against a fresh load.
TEST_F(DocumentReloadTest, RealignedAddsDeletesUndosAndRedosPastManyReshapesMatchTheStore) {
  QList<MapNode> nodes{node("root", std::nullopt, 0, 0, "big", "bs")};
  for (int i = 0; i < 60; ++i) {
    MapNode added = node(QStringLiteral("n%1").arg(i), i < 5 ? QStringLiteral("root") : QStringLiteral("n%1").arg(i / 5 - 1),
                         0, 0, "big", "bs");
    added.positionX.reset();
    added.positionY.reset();
    nodes.append(added);
  }
  insertMap("big", "bs", nodes);
  std::mt19937 random(18);
  int added = 0;
  for (int step = 0; step < 110; ++step) {
    SCOPED_TRACE(step);
    const QList<MapNode> current = document("big").nodesOnSheet("bs");
    const MapNode picked = current[std::uniform_int_distribution<qsizetype>(0, current.size() - 1)(random)];
    if (step % 9 == 4) {
      history("big").undo();
    } else if (step % 9 == 5) {
      history("big").redo();
    } else if (step % 3 != 2 || current.size() < 20 || picked.id == QStringLiteral("root")) {
      MapNode child = node(QStringLiteral("added%1").arg(++added), picked.id, 0, 0, "big", "bs");
      child.positionX.reset();
      child.positionY.reset();
      history("big").push(prepareInsertion(store, measurer, "root", picked.id, current).addChildCommand(store, child));
    } else {
      history("big").push(
          appendParentRealign(std::make_shared<DeleteNodeCommand>(store, picked), store, picked, measurer, "root", current));
    }
    ASSERT_EQ(document("big"), store.loadMapDocument("big"));
  }
}

// The rows a realign wrote are taken as written, its sides, hand-placed flags and modified times
// included; what a step beside it wrote without keeping (a removal, an insert, a rename) is read
// back, a row both wrote among them, and the document equals a load after every step.
TEST_F(DocumentReloadTest, RowsARealignWroteAreTakenAsWrittenAndTheOthersReadBack) {
  // Four more children of the root, all on the right (a rebalance moves some to the left), and
  // "b" placed by hand.
  for (int i = 0; i < 4; ++i) {
    MapNode extra = node(QStringLiteral("c%1").arg(i), "r", 200, 150 + 40 * i);
    store.writeNodeRow(extra.toRow());
  }
  db().execute("UPDATE nodes SET position_manual = 1 WHERE id = 'b'");
  expectFresh("first load");
  // The ids of rows read back by key, and whether the whole map was loaded again.
  struct Reads {
    int rereadRows = 0;
    bool loaded = false;
  };
  const auto readsOf = [&](const std::function<void()>& step) {
    Reads reads;
    for (const QString& statement : statementsOf([&] {
           step();
           document();
         })) {
      if (statement.contains("FROM nodes WHERE +map_id = ? AND id IN ("))
        reads.rereadRows += int(statement.count('?')) - 1;
      else if (statement.startsWith("SELECT") && statement.contains("FROM nodes") && statement.contains("map_id = ?") &&
               !statement.contains(" id IN ") && !statement.contains("count(*)") && !statement.contains("LIMIT 1"))
        reads.loaded = true;
    }
    return reads;
  };
  const auto expectReads = [&](const char* step, const std::function<void()>& run, int rereadRows) {
    const Reads reads = readsOf(run);
    expectFresh(step);
    EXPECT_EQ(reads.rereadRows, rereadRows) << step;
    EXPECT_FALSE(reads.loaded) << step;
  };

  const auto rebalance = std::make_shared<RealignChildrenCommand>(store, measurer, "r", sheetNodes(), "r", true);
  expectReads("realign with a rebalance", [&] { history().push(rebalance); }, 0);
  EXPECT_FALSE(stored("b").positionManual);
  const QList<MapNode> balanced = sheetNodes();
  EXPECT_TRUE(std::any_of(balanced.begin(), balanced.end(),
                          [](const MapNode& n) { return n.positionSide == PositionSide::topOrLeft; }))
      << "some side changed";
  expectReads("undo of the realign", [&] { history().undo(); }, 0);
  EXPECT_TRUE(stored("b").positionManual);
  expectReads("redo of the realign", [&] { history().redo(); }, 0);

  // A delete with the realign of its parent's other children: only the removed rows are read.
  const MapNode c1 = stored("c1");
  expectReads("delete with the parent's realign",
              [&] { history().push(appendParentRealign(std::make_shared<DeleteNodeCommand>(store, c1), store, c1, measurer, "r", sheetNodes())); },
              1);
  history().undo();
  expectFresh("undo of the delete");
  history().redo();
  expectFresh("redo of the delete");

  // A rename of one of the realigned rows after the realign: that row is read back.
  const QList<MapNode> nodes = sheetNodes();
  expectReads("realign and a rename of a realigned row",
              [&] {
                history().push(std::make_shared<CommandBatch>(
                    "Both", QList<EditCommandPtr>{std::make_shared<RealignChildrenCommand>(store, measurer, "r", nodes, "r", true),
                                                  std::make_shared<RenameNodeCommand>(store, stored("c2"), "Renamed")}));
              },
              1);
  history().undo();
  expectFresh("undo of both");

  // An added child with the realign of its new siblings: the new row is read back.
  const InsertionContext context = prepareInsertion(store, measurer, "r", "a", sheetNodes());
  expectReads("add child with its realign",
              [&] { history().push(context.addChildCommand(store, node("a2", "a", 400, 0))); }, 1);
  history().undo();
  expectFresh("undo of the add");
}

// Once the UI thread sat idle after a load the map's list is copied ahead, with every node's place
// filed, and the first patch writes into that copy. Edits right after such a moment, after a write
// from elsewhere or a reload that came after the copy was made, before any idle moment, and on a
// map of as many nodes loaded before the one copied, folds among them: each document equals a
// fresh load, and those handed out before stay as they were.
TEST_F(DocumentReloadTest, EditsAfterTheMapSatIdleSinceItsLoadMatchTheStore) {
  const auto insertTree = [&](const QString& mapId, const QString& prefix) {
    QList<MapNode> nodes{node(prefix + "root", std::nullopt, 0, 0, mapId, mapId + "s")};
    for (int i = 0; i < 300; ++i)
      nodes.append(node(prefix + QString::number(i), i < 6 ? prefix + "root" : prefix + QString::number(i / 6 - 1),
                        100.0 * (i % 7), 40.0 * i, mapId, mapId + "s"));
    insertMap(mapId, mapId + "s", nodes);
  };
  insertTree("big", "n");
  insertTree("other", "o");
  const auto idle = [] {
    QElapsedTimer passed;
    passed.start();
    while (passed.elapsed() < 600) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  };
  const auto expectFreshBig = [&](const char* step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(document("big"), store.loadMapDocument("big"));
  };
  int added = 0;
  const auto addChild = [&](const QString& parentId) {
    const int k = ++added;
    history("big").push(std::make_shared<AddChildNodeCommand>(
        store, node(QStringLiteral("added%1").arg(k), parentId, 500.0, 30.0 * k, "big", "bigs")));
  };
  const auto deleteNode = [&](const QString& id) {
    for (const MapNode& each : document("big").nodes)
      if (each.id == id) history("big").push(std::make_shared<DeleteNodeCommand>(store, each));
  };

  document("big");
  document("other");
  idle();
  history("big").push(std::make_shared<RenameNodeCommand>(store, stored("n5"), QStringLiteral("Renamed")));
  expectFreshBig("a rename on a map loaded before the one copied");
  EXPECT_EQ(document("other"), store.loadMapDocument("other"));

  const MapDocument loaded = document("big");
  const MapDocument asLoaded = store.loadMapDocument("big");
  idle();
  addChild("n40");
  expectFreshBig("an added child after the idle moment");
  EXPECT_EQ(loaded, asLoaded) << "a document handed out before the patch changed";
  deleteNode("n7");
  expectFreshBig("a delete after it");

  idle();
  history("big").undo();
  expectFreshBig("an undo, which reads the map again");
  idle();
  RenameNodeCommand(store, stored("n100"), QStringLiteral("Written elsewhere")).execute();
  expectFreshBig("a write from elsewhere after the copy of the reload was made");
  deleteNode("n200");
  expectFreshBig("a delete right after it");

  idle();
  documents.invalidate("big");
  document("big");
  addChild("n3");
  expectFreshBig("an added child right after a reload, the copy of the earlier load made");
  idle();
  history("big").push(std::make_shared<ToggleCollapseCommand>(store, stored("n2")));
  expectFreshBig("a fold as the first patch after the idle moment");
  history("big").undo();
  expectFreshBig("the fold undone");
  documents.invalidate("big");
  document("big");
  idle();
  documents.invalidate("big");
  deleteNode("n150");
  expectFreshBig("a delete right after a reload while a copy may be under way");
}

// A write the history does not make (the analysis, another screen) still drops the document.
TEST_F(DocumentReloadTest, AWriteOutsideTheHistoryStillDropsTheDocument) {
  expectFresh("first load");
  RenameNodeCommand(store, stored("a"), QStringLiteral("Elsewhere")).execute();
  expectFresh("write from elsewhere");
}

// Someone else writes while a step's rows are being read back (a listener of the history, here):
// the documents cannot be patched from the step's rows alone and are read again whole.
TEST_F(DocumentReloadTest, AWriteBetweenTheStepAndItsReadBackDropsTheDocuments) {
  insertMap("m2", "s2", {node("r2", std::nullopt, 0, 0, "m2", "s2")});
  EXPECT_EQ(document("m2"), store.loadMapDocument("m2"));
  expectFresh("first load");
  bool once = true;
  history().addListener([&] {
    if (std::exchange(once, false)) db().inTransaction([&] { RenameNodeCommand(store, stored("r2"), "Meanwhile").execute(); });
  });
  history().push(std::make_shared<RenameNodeCommand>(store, stored("a"), QStringLiteral("Renamed")));
  expectFresh("rename");
  EXPECT_EQ(document("m2"), store.loadMapDocument("m2"));
}

} // namespace
} // namespace corvane::test
