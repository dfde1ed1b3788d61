#include "app/log/log.h"
#include "fixed_size_measurer.h"
#include "sheet_node.h"
#include "model/layout_run.h"
#include "model/sheet_layout.h"
#include "model/unpositioned_placement.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace corvane {
namespace {

using test::fixedSizeMeasurer;

MapNode node(const QString& id, std::optional<QString> parent = std::nullopt) {
  return test::sheetNode(id, std::move(parent));
}

MapNode placed(MapNode n, double x, double y) {
  n.positionX = x;
  n.positionY = y;
  return n;
}

// Positions relative to the root's laid-out centre.
struct Relative {
  SheetLayout layout;
  QPointF root;
  bool has(const QString& id) const { return layout.positions.contains(id); }
  QPointF at(const QString& id) const { return layout.positions.value(id) - root; }
};

Relative layOut(const QList<MapNode>& nodes, const QHash<QString, QSizeF>& sizes = {}) {
  NodeMeasurer measurer = fixedSizeMeasurer(nodes, "root", sizes);
  SheetLayout layout = layoutSheet(nodes, "root", &measurer);
  return {layout, layout.positions.value("root")};
}

TEST(SheetLayout, EmptySheetAndLoneRoot) {
  NodeMeasurer measurer;
  const SheetLayout empty = layoutSheet({}, "root", &measurer);
  EXPECT_TRUE(empty.positions.isEmpty());
  EXPECT_EQ(empty.extent, QSizeF(800, 600));
  const Relative lone = layOut({node("root")});
  EXPECT_EQ(lone.root, QPointF(140, 140));
  EXPECT_EQ(lone.layout.extent, QSizeF(280, 280));
}

TEST(SheetLayout, SingleChildSitsLevelSixtyPixelsBeyondTheRootsEdge) {
  const Relative r = layOut({node("root"), node("a", "root")}, {{"root", {100, 40}}, {"a", {80, 30}}});
  EXPECT_EQ(r.at("a"), QPointF(50 + 60 + 40, 0));
  const Relative left = layOut({node("root"), [] {
                                  MapNode n = node("a", "root");
                                  n.positionSide = PositionSide::topOrLeft;
                                  return n;
                                }()},
                               {{"root", {100, 40}}, {"a", {80, 30}}});
  EXPECT_EQ(left.at("a"), QPointF(-150, 0));
}

TEST(SheetLayout, ChildrenAreCentredOnTheirParent) {
  const Relative r = layOut({node("root"), node("a", "root"), node("b", "root"), node("c", "root")},
                            {{"a", {80, 44}}, {"b", {80, 100}}, {"c", {80, 44}}});
  EXPECT_EQ(r.at("a").y(), -90);
  EXPECT_EQ(r.at("b").y(), 0);
  EXPECT_EQ(r.at("c").y(), 90);
  EXPECT_EQ(r.at("a").x(), r.at("c").x());
}

TEST(SheetLayout, StoredChildrenKeepTheirPlaces) {
  // "a" stands in the column (its near edge on the column line), so "b" starts below it.
  const Relative column = layOut({node("root"), placed(node("a", "root"), 150, 200), node("b", "root")},
                                 {{"root", {100, 40}}, {"a", {80, 44}}, {"b", {80, 44}}});
  EXPECT_EQ(column.at("a"), QPointF(150, 200));
  EXPECT_EQ(column.at("b"), QPointF(150, 222 + 18 + 22));
  // "a" stands 20 px off the column: only an obstacle that pushes "b" down.
  const Relative obstacle = layOut({node("root"), placed(node("a", "root"), 170, 0), node("b", "root")},
                                   {{"root", {100, 40}}, {"a", {80, 44}}, {"b", {80, 44}}});
  EXPECT_EQ(obstacle.at("b"), QPointF(150, 22 + 18 + 22));
}

TEST(SheetLayout, OnlyNodesPlacedBesideTheirParentsMakePlacesDependOnSizes) {
  const QList<MapNode> stored{node("root"), placed(node("a", "root"), 200, -40), placed(node("b", "root"), 200, 60),
                              placed(node("a1", "a"), 420, -40)};
  const Relative small = layOut(stored, {{"a", {80, 30}}, {"a1", {60, 30}}});
  const Relative large = layOut(stored, {{"a", {300, 120}}, {"a1", {260, 90}}, {"root", {400, 200}}});
  EXPECT_EQ(small.layout.placedBeside, 0);
  EXPECT_EQ(small.layout.positions, large.layout.positions);
  EXPECT_EQ(small.layout.extent, large.layout.extent);

  MapNode floating = node("f");
  floating.nodeType = NodeType::floating;
  const struct {
    const char* name;
    QList<MapNode> nodes;
    qsizetype beside;
  } cases[]{
      {"a free child", stored + QList<MapNode>{node("c", "root")}, 1},
      {"a free grandchild", stored + QList<MapNode>{node("a2", "a")}, 1},
      {"a floating node without a place and its child", stored + QList<MapNode>{floating, node("f1", "f")}, 2},
      {"a free child below a collapsed node", [&] {
         QList<MapNode> nodes = stored;
         nodes[1].collapsed = true;
         return nodes + QList<MapNode>{node("a2", "a")};
       }(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(layOut(c.nodes).layout.placedBeside, c.beside) << c.name;
}

// A tree of `count` nodes "n1", "n2"... below "root", six children a node, the root's children on
// alternating sides and `folded` collapsed.
QList<MapNode> sixChildTree(int count, const QString& folded) {
  QList<MapNode> nodes{node("root")};
  for (int i = 1; i < count; ++i) {
    MapNode child = node(QStringLiteral("n%1").arg(i), i <= 6 ? QStringLiteral("root") : QStringLiteral("n%1").arg((i - 1) / 6));
    child.collapsed = child.id == folded;
    if (i <= 6 && i % 2 == 0) child.positionSide = PositionSide::topOrLeft;
    nodes.append(child);
  }
  return nodes;
}

// Every node without a point placed as the position back-fill places it.
void placeUnplaced(QList<MapNode>& nodes) {
  NodeMeasurer placing;
  for (const MapNode& placedNode : placeUnpositionedNodes(nodes, "root", placing))
    for (MapNode& n : nodes)
      if (n.id == placedNode.id) n = placedNode;
}

// The nodes with an unplaced floating node far off, which makes the layout run in full.
QList<MapNode> withUnplacedFloatingNode(const QList<MapNode>& nodes) {
  MapNode unplaced = node("u");
  unplaced.nodeType = NodeType::floating;
  return nodes + QList<MapNode>{unplaced};
}

// The full run placed every node of `shortcut` where it did, shifted alike, and the floating node.
void expectTheFullRunsPlaces(const SheetLayout& shortcut, const SheetLayout& full) {
  EXPECT_EQ(full.placedBeside, shortcut.placedBeside + 1);
  ASSERT_EQ(full.positions.size(), shortcut.positions.size() + 1);
  const QPointF shift = full.positions.value("root") - shortcut.positions.value("root");
  for (auto at = shortcut.positions.cbegin(); at != shortcut.positions.cend(); ++at)
    EXPECT_EQ(full.positions.value(at.key()), at.value() + shift) << at.key().toStdString();
}

TEST(SheetLayout, ASheetOfStoredPointsIsPlacedWithoutMeasuringWhereTheFullRunPlacesIt) {
  // A tree with a folded branch and a folded floating node, every node at a stored point.
  QList<MapNode> nodes = sixChildTree(200, "n3");
  MapNode folded = placed(node("f"), -2600, -900);
  folded.nodeType = NodeType::floating;
  folded.collapsed = true;
  nodes += QList<MapNode>{folded, node("f1", "f")};
  placeUnplaced(nodes);

  NodeMeasurer counting;
  const SheetLayout stored = layoutSheet(nodes, "root", &counting);
  EXPECT_EQ(stored.placedBeside, 0);
  EXPECT_EQ(counting.freshMeasureCount(), 0);
  const SheetLayout full = layoutSheet(withUnplacedFloatingNode(nodes), "root", &counting);
  EXPECT_GT(counting.freshMeasureCount(), 0);
  expectTheFullRunsPlaces(stored, full);
  EXPECT_FALSE(stored.positions.contains("f1"));
  EXPECT_FALSE(stored.positions.contains("n19"));  // below the folded n3
}

// A placed tree in which a few branches' children lost their points: under a branch on the
// right, a mix of stored and free siblings lower down, a branch on the left and a branch below a
// folded node.
TEST(SheetLayout, FreeBranchesOfAStoredSheetAreLaidOutAloneWhereTheFullRunPlacesThem) {
  QList<MapNode> nodes = sixChildTree(260, "n4");
  placeUnplaced(nodes);
  const QString parentOf[] = {"n1", "n2", "n4"};
  const QSet<QString> cleared{"n116", "n118"};
  MapNodeChanges clear;
  clear.clearPosition = true;
  for (MapNode& n : nodes)
    if (std::find(std::begin(parentOf), std::end(parentOf), n.parentId.value_or("")) != std::end(parentOf) ||
        cleared.contains(n.id))
      n = n.copyWith(clear);

  NodeMeasurer counting;
  const SheetLayout alone = layoutSheet(nodes, "root", &counting);
  EXPECT_LT(counting.freshMeasureCount(), nodes.size() / 2);
  EXPECT_EQ(alone.placedBeside, 6 + 6 + 2);
  NodeMeasurer fresh;
  expectTheFullRunsPlaces(alone, layoutSheet(withUnplacedFloatingNode(nodes), "root", &fresh));
  EXPECT_FALSE(alone.positions.contains("n25")); // below the folded n4
  EXPECT_TRUE(alone.positions.contains("n7"));
}

TEST(SheetLayout, FloatingNodesStandApart) {
  MapNode first = node("f1");
  first.nodeType = NodeType::floating;
  MapNode second = node("f2");
  second.nodeType = NodeType::floating;
  MapNode anchored = placed(node("f3"), -500, 0);
  anchored.nodeType = NodeType::floating;
  const QList<MapNode> nodes{node("root"), first, second, anchored, placed(node("k", "f3"), -900, 50), node("u", "f3")};
  const Relative r = layOut(nodes, {{"f3", {80, 44}}, {"k", {60, 44}}, {"u", {60, 44}}});
  EXPECT_EQ(r.at("f1"), QPointF(440, 0));
  EXPECT_EQ(r.at("f2"), QPointF(440, 186));
  EXPECT_EQ(r.at("f3"), QPointF(-500, 0));
  // Children of a floating node go to its right, their stored places ignored.
  EXPECT_EQ(r.at("k").x(), -500 + 40 + 60 + 30);
  EXPECT_EQ(r.at("u").x(), r.at("k").x());

  NodeMeasurer measurer = fixedSizeMeasurer(nodes, "root", {});
  QStringList placedIds;
  for (const MapNode& n : placeUnpositionedNodes(nodes, "root", measurer)) placedIds << n.id;
  EXPECT_EQ(placedIds, QStringList({"f1", "f2"}));
}

TEST(SheetLayout, AnalysedParentsPutManyLeavesInAGrid) {
  const auto sheet = [](int leaves, bool expandOne) {
    MapNode parent = node("p", "root");
    parent.attributes = {{"cvx.analysisKey", "src"}};
    QList<MapNode> nodes{node("root"), parent};
    for (int i = 0; i < leaves; ++i) nodes.append(node(QString("l%1").arg(i), "p"));
    if (expandOne) nodes.append(node("grandchild", "l0"));
    return nodes;
  };
  const auto distinct = [](const Relative& r, int leaves, bool xs) {
    QSet<double> values;
    for (int i = 0; i < leaves; ++i) values.insert(xs ? r.at(QString("l%1").arg(i)).x() : r.at(QString("l%1").arg(i)).y());
    return values.size();
  };
  const Relative grid = layOut(sheet(9, false));
  EXPECT_EQ(distinct(grid, 9, true), 3);
  EXPECT_EQ(distinct(grid, 9, false), 3);
  // The parent of a grid sits at the top of its slot: the grid starts at its top edge.
  EXPECT_EQ(grid.at("l0").y(), grid.at("p").y());
  const Relative few = layOut(sheet(3, false));
  EXPECT_EQ(distinct(few, 3, true), 1);
  const Relative expanded = layOut(sheet(9, true));
  EXPECT_EQ(distinct(expanded, 9, true), 1);
}

TEST(SheetLayout, CollapsedNodesKeepTheRoomOfTheirSubtree) {
  MapNode folded = node("a", "root");
  folded.collapsed = true;
  const Relative r = layOut({node("root"), folded, node("a1", "a"), node("a2", "a"), node("a3", "a"), node("b", "root")});
  EXPECT_FALSE(r.has("a1") || r.has("a2") || r.has("a3"));
  // Slots of 168 (three 44 px leaves) and 44 with a gap of 18, centred on the root.
  EXPECT_EQ(r.at("a").y(), -115 + 84);
  EXPECT_EQ(r.at("b").y(), -115 + 168 + 18 + 22);
}

TEST(SheetLayout, UnreachableNodesGetNoPosition) {
  const Relative r = layOut({node("root"), node("orphan", "missing"), node("child", "orphan")});
  EXPECT_FALSE(r.has("orphan") || r.has("child"));
  EXPECT_TRUE(r.has("root"));
}

TEST(SheetLayout, ParentCyclesAreCutLoggedAndWhatIsReachableLaidOut) {
  QTemporaryDir dir;
  const QString logPath = dir.filePath("layout.log");
  ASSERT_TRUE(Log::openSink(logPath));
  // The root names its own grandchild as parent, and two nodes name each other.
  const QList<MapNode> nodes{node("root", "c"), node("b", "root"), node("c", "b"), node("x", "y"), node("y", "x")};
  const Relative r = layOut(nodes);
  EXPECT_TRUE(r.has("b") && r.has("c"));
  EXPECT_FALSE(r.has("x") || r.has("y"));
  EXPECT_GT(r.at("c").x(), r.at("b").x());

  NodeMeasurer measurer = fixedSizeMeasurer(nodes, "root", {});
  EXPECT_EQ(placeUnpositionedNodes(nodes, "root", measurer).size(), 2);
  EXPECT_EQ(layoutMovedSubtree(nodes, {"x", "y", "c"}, "root", measurer).size(), 3);

  Log::flush();
  QFile file(logPath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString log = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(log.contains("[layout] parent ids form a cycle")) << log.toStdString();
  EXPECT_TRUE(log.contains("nodes=5")) << log.toStdString();
}

TEST(PlaceUnpositionedNodes, PlacesOnlyTheUnplacedRelativeToTheRoot) {
  MapNode manual = node("a", "root");
  manual.positionManual = true;
  manual.positionSide = PositionSide::topOrLeft;
  MapNode left = placed(node("b", "root"), -150, 100);
  left.positionSide = PositionSide::topOrLeft;
  const QList<MapNode> nodes{placed(node("root"), 7, 7), manual, left};
  NodeMeasurer measurer = fixedSizeMeasurer(nodes, "root", {{"root", {100, 40}}, {"a", {80, 30}}, {"b", {80, 30}}});
  const QList<MapNode> result = placeUnpositionedNodes(nodes, "root", measurer);
  ASSERT_EQ(result.size(), 1);
  EXPECT_EQ(result[0].id, "a");
  EXPECT_EQ(result[0].positionX, -150);
  EXPECT_EQ(result[0].positionY, 100 + 15 + 18 + 15);
  EXPECT_TRUE(result[0].positionManual);
  EXPECT_EQ(result[0].positionSide, PositionSide::topOrLeft);

  EXPECT_TRUE(placeUnpositionedNodes({node("root"), placed(node("a", "root"), 1, 1)}, "root", measurer).isEmpty());
  EXPECT_TRUE(placeUnpositionedNodes({node("first"), node("a", "first")}, "root", measurer).isEmpty());
}

TEST(PlaceUnpositionedNodes, DocumentsAreCopiedOnlyWhenSomethingMoved) {
  MapDocument document = MapDocument::empty("m");
  document.sheets = {{"s", "m", "One", "root", 0}, {"s2", "m", "Two", "root2", 1}};
  MapNode otherRoot = node("root2");
  otherRoot.sheetId = "s2";
  document.nodes = {node("root"), placed(node("a", "root"), 150, 0), otherRoot};
  NodeMeasurer measurer = fixedSizeMeasurer(document.nodes, "root", {});
  EXPECT_EQ(placeUnpositionedDocumentNodes(document, measurer), document);

  MapNode fresh = node("b", "root2");
  fresh.sheetId = "s2";
  document.nodes.append(fresh);
  NodeMeasurer second = fixedSizeMeasurer(document.nodes, "root2", {});
  const MapDocument result = placeUnpositionedDocumentNodes(document, second);
  ASSERT_EQ(result.nodes.size(), 4);
  EXPECT_EQ(result.nodes[3].id, "b");
  EXPECT_TRUE(result.nodes[3].hasPosition());
  EXPECT_EQ(result.nodes[1], document.nodes[1]);
}

TEST(LayoutMovedSubtree, RePlacedSiblingsKeepTheirOrderAndHiddenNodesFollow) {
  MapNode folded = placed(node("b", "root"), 400, -300);
  folded.collapsed = true;
  folded.positionManual = true;
  const QList<MapNode> nodes{node("root"), folded, placed(node("b1", "b"), 500, -300), placed(node("a", "root"), 150, 300),
                             placed(node("keep", "root"), 150, 900)};
  NodeMeasurer measurer = fixedSizeMeasurer(nodes, "root", {});
  const QHash<QString, MapNode> moved = layoutMovedSubtree(nodes, {"a", "b", "b1", "root", "ghost"}, "root", measurer);
  ASSERT_EQ(moved.size(), 3);
  // "b" stood above "a" and stays above it; both now stand in the root's column.
  EXPECT_LT(*moved["b"].positionY, *moved["a"].positionY);
  EXPECT_EQ(*moved["b"].positionX, 50 + 60 + 50);
  EXPECT_FALSE(moved["b"].positionManual);
  // "b1" lies below the collapsed "b", gets no place of its own and moves as "b" moved.
  EXPECT_EQ(*moved["b1"].positionX, 500 + (*moved["b"].positionX - 400));
  EXPECT_EQ(*moved["b1"].positionY, -300 + (*moved["b"].positionY + 300));
  // A name given twice gives the same laid-out node.
  const QHash<QString, MapNode> twice = layoutMovedSubtree(nodes, {"a", "b", "b1", "a"}, "root", measurer);
  EXPECT_EQ(twice, moved);
}

// A sheet whose list order has nothing to do with where its nodes stand: random parents, sizes,
// stored points (some missing), folds, hand-placed marks, floating nodes and analysed parents
// that lay their leaves out in grids.
QList<MapNode> scrambledSheet(std::mt19937& random, QHash<QString, QSizeF>& sizes) {
  const int count = 40 + int(random() % 40);
  QList<MapNode> nodes{node("root")};
  for (int i = 1; i < count; ++i) {
    const QString id = QString("n%1").arg(i);
    const int parent = int(random() % unsigned(i));
    MapNode next = node(id, parent == 0 ? QString("root") : QString("n%1").arg(parent));
    if (random() % 4 != 0) next = placed(next, double(int(random() % 900)) - 300, double(int(random() % 2000)) - 1000);
    if (random() % 3 == 0 && next.positionY) next.positionY = double(int(random() % 3) * 100); // equal heights
    next.collapsed = random() % 9 == 0;
    next.positionManual = random() % 5 == 0;
    if (random() % 12 == 0) next.nodeType = NodeType::floating;
    if (random() % 7 == 0) next.attributes.append({"cvx.analysisKey", id});
    if (random() % 2 == 0) next.positionSide = PositionSide::topOrLeft;
    sizes.insert(id, QSizeF(60 + random() % 120, 30 + random() % 40));
    nodes.append(next);
  }
  std::shuffle(nodes.begin() + 1, nodes.end(), random);
  return nodes;
}

// The moving nodes get the places the whole sheet gives them when sorted top to bottom with
// their points cleared, whatever order the list holds them in: the layout reads the list so
// instead of copying it, and must place exactly the same.
TEST(LayoutMovedSubtree, PlacesAsTheSheetSortedTopToBottomWithTheMovingPointsClearedDoes) {
  std::mt19937 random(18);
  for (int round = 0; round < 60; ++round) {
    QHash<QString, QSizeF> sizes;
    const QList<MapNode> nodes = scrambledSheet(random, sizes);
    // A branch and its subtree, as a realign moves them, or a scattering of nodes.
    QList<QString> moving;
    const QString top = nodes[qsizetype(random() % unsigned(nodes.size()))].id;
    for (const MapNode& n : nodes)
      if (round % 2 == 0 ? (n.parentId == top || n.id == top) : random() % 4 == 0) moving.append(n.id);
    QList<MapNode> sorted = nodes;
    std::stable_sort(sorted.begin(), sorted.end(), [](const MapNode& a, const MapNode& b) {
      if (!a.positionY || !b.positionY) return a.positionY.has_value() && !b.positionY.has_value();
      return *a.positionY < *b.positionY;
    });
    MapNodeChanges clear;
    clear.clearPosition = true;
    for (MapNode& n : sorted)
      if (n.id != "root" && moving.contains(n.id)) n = n.copyWith(clear);
    NodeMeasurer reference = fixedSizeMeasurer(nodes, "root", sizes);
    QHash<QString, MapNode> expected;
    for (const MapNode& n : placeUnpositionedNodes(sorted, "root", reference)) expected.insert(n.id, n);

    NodeMeasurer measurer = fixedSizeMeasurer(nodes, "root", sizes);
    const QHash<QString, MapNode> moved = layoutMovedSubtree(nodes, moving, "root", measurer);
    for (auto place = expected.cbegin(); place != expected.cend(); ++place) {
      if (!moving.contains(place.key())) continue;
      ASSERT_TRUE(moved.contains(place.key())) << "round " << round << " node " << place.key().toStdString();
      EXPECT_EQ(moved[place.key()], *place) << "round " << round << " node " << place.key().toStdString();
    }
  }
}

// The points alone, as a realign writes them, are those of the moved nodes, for every moving node
// and on sheets where an id is given twice too: a node left out keeps its own point.
TEST(LayoutMovedSubtree, ThePointsAloneAreThoseOfTheMovedNodes) {
  std::mt19937 random(7);
  for (int round = 0; round < 60; ++round) {
    QHash<QString, QSizeF> sizes;
    QList<MapNode> nodes = scrambledSheet(random, sizes);
    if (round % 5 == 4) nodes.append(placed(node(nodes[1].id, "root"), 40, 40)); // an id given twice
    QList<QString> moving;
    const QString top = nodes[qsizetype(random() % unsigned(nodes.size()))].id;
    for (const MapNode& n : nodes)
      if (round % 2 == 0 ? (n.parentId == top || n.id == top) : random() % 4 == 0) moving.append(n.id);
    NodeMeasurer whole = fixedSizeMeasurer(nodes, "root", sizes);
    const QHash<QString, MapNode> moved = layoutMovedSubtree(nodes, moving, "root", whole);
    NodeMeasurer measurer = fixedSizeMeasurer(nodes, "root", sizes);
    const QHash<QString, StoredPoint> points = layoutMovedPlaces(nodes, moving, "root", measurer);
    for (const MapNode& n : nodes) {
      const auto point = points.constFind(n.id);
      if (!moved.contains(n.id)) {
        EXPECT_EQ(point, points.cend()) << "round " << round << " node " << n.id.toStdString();
        continue;
      }
      const MapNode& expected = moved[n.id];
      const StoredPoint got = point != points.cend() ? *point : StoredPoint{n.positionX, n.positionY};
      EXPECT_EQ(got.x, expected.positionX) << "round " << round << " node " << n.id.toStdString();
      EXPECT_EQ(got.y, expected.positionY) << "round " << round << " node " << n.id.toStdString();
    }
  }
}

// A spine of stored nodes, each stored child standing off its parent's column, with a free
// sibling at every level: each free leaf is pushed below its stored sibling and that sibling's
// own stored child.
QList<MapNode> storedComb(int depth) {
  QList<MapNode> nodes{node("root")};
  for (int k = 1; k <= depth; ++k) {
    const QString parent = k == 1 ? QString("root") : QString("s%1").arg(k - 1);
    nodes.append(placed(node(QString("s%1").arg(k), parent), 120.0 * k, 30.0 * k));
    nodes.append(node(QString("f%1").arg(k), parent));
  }
  return nodes;
}

TEST(SheetLayout, FreeSiblingsOfAStoredSpineClearEveryStoredBoxBelowThem) {
  const Relative r = layOut(storedComb(5));
  const QList<std::pair<QString, QPointF>> expected{
      {"s1", {120, 30}},  {"f1", {160, 122}}, {"s2", {240, 60}},  {"f2", {280, 152}}, {"s3", {360, 90}},
      {"f3", {400, 182}}, {"s4", {480, 120}}, {"f4", {520, 212}}, {"s5", {600, 150}}, {"f5", {640, 212}}};
  for (const auto& [id, at] : expected) EXPECT_EQ(r.at(id), at) << id.toStdString();
}

// The boxes one layout of the whole sheet gathers as obstacles for free slots.
qsizetype gatheredBoxes(const QList<MapNode>& nodes) {
  const SheetTree tree(nodes, "root");
  LayoutRun run(tree);
  StoredPositions stored(size_t(nodes.size()));
  for (int i = 0; i < nodes.size(); ++i) {
    if (const int parent = tree.parentIndex(i); parent >= 0) run.children[size_t(parent)].push_back(i);
    if (nodes[i].hasPosition()) stored[size_t(i)] = layout::rootCentre + QPointF(*nodes[i].positionX, *nodes[i].positionY);
  }
  subtreeHeight(run, tree.rootIndex());
  placeNodeAt(run, stored, tree.rootIndex(), layout::rootCentre);
  return run.gatheredBoxes;
}

TEST(SheetLayout, DeepStoredBranchesAreNotWalkedOncePerLevel) {
  constexpr int depth = 10000;
  QList<MapNode> chain{node("root")};
  for (int i = 1; i <= depth; ++i) chain.append(node(QString("n%1").arg(i), i == 1 ? QString("root") : QString("n%1").arg(i - 1)));
  const Relative unplaced = layOut(chain);
  for (MapNode& n : chain) {
    if (n.id == "root") continue;
    const QPointF at = unplaced.at(n.id);
    n.positionX = at.x();
    n.positionY = at.y();
  }
  const Relative replaced = layOut(chain);
  EXPECT_EQ(replaced.at(QString("n%1").arg(depth)), unplaced.at(QString("n%1").arg(depth)));
  EXPECT_LT(gatheredBoxes(chain), 2 * depth);
  EXPECT_LT(gatheredBoxes(storedComb(depth)), 4 * depth);
}

} // namespace
} // namespace corvane
