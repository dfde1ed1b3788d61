/*
 * Puts edits and tree walks through chains in which each node has at most one child, the shape
 * that makes a walk recursing per level go deepest. One test pushes a rename, a delete and a paste
 * halfway down a 25,000-level chain and compares the stored rows after each undo. The other runs
 * layout, placement, reflow, realignment and branch removal over 100,000 levels on a thread with a
 * small stack.
 */
#include "commands_fixture.h"

#include "model/commands/delete_node_command.h"
#include "model/commands/paste_nodes_command.h"
#include "model/commands/realign_children_command.h"
#include "model/commands/resize_reflow.h"
#include "model/sheet_layout.h"
#include "model/subtree_ids.h"
#include "model/unpositioned_placement.h"

#include <QThread>
#include <QUuid>

namespace corvane::test {
namespace {

// A chain `depth` nodes deep below the root "c0" of map "deep": a legal map, far deeper than
// any call stack holds a walk per level.
QList<MapNode> chain(int depth, bool placed) {
  QList<MapNode> nodes;
  // The root comes on top of the depth, so depth 2 gives three nodes: c0 at x 0, c1 at 200 and c2
  // at 400.
  for (int i = 0; i <= depth; ++i) {
    nodes.append(CommandsFixture::node(QStringLiteral("c%1").arg(i), i == 0 ? std::nullopt : std::optional(QStringLiteral("c%1").arg(i - 1)),
                                       200.0 * i, 0, "deep", "ds"));
    // The root keeps its position even in an unplaced chain.
    if (!placed && i > 0) {
      nodes.last().positionX.reset();
      nodes.last().positionY.reset();
    }
  }
  return nodes;
}

class DeepChainTest : public CommandsFixture {
 protected:
  // What each edit and its undo must leave as it was: every node's place in the tree and map.
  QList<sql::SqlRow> tree() {
    // The fixed order lets two reads be compared as lists; that c10 sorts before c2 does not
    // matter.
    return rows("SELECT id, parent_id, node_text, position_x, position_y FROM nodes WHERE map_id = 'deep' ORDER BY id");
  }
  NodeMeasurer measurer;
};

TEST_F(DeepChainTest, EditsInsideA25000LevelChainAndTheirUndoLeaveTheStoreAsBefore) {
  constexpr int depth = 25'000;
  const QList<MapNode> unplaced = chain(depth, false);
  const QList<MapNode> placed = placeUnpositionedNodes(unplaced, "c0", measurer);
  ASSERT_EQ(placed.size(), depth);
  // Placement returned only the nodes that had no position, 25,000 of 25,001, so the root is put
  // back, in front, where insertMap() looks for it.
  insertMap("deep", "ds", [&] {
    QList<MapNode> nodes{unplaced.first()};
    nodes.append(placed);
    return nodes;
  }());
  EXPECT_EQ(layoutSheet(sheetNodes("deep"), "c0", &measurer).positions.size(), depth + 1);
  const QList<sql::SqlRow> before = tree();
  const QString mid = QStringLiteral("c%1").arg(depth / 2);

  MapNode renamed = stored(mid);
  renamed.text = QStringLiteral("A much longer title that makes the node wider and taller than it was");
  history("deep").push(std::make_shared<ReflowGroupCommand>(
      reflowForEditedNode(store, renamed, {sheetNodes("deep"), "c0", &measurer})));
  // Without this, an edit that changed nothing would pass the undo check below.
  EXPECT_NE(tree(), before);
  history("deep").undo();
  EXPECT_EQ(tree(), before);

  history("deep").push(std::make_shared<DeleteNodeCommand>(store, stored(mid)));
  // Deleting c12500 takes c12500 to c25000 along, 12,501 nodes, and leaves c0 to c12499, which are
  // 12,500.
  EXPECT_EQ(count("nodes", "map_id = 'deep'"), depth / 2);
  history("deep").undo();
  EXPECT_EQ(tree(), before);

  QHash<QString, QString> newIds;
  const QSet<QString> lower = subtreeIds(mid, sheetNodes("deep"), QStringLiteral("c0"));
  // All new ids are made before any copy, since a copy looks up the new id of its source's parent
  // whatever order the nodes come in.
  for (const QString& id : lower) newIds.insert(id, QUuid::createUuid().toString(QUuid::WithoutBraces));
  QList<MapNode> copies;
  for (const MapNode& source : sheetNodes("deep")) {
    if (!lower.contains(source.id)) continue;
    // The copy of c12500 hangs on the existing c1, that of c12501 on the copy of c12500. Only the
    // root has no parent, and it is not in this branch, so the dereference holds.
    const QString parent = source.id == mid ? QStringLiteral("c1") : newIds.value(*source.parentId);
    copies.append(source.copyWith({.id = newIds[source.id], .parentId = parent, .positionManual = false, .clearPosition = true}));
  }
  history("deep").push(std::make_shared<PasteNodesCommand>(
      store, PasteNodesCommand::Input{copies, sheetNodes("deep"), "c0", &measurer, {}, {}, {}}));
  // 25,001 nodes plus 12,501 copies make 37,502.
  EXPECT_EQ(count("nodes", "map_id = 'deep'"), depth + 1 + qint64(lower.size()));
  history("deep").undo();
  EXPECT_EQ(tree(), before);
}

// Runs `work` on a thread whose stack is 256 KiB, so that a walk recursing once per level of a
// deep chain overflows it at once.
void onSmallStack(const std::function<void()>& work) {
  // An exception escaping the thread's function would end the process, so it is kept here and
  // thrown again on the calling thread once wait() has returned.
  std::exception_ptr failure;
  std::unique_ptr<QThread> thread(QThread::create([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
  }));
  // The size takes effect only if set before start().
  thread->setStackSize(256 * 1024);
  thread->start();
  thread->wait();
  if (failure) std::rethrow_exception(failure);
}

TEST_F(DeepChainTest, A100000LevelChainNeedsNoDeepStackForAnyWalk) {
  constexpr int depth = 100'000;
  const QList<MapNode> unplaced = chain(depth, false);
  const QList<MapNode> placedChain = chain(depth, true);
  insertMap("deep", "ds", placedChain);
  const QString mid = QStringLiteral("c%1").arg(depth / 2);
  // The test's own thread is blocked in wait() during this, so the store and the measurer are not
  // used by both at once.
  onSmallStack([&] {
    EXPECT_EQ(layoutSheet(unplaced, "c0", &measurer).positions.size(), depth + 1);
    EXPECT_EQ(layoutSheet(placedChain, "c0", &measurer).positions.size(), depth + 1);
    EXPECT_EQ(placeUnpositionedNodes(unplaced, "c0", measurer).size(), depth);
    // chain() puts c50000 at index 50000, so this is the node that mid names.
    MapNode wider = placedChain[depth / 2];
    wider.text = QStringLiteral("A much longer title that makes the node wider");
    QList<MapNode> after = placedChain;
    after[depth / 2] = wider;
    // The reflow, like the realignment below, is built but not executed: the walks made while
    // building are what is tried here.
    buildResizeReflow(after, measurer, placedChain, measurer, store, {mid}, "c0");
    EXPECT_EQ(subtreeIds(mid, placedChain, QStringLiteral("c0")).size(), depth / 2 + 1);
    RealignChildrenCommand(store, measurer, "c0", placedChain, "c0", false, RealignMode::realign);
    // The returned rows are what brings the branch back: the count goes from 50,000 to 100,001
    // again.
    const RemovedBranchRows removed = store.removeNode(mid, true);
    EXPECT_EQ(count("nodes", "map_id = 'deep'"), depth / 2);
    store.restoreRemovedBranch(removed);
    EXPECT_EQ(count("nodes", "map_id = 'deep'"), depth + 1);
  });
}

} // namespace
} // namespace corvane::test
