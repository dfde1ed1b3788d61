#include "commands_fixture.h"

#include "fixed_size_measurer.h"
#include "model/commands/add_child_node_command.h"
#include "model/commands/auto_align_layout_command.h"
#include "model/commands/insertion_context.h"
#include "model/commands/move_nodes_command.h"
#include "model/commands/realign_children_command.h"
#include "model/commands/reparent_nodes_command.h"
#include "model/reserved_attributes.h"
#include "model/side_balance.h"

#include <random>

namespace corvane::test {
namespace {

class LayoutCommandsTest : public CommandsFixture {
 protected:
  NodePosition positionOf(const QString& id) {
    const MapNode node = stored(id);
    return {node.positionX, node.positionY};
  }
  bool manual(const QString& id) { return stored(id).positionManual; }
  NodeMeasurer measurer;
};

TEST_F(LayoutCommandsTest, AMoveStoresEveryDroppedPositionButMakesOnlyTheGrabbedNodeHandPlaced) {
  db().execute("UPDATE nodes SET position_x = NULL, position_y = NULL WHERE id = 'a1'");
  QList<NodeMove> moves;
  for (const QString& id : {QStringLiteral("a"), QStringLiteral("a1"), QStringLiteral("b")}) {
    const MapNode node = stored(id);
    moves.append({node, 10, 20, node.positionX, node.positionY});
  }
  history().push(std::make_shared<MoveNodesCommand>(store, moves, "a1"));
  for (const char* id : {"a", "a1", "b"}) EXPECT_EQ(positionOf(id).x, 10) << id;
  EXPECT_TRUE(manual("a1"));
  EXPECT_FALSE(manual("a"));
  history().undo();
  EXPECT_EQ(positionOf("a").x, 200);
  EXPECT_FALSE(positionOf("a1").x.has_value());
  EXPECT_FALSE(manual("a1"));
}

TEST_F(LayoutCommandsTest, AReparentWritesTheNewParentOnTheMovedNodeOnlyAndUndoRestoresEverything) {
  db().execute("UPDATE nodes SET position_manual = 1 WHERE id = 'a1'");
  const QList<MapNode> moved{stored("a"), stored("a1")};
  history().push(std::make_shared<ReparentNodesCommand>(store, "b", "r", sheetNodes(), moved, &measurer));
  EXPECT_EQ(stored("a").parentId, "b");
  EXPECT_EQ(stored("a1").parentId, "a");
  EXPECT_FALSE(manual("a1"));
  EXPECT_GT(*positionOf("a").x, 200);
  history().undo();
  EXPECT_EQ(stored("a").parentId, "r");
  EXPECT_EQ(positionOf("a").x, 200);
  EXPECT_EQ(positionOf("a1").x, 400);
  EXPECT_TRUE(manual("a1"));
}

TEST_F(LayoutCommandsTest, AReparentIntoTheMovedSubtreeIsRefusedBeforeAnythingIsWritten) {
  const QList<MapNode> moved{stored("a"), stored("a1")};
  for (const char* target : {"a", "a1"}) {
    EXPECT_THROW(ReparentNodesCommand(store, target, "r", sheetNodes(), moved, &measurer), InvalidArgumentError)
        << target;
  }
  EXPECT_EQ(stored("a").parentId, "r");
}

TEST_F(LayoutCommandsTest, AutoAlignForgetsHandPlacementsAndUndoRestoresPositionsSidesAndFlags) {
  db().execute("UPDATE nodes SET position_manual = 1, position_x = 900, position_y = 900 WHERE id = 'b'");
  db().execute("UPDATE nodes SET position_side = 'topOrLeft' WHERE id = 'a'");
  history().push(std::make_shared<AutoAlignLayoutCommand>(store, measurer, sheetNodes(), "r"));
  for (const char* id : {"a", "a1", "b"}) EXPECT_FALSE(manual(id)) << id;
  EXPECT_NE(positionOf("b").x, 900);
  history().undo();
  EXPECT_TRUE(manual("b"));
  EXPECT_EQ(positionOf("b").x, 900);
  EXPECT_EQ(stored("a").positionSide, PositionSide::topOrLeft);
}

// Root "r" with "a" (whose child "a1" is hand-placed) and "b": what each mode lays out anew.
TEST_F(LayoutCommandsTest, RealignHonoursTheModeForHandPlacedDescendants) {
  db().execute("UPDATE nodes SET position_manual = 1, position_x = 900, position_y = 900 WHERE id = 'a1'");
  struct Case {
    RealignMode mode;
    QStringList targets;
  };
  for (const Case& c : {Case{RealignMode::realign, {"a", "a1", "b"}}, Case{RealignMode::keepBranches, {"a", "b"}},
                        Case{RealignMode::keepWholeBranchIfAny, {}}}) {
    auto realign = std::make_shared<RealignChildrenCommand>(store, measurer, "r", sheetNodes(), "r", false, c.mode);
    QStringList targets = realign->targetIds();
    targets.sort();
    EXPECT_EQ(targets, c.targets);
    history().push(realign);
    EXPECT_EQ(manual("a1"), c.mode != RealignMode::realign);
    EXPECT_EQ(positionOf("a1").x == 900, c.mode != RealignMode::realign);
    history().undo();
    EXPECT_TRUE(manual("a1"));
    EXPECT_EQ(positionOf("a1").x, 900);
  }
}

TEST_F(LayoutCommandsTest, ARealignBelowTheNodeADamagedRootNamesAsParentLeavesTheRootAlone) {
  QList<MapNode> nodes = sheetNodes();
  for (MapNode& node : nodes)
    if (node.id == "r") node.parentId = QStringLiteral("a");
  const RealignChildrenCommand realign(store, measurer, "a", nodes, "r");
  EXPECT_EQ(realign.targetIds(), QStringList({"a1"}));
}

// The targets a realign picks from the sheet's own tree against those of the children index by
// parent id, which several realigns over one list share: random sheets, some damaged (ids given
// twice, parent ids in cycles, naming themselves or nodes not on the sheet, the root's id absent
// or the root given a parent), realigned below every node, an absent id and the root, in each mode.
TEST_F(LayoutCommandsTest, TheTargetsFromTheSheetsTreeAreThoseOfTheChildrenIndex) {
  std::mt19937 random(1804);
  const auto below = [&](int bound) { return int(std::uniform_int_distribution<int>(0, bound - 1)(random)); };
  for (int sheet = 0; sheet < 300; ++sheet) {
    const int count = 1 + below(30);
    const bool damaged = sheet % 3 == 0;
    QList<MapNode> nodes;
    for (int i = 0; i < count; ++i) {
      const QString id = QStringLiteral("n%1").arg(damaged && below(6) == 0 ? below(count) : i);
      std::optional<QString> parent;
      if (i > 0) parent = QStringLiteral("n%1").arg(damaged ? below(count + 3) : below(i));
      if (damaged && below(8) == 0) parent.reset();
      MapNode node = CommandsFixture::node(id, parent, 0, 0);
      node.positionManual = below(7) == 0;
      nodes.append(node);
    }
    const QString rootId = damaged && below(4) == 0 ? QStringLiteral("gone") : QStringLiteral("n0");
    if (damaged && below(3) == 0) nodes[0].parentId = QStringLiteral("n%1").arg(below(count));
    QStringList realigned{QStringLiteral("gone"), rootId};
    for (const MapNode& node : nodes) realigned << node.id;
    const RealignChildIndex children = realignChildIndex(nodes, rootId);
    for (const RealignMode mode : {RealignMode::realign, RealignMode::keepWholeBranchIfAny, RealignMode::keepBranches})
      for (const QString& id : realigned) {
        const RealignChildrenCommand fromTree(store, measurer, id, nodes, rootId, false, mode);
        const RealignChildrenCommand fromIndex(store, measurer, id, nodes, children, rootId, false, mode);
        ASSERT_EQ(fromTree.targetIds(), fromIndex.targetIds()) << "sheet " << sheet << " below " << id.toStdString();
      }
  }
}

TEST_F(LayoutCommandsTest, UndoOfARealignRestoresAbsentPositionsAsAbsent) {
  db().execute("UPDATE nodes SET position_x = NULL, position_y = NULL WHERE id = 'b'");
  history().push(std::make_shared<RealignChildrenCommand>(store, measurer, "r", sheetNodes(), "r"));
  EXPECT_TRUE(positionOf("b").x.has_value());
  history().undo();
  EXPECT_FALSE(positionOf("b").x.has_value());
}

// Three right children of room 44 + 18 = 62 and none on the left: one switches (imbalance 186,
// then 62, which no single child is lighter than), and a hand-placed child never switches.
TEST(SideBalanceTest, SwitchesTheLightestBranchesUntilNoneIsLighterThanTheImbalance) {
  QList<MapNode> nodes{CommandsFixture::node("r", std::nullopt, 0, 0)};
  for (const char* id : {"c1", "c2", "c3"}) nodes.append(CommandsFixture::node(id, "r", 200, 0));
  NodeMeasurer measurer = fixedSizeMeasurer(nodes, "r", {});
  const QList<MapNode> balanced = balanceRootSides(nodes, "r", measurer);
  QList<PositionSide> sides;
  for (const MapNode& node : balanced.mid(1)) sides << node.positionSide;
  EXPECT_EQ(sides, QList({PositionSide::topOrLeft, PositionSide::bottomOrRight, PositionSide::bottomOrRight}));

  for (MapNode& node : nodes) node.positionManual = true;
  EXPECT_EQ(balanceRootSides(nodes, "r", measurer), nodes);
  EXPECT_EQ(balanceRootSides(nodes.mid(0, 2), "r", measurer), nodes.mid(0, 2));
}

// The editor's add child: the child and the realign of its parent's children are one entry. When
// the realign's write fails, the child's insert is rolled back too, no entry is kept, the user is
// told once and the document is reloaded from the store.
TEST_F(LayoutCommandsTest, AFailedWriteInsideABatchReturnsTheMapToItsStateBeforeTheCommand) {
  db().execute("UPDATE nodes SET collapsed = 1 WHERE id = 'b'");
  const InsertionContext context = prepareInsertion(store, measurer, "r", "b", sheetNodes());
  ASSERT_NE(context.expandCommand, nullptr);
  MapNode child = node("c", "b", 0, 0);
  child.positionX.reset();
  child.positionY.reset();
  auto batch = context.addChildCommand(store, child);
  EXPECT_EQ(batch->label(), "Add child node");
  EXPECT_EQ(batch->parts(), 3);

  const MapDocument before = document();
  db().execute("CREATE TEMP TRIGGER refuse_positions BEFORE UPDATE OF position_x ON nodes "
               "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  history().push(batch);
  EXPECT_FALSE(history().canUndo());
  EXPECT_EQ(count("nodes", "id = 'c'"), 0);
  EXPECT_TRUE(stored("b").collapsed);
  EXPECT_EQ(writeFailures.count(), 1);
  EXPECT_EQ(writeFailures.first().at(1).toString(), UndoHistories::writeFailedMessage());
  EXPECT_EQ(document(), before);

  db().execute("DROP TRIGGER refuse_positions");
  history().push(batch);
  EXPECT_EQ(history().nextUndoLabel(), "Add child node");
  EXPECT_FALSE(stored("b").collapsed);
  EXPECT_TRUE(stored("c").hasPosition());
}

// The drag of "a1" onto the collapsed "b", as the canvas builds it: expand "b", reparent, realign
// the children of "b", then realign the old parent "a"; one entry, undone whole.
TEST_F(LayoutCommandsTest, ADragOntoACollapsedNodeIsOneEntryThatExpandsReparentsAndRealignsBothParents) {
  db().execute("UPDATE nodes SET collapsed = 1 WHERE id = 'b'");
  const QList<MapNode> nodes = sheetNodes();
  const MapNode a1 = stored("a1");
  const InsertionContext context = prepareInsertion(store, measurer, "r", "b", nodes);
  auto reparent = std::make_shared<ReparentNodesCommand>(store, "b", "r", context.nodes, QList<MapNode>{a1}, &measurer);
  EditCommandPtr command = withOldParentRealign(store, measurer, a1, "b",
                                                context.withLayout(reparent, context.nodesWithMovedUnderTarget("a1")),
                                                "r", nodes);
  EXPECT_EQ(command->label(), "Reparent node");
  EXPECT_EQ(command->parts(), 2);
  history().push(command);
  EXPECT_EQ(stored("a1").parentId, "b");
  EXPECT_FALSE(stored("b").collapsed);
  EXPECT_EQ(history().undoList().size(), 1);
  history().undo();
  EXPECT_EQ(stored("a1").parentId, "a");
  EXPECT_TRUE(stored("b").collapsed);
  EXPECT_EQ(positionOf("a1").x, 400);
}

TEST_F(LayoutCommandsTest, TheOldParentIsRealignedOnlyWhenItIsNotOnTheTargetsLineOfAncestors) {
  const QList<MapNode> nodes = sheetNodes();
  const MapNode a1 = stored("a1");
  auto command = std::make_shared<MoveNodesCommand>(store, QList<NodeMove>{}, "a1");
  // From "a" to "b": neither is an ancestor of the other, so "a" is realigned afterwards.
  EXPECT_NE(withOldParentRealign(store, measurer, a1, "b", command, "r", nodes), command);
  // To the root, an ancestor of the old parent: the target's realign covers it.
  EXPECT_EQ(withOldParentRealign(store, measurer, a1, "r", command, "r", nodes), command);
  EXPECT_EQ(withOldParentRealign(store, measurer, a1, "a", command, "r", nodes), command);
}

} // namespace
} // namespace corvane::test
