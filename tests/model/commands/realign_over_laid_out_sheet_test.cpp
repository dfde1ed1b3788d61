#include "commands_fixture.h"

#include "model/commands/add_child_node_command.h"
#include "model/commands/delete_node_command.h"
#include "model/commands/insertion_context.h"
#include "model/commands/realign_children_command.h"
#include "model/sheet_tree.h"
#include "model/subtree_ids.h"
#include "model/unpositioned_placement.h"

#include <random>

namespace corvane::test {
namespace {

using Places = QHash<QString, std::pair<std::optional<double>, std::optional<double>>>;

// An unplaced tree on map "t" whose edits pass the realign the editor's laid-out sheet, checked
// against the same realign laying the whole sheet out.
class RealignOverALaidOutSheetTest : public CommandsFixture {
 protected:
  RealignOverALaidOutSheetTest() {
    QList<MapNode> nodes{makeNode("t0", "t", "st", std::nullopt)};
    for (int i = 1; i < 160; ++i) {
      MapNode child = makeNode(QStringLiteral("t%1").arg(i), "t", "st", QStringLiteral("t%1").arg((i - 1) / 4));
      // Titles of many lengths, so that rooms and column widths differ.
      child.text = QString(1 + (i * 7) % 23, QChar('w'));
      if (i <= 4 && i % 2 == 0) child.positionSide = PositionSide::topOrLeft;
      nodes.append(child);
    }
    insertMap("t", "st", nodes);
    measurer.keepSizesById();
  }

  QList<MapNode> sheet() { return document("t").nodesOnSheet("st"); }

  // The list laid out as the canvas lays it out, with the run it keeps.
  std::shared_ptr<const LaidOutSheet> laidOut(const QList<MapNode>& nodes) {
    std::optional<KeptLayoutRun> kept;
    layoutSheet(SheetTree(nodes, "t0"), measurer, kept);
    if (!kept) return nullptr;
    return std::make_shared<const LaidOutSheet>(LaidOutSheet{nodes, "t0", std::make_shared<const KeptLayoutRun>(*kept),
                                                             &measurer, measurer.baseTextStyle(),
                                                             measurer.badgeNodeIds()});
  }

  Places storedPlaces() {
    Places places;
    for (const MapNode& node : store.loadMapDocument("t").nodes)
      places.insert(node.id, {node.positionX, node.positionY});
    return places;
  }

  // Pushes an added child of `parentId` as the add action builds it; returns the list its realign lays out.
  QList<MapNode> addChild(const QList<MapNode>& nodes, const QString& parentId, const QString& id,
                          std::shared_ptr<const LaidOutSheet> laid) {
    const InsertionContext context = prepareInsertion(store, measurer, "t0", parentId, nodes, std::move(laid));
    MapNode child = makeNode(id, "t", "st", parentId);
    child.text = id;
    QList<MapNode> withChild = context.nodes;
    withChild.append(child);
    // Placed as the add action places it, from the run where it serves, and as the whole sheet places it.
    const std::optional<LaidOutEdit> from = context.appendedEdit(1);
    const std::optional<EarlierLayout> earlier =
        from ? from->earlierFor(withChild.size(), "t0", measurer) : std::nullopt;
    const QList<MapNode> placed = placeUnpositionedNodes(withChild, "t0", measurer, earlier ? &*earlier : nullptr);
    EXPECT_EQ(placed, placeUnpositionedNodes(withChild, "t0", measurer));
    for (const MapNode& one : placed)
      if (one.id == id) child = one;
    withChild.last() = child;
    history("t").push(context.addChildCommand(store, child));
    return withChild;
  }

  // Pushes the delete of `node`'s branch as the delete action builds it; returns the list its realign lays out.
  QList<MapNode> deleteBranch(const QList<MapNode>& nodes, const MapNode& node,
                              std::shared_ptr<const LaidOutSheet> laid) {
    history("t").push(appendParentRealign(std::make_shared<DeleteNodeCommand>(store, node), store, node, measurer, "t0",
                                          nodes, std::move(laid)));
    const QSet<QString> branch = subtreeIds(node.id, nodes, "t0");
    QList<MapNode> outside;
    for (const MapNode& other : nodes)
      if (!branch.contains(other.id)) outside.append(other);
    return outside;
  }

  // The places the realign of `parentId` over `nodes` writes when it lays the whole sheet out.
  Places placesOfTheFullRealign(const QString& parentId, const QList<MapNode>& nodes) {
    RealignChildrenCommand full(store, measurer, parentId, nodes, "t0", false, RealignMode::keepWholeBranchIfAny);
    full.execute();
    return storedPlaces();
  }

  NodeMeasurer measurer;
};

TEST_F(RealignOverALaidOutSheetTest, RandomAddsAndDeletesStoreThePlacesOfTheWholeSheetLaidOut) {
  std::mt19937 random(1802);
  std::shared_ptr<const LaidOutSheet> stale;
  for (int step = 0; step < 40; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const QList<MapNode> nodes = sheet();
    // After a write from elsewhere the sheet is read again while the run kept is of the list before.
    std::shared_ptr<const LaidOutSheet> laid = stale ? std::exchange(stale, nullptr) : laidOut(nodes);
    const MapNode& picked = nodes[qsizetype(1 + random() % unsigned(nodes.size() - 1))];
    QString parentId;
    QList<MapNode> realigned;
    if (step % 3 != 2) {
      parentId = picked.id;
      realigned = addChild(nodes, parentId, QStringLiteral("added%1").arg(step), laid);
    } else {
      parentId = *picked.parentId;
      realigned = deleteBranch(nodes, picked, laid);
    }
    ASSERT_EQ(writeFailures.count(), 0);
    const Places written = storedPlaces();
    EXPECT_EQ(written, placesOfTheFullRealign(parentId, realigned));
    if (::testing::Test::HasFailure()) return;
    if (step % 5 == 4) {
      // A title widened and a node's point cleared behind the editor's back, through the store
      // and bypassing every command; the next edit is handed the sheet read again.
      stale = laidOut(sheet());
      const QString widened = sheet()[3].id;
      const QString cleared = sheet()[7].id;
      db().execute("UPDATE nodes SET node_text = ? WHERE id = ?", {QString(40, QChar('W')), widened});
      db().execute("UPDATE nodes SET position_x = NULL, position_y = NULL WHERE id = ?", {cleared});
      documents.invalidate("t");
    }
  }
}

TEST_F(RealignOverALaidOutSheetTest, OnlyTheVeryListLaidOutIsTakenNotAnEqualOne) {
  const QList<MapNode> nodes = sheet();
  const std::shared_ptr<const LaidOutSheet> laid = laidOut(nodes);
  ASSERT_TRUE(laid);
  EXPECT_EQ(prepareInsertion(store, measurer, "t0", "t5", nodes, laid).laidOut, laid);
  // An equal list read again, or one edited since, may differ from what the run laid out.
  const QList<MapNode> readAgain = store.loadMapDocument("t").nodesOnSheet("st");
  ASSERT_EQ(readAgain, nodes);
  EXPECT_EQ(prepareInsertion(store, measurer, "t0", "t5", readAgain, laid).laidOut, nullptr);
  QList<MapNode> edited = nodes;
  edited[4].text = QStringLiteral("changed");
  EXPECT_EQ(prepareInsertion(store, measurer, "t0", "t5", edited, laid).laidOut, nullptr);
  // Another measurer's sizes are not the run's.
  NodeMeasurer other;
  EXPECT_FALSE(laid->measuresAlike(other));
  EXPECT_TRUE(laid->measuresAlike(measurer));
  measurer.setBadgeNodeIds({QStringLiteral("t5")});
  EXPECT_FALSE(laid->measuresAlike(measurer));
}

} // namespace
} // namespace corvane::test
