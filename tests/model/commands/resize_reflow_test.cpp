/*
 * Changes the box of one node on a small fixed sheet and checks which nodes the resize reflow
 * moves, and by how much. movesWhenResized presets the new box in a measurer, hands the sheet
 * before and after the edit to buildResizeReflow, and turns the nodes it returns into offsets.
 * Whole hashes are compared, so a move nobody expected fails a test as surely as a missing one.
 */
#include "commands_fixture.h"

#include "model/commands/resize_reflow.h"

#include <QPointF>

namespace corvane::test {
namespace {

// A sheet with the root "r", on its right "a" (children "a1" and the hand-placed "a2" with its
// child "a2x") and "b" below "a", on its left "l". One node's box changes by a given delta.
class ResizeReflowTest : public CommandsFixture {
 protected:
  static QList<MapNode> sheet() {
    MapNode a2 = node("a2", "a", 400, 0);
    a2.positionManual = true;
    return {node("r", std::nullopt, 0, 0), node("a", "r", 200, -60), node("a1", "a", 400, -60), a2,
            node("a2x", "a2", 600, 0),      node("b", "r", 200, 60),  node("l", "r", -200, 0),  node("l2", "r", -200, 80)};
  }
  // The moves of the reflow when `id` changes its box by `delta`: node id -> (dx, dy).
  QHash<QString, QPointF> movesWhenResized(const QString& id, QSizeF delta, bool collapsed = false) {
    QList<MapNode> before = sheet();
    // Set before the copy is taken, so both lists agree on the fold and only the edited node
    // differs between them.
    for (MapNode& n : before)
      if (n.id == id) n.collapsed = collapsed;
    QList<MapNode> after = before;
    MapNode* edited = nullptr;
    for (MapNode& n : after)
      if (n.id == id) edited = &n;
    // One measurer serves both lists, and its preset size goes with the signature of the edited
    // text; were the text unchanged, the old node would get the new size too and no change would
    // be left to see.
    edited->text += QStringLiteral(" edited");
    const MapNode* original = nullptr;
    for (const MapNode& n : before)
      if (n.id == id) original = &n;
    const bool isRoot = id == "r";
    NodeMeasurer plain;
    // The delta is added to the original's size, so the width of the added word does not count:
    // {40, 0} means exactly 40 wider.
    const QSizeF size = plain.measure(*original, isRoot) + delta;
    NodeMeasurer measurer({}, {}, {{id, {plain.signature(*edited, isRoot), size}}});
    const ReflowGroupCommand reflow = buildResizeReflow(after, measurer, before, measurer, store, {id}, "r");
    QHash<QString, QPointF> moves;
    for (const MapNode& moved : reflow.movedNodes()) {
      const MapNode& old = *std::find_if(before.begin(), before.end(), [&](const MapNode& n) { return n.id == moved.id; });
      moves.insert(moved.id, {*moved.positionX - *old.positionX, *moved.positionY - *old.positionY});
    }
    return moves;
  }
};

TEST_F(ResizeReflowTest, MovesExactlyTheNeighboursTheChangeOfABoxPushes) {
  struct Case {
    const char* what;
    QString id;
    QSizeF delta;
    bool collapsed;
    QHash<QString, QPointF> moves;
  };
  // A child 40 wider shifts by 20 and its own children by 40; one 30 taller pushes its neighbours
  // by 15. "a2" is in no row because it is placed by hand, and "a2x" stays with it.
  const QList<Case> cases{
      {"a change below 0.01 px moves nothing", "a", {0.005, 0}, false, {}},
      {"a right child 40 wider: itself half, its children all of it, hand-placed ones stay", "a", {40, 0}, false,
       {{"a", {20, 0}}, {"a1", {40, 0}}}},
      {"the root 40 wider: right children right, left children left, nothing vertical", "r", {40, 0}, false,
       {{"a", {20, 0}}, {"a1", {20, 0}}, {"b", {20, 0}}, {"l", {-20, 0}}, {"l2", {-20, 0}}}},
      {"a leaf 30 taller pushes same-side siblings above and below by half", "b", {0, 30}, false,
       {{"a", {0, -15}}, {"a1", {0, -15}}}},
      {"a left leaf 30 taller leaves the right side alone", "l", {0, 30}, false, {{"l2", {0, 15}}}},
      {"an expanded node with children that shrinks moves no sibling", "a", {0, -20}, false, {}},
      {"a collapsed node that shrinks pulls its siblings in", "a", {0, -20}, true, {{"b", {0, -10}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(movesWhenResized(c.id, c.delta, c.collapsed), c.moves);
  }
}

TEST_F(ResizeReflowTest, EachSideIsMeasuredWithItsOwnMeasurer) {
  // The node itself is unchanged; only the after-measurer gives it the AI badge, which widens it.
  const QList<MapNode> nodes = sheet();
  NodeMeasurer before;
  NodeMeasurer after({}, {"a"});
  const QSizeF grown = after.measure(nodes[1], false) - before.measure(nodes[1], false);
  // The width must clear the 0.01 px below which nothing moves, and an equal height keeps vertical
  // moves out of the expected ones.
  ASSERT_GT(grown.width(), 1);
  ASSERT_EQ(grown.height(), 0);
  const ReflowGroupCommand reflow = buildResizeReflow(nodes, after, nodes, before, store, {"a"}, "r");
  QHash<QString, QPointF> moves;
  for (const MapNode& moved : reflow.movedNodes()) {
    const MapNode old = *std::find_if(nodes.begin(), nodes.end(), [&](const MapNode& n) { return n.id == moved.id; });
    moves.insert(moved.id, {*moved.positionX - *old.positionX, *moved.positionY - *old.positionY});
  }
  EXPECT_EQ(moves, (QHash<QString, QPointF>{{"a", {grown.width() / 2, 0}}, {"a1", {grown.width(), 0}}}));
}

} // namespace
} // namespace corvane::test
