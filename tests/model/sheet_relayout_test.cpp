#include "fixed_size_measurer.h"
#include "sheet_node.h"
#include "model/sheet_relayout.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <functional>
#include <random>

namespace corvane {
namespace {

using test::fixedSizeMeasurer;

MapNode node(const QString& id, std::optional<QString> parent = std::nullopt) {
  return test::sheetNode(id, std::move(parent));
}

// A sheet being edited: its nodes, their sizes and the next fresh id.
struct EditedSheet {
  QList<MapNode> nodes;
  QHash<QString, QSizeF> sizes;
  int nextId = 0;

  QString freshId() { return QStringLiteral("x%1").arg(nextId++); }
};

// Every place bit for bit, the extent and the count of nodes placed beside their parents.
void expectSameLayout(const SheetLayout& relaid, const SheetLayout& full, const std::string& where) {
  ASSERT_EQ(relaid.positions.size(), full.positions.size()) << where;
  for (auto at = full.positions.cbegin(); at != full.positions.cend(); ++at) {
    const auto got = relaid.positions.constFind(at.key());
    ASSERT_NE(got, relaid.positions.cend()) << where << " " << at.key().toStdString();
    EXPECT_TRUE(got->x() == at->x() && got->y() == at->y())
        << where << " " << at.key().toStdString() << " at " << got->x() << "," << got->y() << " not " << at->x()
        << "," << at->y();
  }
  EXPECT_TRUE(relaid.extent.width() == full.extent.width() && relaid.extent.height() == full.extent.height()) << where;
  EXPECT_EQ(relaid.placedBeside, full.placedBeside) << where;
}

// One random edit of the sheet, as the editor or a write from elsewhere makes it.
void editAtRandom(EditedSheet& sheet, std::mt19937& random) {
  QList<MapNode>& nodes = sheet.nodes;
  const auto pick = [&]() -> qsizetype { return 1 + qsizetype(random() % unsigned(nodes.size() - 1)); };
  // The node and every node below it, on a walk down (a chain is far deeper than the call stack).
  const auto below = [&](const QString& top) {
    QHash<QString, QStringList> children;
    for (const MapNode& n : nodes)
      if (n.parentId) children[*n.parentId].append(n.id);
    QSet<QString> ids{top};
    QStringList pending{top};
    while (!pending.isEmpty()) {
      for (const QString& child : children.value(pending.takeLast()))
        if (!ids.contains(child)) {
          ids.insert(child);
          pending.append(child);
        }
    }
    return ids;
  };
  if (nodes.size() < 3) {
    nodes.append(node(sheet.freshId(), "root"));
    return;
  }
  switch (random() % 10) {
    case 0: { // a rename that changes the box
      MapNode& n = nodes[pick()];
      n.text += QStringLiteral("!");
      sheet.sizes[n.id] = QSizeF(40 + random() % 200, 20 + random() % 80);
      break;
    }
    case 1:
    case 2: { // an added child, somewhere in the list
      const QString id = sheet.freshId();
      MapNode child = node(id, nodes[qsizetype(random() % unsigned(nodes.size()))].id);
      if (random() % 5 == 0) {
        child.positionX = double(int(random() % 900)) - 300;
        child.positionY = double(int(random() % 1200)) - 600;
      }
      sheet.sizes[id] = QSizeF(40 + random() % 200, 20 + random() % 80);
      nodes.insert(1 + qsizetype(random() % unsigned(nodes.size())), child);
      break;
    }
    case 3: { // a deleted branch
      const QSet<QString> gone = below(nodes[pick()].id);
      nodes.removeIf([&](const MapNode& n) { return gone.contains(n.id); });
      break;
    }
    case 4: // a node gone from elsewhere, its children left without a parent
      nodes.removeAt(pick());
      break;
    case 5: { // a fold
      MapNode& n = nodes[pick()];
      n.collapsed = !n.collapsed;
      break;
    }
    case 6: { // a move under another parent, outside its own branch
      MapNode& n = nodes[pick()];
      const QSet<QString> own = below(n.id);
      const QString target = nodes[qsizetype(random() % unsigned(nodes.size()))].id;
      if (!own.contains(target)) n.parentId = target;
      break;
    }
    case 7: { // a stored point set or cleared, or a side switched
      MapNode& n = nodes[pick()];
      if (random() % 2 == 0) {
        const bool left = n.positionSide == PositionSide::topOrLeft;
        n.positionSide = left ? PositionSide::bottomOrRight : PositionSide::topOrLeft;
      } else if (n.hasPosition()) {
        n.positionX.reset();
        n.positionY.reset();
      } else {
        n.positionX = double(int(random() % 900)) - 300;
        n.positionY = double(int(random() % 1200)) - 600;
      }
      break;
    }
    case 8: { // a node made floating, or back
      MapNode& n = nodes[pick()];
      n.nodeType = n.nodeType == NodeType::floating ? NodeType::normal : NodeType::floating;
      break;
    }
    default: { // an analysis key given or taken (an analysed parent grids its leaves)
      MapNode& n = nodes[pick()];
      if (n.attributes.isEmpty())
        n.attributes.append({"cvx.analysisKey", n.id});
      else
        n.attributes.clear();
      break;
    }
  }
}

// How a list changed into another, matched by id.
struct SlotsBetween {
  std::vector<int> earlierSlots;
  std::vector<int> edited;
  std::vector<qsizetype> removed;

  SheetEdit edit(const QList<MapNode>& before) const { return {before, earlierSlots, edited, removed}; }
};

SlotsBetween slotsBetween(const QList<MapNode>& before, const QList<MapNode>& nodes) {
  QHash<QString, int> slotBefore;
  for (int i = 0; i < before.size(); ++i) slotBefore.insert(before[i].id, i);
  SlotsBetween matched;
  QSet<int> stayed;
  for (int i = 0; i < nodes.size(); ++i) {
    const int was = slotBefore.value(nodes[i].id, -1);
    matched.earlierSlots.push_back(was);
    if (was >= 0) stayed.insert(was);
    if (was < 0 || !(nodes[i] == before[was])) matched.edited.push_back(i);
  }
  for (int i = 0; i < before.size(); ++i)
    if (!stayed.contains(i)) matched.removed.push_back(i);
  return matched;
}

// What a relayout replaced of the layout handed over to it: that layout can be put back together
// from the new one, and every node whose place changed, went or moved other than by the shift the
// patch moved the rest by names the place it had.
void expectPlacesReplacedAreKept(const ReplacedPlaces& replaced, const SheetLayout& now, const SheetLayout& handed,
                                 const QList<MapNode>& nodes, const KeptLayoutRun& runBefore,
                                 const QList<MapNode>& nodesBefore, const std::string& where) {
  expectSameLayout(replaced.restoredFrom(now, nodes, runBefore, nodesBefore), handed, where + " restored");
  if (replaced.whole) return;
  const QPointF by = replaced.shiftedBy;
  for (int i = 0; i < nodes.size(); ++i) {
    const auto then = handed.positions.constFind(nodes[i].id);
    const auto place = now.positions.constFind(nodes[i].id);
    const bool hadOne = then != handed.positions.cend();
    const bool hasOne = place != now.positions.cend();
    const std::optional<QPointF>* held = replaced.changedAt(i);
    if (hadOne == hasOne && (!hadOne || (place->x() == then->x() + by.x() && place->y() == then->y() + by.y()))) {
      // Named or not, a node the patch left where the shift puts it holds that place.
      if (held && hadOne) {
        EXPECT_TRUE(held->has_value() && (*held)->x() == then->x() && (*held)->y() == then->y());
      }
      continue;
    }
    ASSERT_NE(held, nullptr) << where << " " << nodes[i].id.toStdString();
    ASSERT_EQ(held->has_value(), hadOne) << where << " " << nodes[i].id.toStdString();
    if (hadOne) {
      EXPECT_TRUE((*held)->x() == then->x() && (*held)->y() == then->y()) << where;
    }
  }
}

// A sheet laid out again after each of its edits from the run before, each relayout checked
// against a full layout of the edited sheet: places, extent, the nodes it says moved, what it
// replaced of the layout handed to it, and the run it keeps for the next edit.
class ChainedRelayouts {
 public:
  explicit ChainedRelayouts(EditedSheet sheet) : sheet_(std::move(sheet)), before_(sheet_.nodes) {
    NodeMeasurer first = fixedSizeMeasurer(before_, "root", sheet_.sizes);
    layoutBefore_ = layoutSheet(SheetTree(before_, "root"), first, kept_);
  }

  EditedSheet& sheet() { return sheet_; }

  // Checks the relayout of the sheet as edited since the last step. Returns the shift by which it
  // moved the nodes it did not name (zero where stored points alone placed the sheet before).
  QPointF relayAndCheck(const std::string& where) {
    const QList<MapNode>& nodes = sheet_.nodes;
    NodeMeasurer fresh = fixedSizeMeasurer(nodes, "root", sheet_.sizes);
    const SheetTree tree(nodes, "root");
    std::optional<KeptLayoutRun> fullKept;
    const SheetLayout full = layoutSheet(tree, fresh, fullKept);
    if (!kept_) {
      // Stored points alone placed the sheet before: the edit's own arithmetic serves there.
      before_ = nodes;
      layoutBefore_ = full;
      kept_ = std::move(fullKept);
      return {};
    }
    const SlotsBetween matched = slotsBetween(before_, nodes);
    NodeMeasurer measurer = fixedSizeMeasurer(nodes, "root", sheet_.sizes);
    // Handed over by move, as the canvas hands its own.
    SheetLayout handed = layoutBefore_;
    std::optional<SheetRelayout> relaid =
        relayoutSheet(tree, *kept_, std::move(handed), matched.edit(before_), measurer);
    if (!relaid) {
      ADD_FAILURE() << where << ": the kept run did not serve";
      return {};
    }
    expectSameLayout(relaid->layout, full, where);
    expectPlacesReplacedAreKept(relaid->replaced, relaid->layout, layoutBefore_, nodes, *kept_, before_, where);
    // Every node the edit moved other than by the margin's shift is named, so a caller patching
    // only those, and translating the rest, misses none.
    const QSet<int> named(relaid->moved.begin(), relaid->moved.end());
    const QSet<int> edited(matched.edited.begin(), matched.edited.end());
    const QPointF by = relaid->replaced.shiftedBy;
    for (int i = 0; i < nodes.size(); ++i) {
      if (edited.contains(i)) continue;
      const auto now = full.positions.constFind(nodes[i].id);
      const auto then = layoutBefore_.positions.constFind(nodes[i].id);
      const bool same = now == full.positions.cend()
                            ? then == layoutBefore_.positions.cend()
                            : then != layoutBefore_.positions.cend() && now->x() == then->x() + by.x() &&
                                  now->y() == then->y() + by.y();
      if (!same) {
        EXPECT_TRUE(named.contains(i)) << where << " " << nodes[i].id.toStdString() << " moved unnamed";
      }
    }
    before_ = nodes;
    layoutBefore_ = std::move(relaid->layout);
    kept_ = std::move(relaid->kept);
    return by;
  }

 private:
  EditedSheet sheet_;
  QList<MapNode> before_;
  SheetLayout layoutBefore_;
  std::optional<KeptLayoutRun> kept_;
};

// Lays `sheet` out after each of `edits` random edits from the run before and checks each
// relayout. Returns how many of them moved the nodes they did not name by a new shift into the
// margin.
int expectEditsRelaidAsTheFullRun(EditedSheet sheet, int edits, std::mt19937& random, const std::string& name) {
  int translated = 0;
  ChainedRelayouts chain(std::move(sheet));
  for (int step = 0; step < edits; ++step) {
    editAtRandom(chain.sheet(), random);
    if (!chain.relayAndCheck(name + " edit " + std::to_string(step)).isNull()) ++translated;
    if (::testing::Test::HasFailure()) return translated;
  }
  return translated;
}

EditedSheet treeOf(int count, int fanOut) {
  EditedSheet sheet;
  sheet.nodes.append(node("root"));
  for (int i = 1; i < count; ++i) {
    const QString parent = i <= fanOut ? QStringLiteral("root") : QStringLiteral("n%1").arg((i - 1) / fanOut);
    MapNode n = node(QStringLiteral("n%1").arg(i), parent);
    if (i <= fanOut && i % 2 == 0) n.positionSide = PositionSide::topOrLeft;
    sheet.sizes.insert(n.id, QSizeF(80 + (i % 13) * 1.7, 30 + (i % 5) * 2.3));
    sheet.nodes.append(n);
  }
  return sheet;
}

// Random parents, sizes, folds, sides, a few stored points, floating nodes and analysed parents.
EditedSheet scrambledSheet(std::mt19937& random) {
  EditedSheet sheet;
  const int count = 30 + int(random() % 120);
  sheet.nodes.append(node("root"));
  for (int i = 1; i < count; ++i) {
    const QString id = QStringLiteral("n%1").arg(i);
    const int parent = int(random() % unsigned(i));
    MapNode n = node(id, parent == 0 ? QString("root") : QStringLiteral("n%1").arg(parent));
    if (random() % 8 == 0) {
      n.positionX = double(int(random() % 900)) - 300;
      n.positionY = double(int(random() % 2000)) - 1000;
    }
    n.collapsed = random() % 10 == 0;
    if (random() % 15 == 0) n.nodeType = NodeType::floating;
    if (random() % 9 == 0) n.attributes.append({"cvx.analysisKey", id});
    if (random() % 2 == 0) n.positionSide = PositionSide::topOrLeft;
    // Sizes that are not whole numbers, so sums round as they do with measured text.
    sheet.sizes.insert(id, QSizeF(60.3 + random() % 120 / 7.0, 30.1 + random() % 40 / 3.0));
    sheet.nodes.append(n);
  }
  return sheet;
}

TEST(SheetRelayout, RandomEditsOfRandomSheetsAreLaidOutAsTheFullRunLaysThemOut) {
  std::mt19937 random(1818);
  int translated = 0;
  for (int round = 0; round < 150; ++round) {
    translated += expectEditsRelaidAsTheFullRun(scrambledSheet(random), 12, random, "scrambled " + std::to_string(round));
    if (::testing::Test::HasFailure()) return;
  }
  // The nodes left unnamed were checked above to stand exactly at their places moved by the shift.
  EXPECT_GT(translated, 0);
}

// The nodes of the branch below a random node, by index: what a realign of that node reads as
// unplaced.
std::vector<bool> randomBranchCleared(const QList<MapNode>& nodes, std::mt19937& random) {
  const SheetTree tree(nodes, "root");
  const int top = int(random() % unsigned(nodes.size()));
  std::vector<bool> cleared(size_t(nodes.size()), false);
  for (int i = 0; i < nodes.size(); ++i)
    if (i != top && i != tree.rootIndex() && tree.isWithin(nodes[i].id, nodes[top].id)) cleared[size_t(i)] = true;
  return cleared;
}

// Each edit of the sheet laid out again, from the run of the list before it in list order with
// every point as stored, as a realign reads it: a random branch's points cleared, children top to
// bottom, the cleared nodes' places alone or every place. Returns how many times the kept run
// served; where it served the places equal the full run's of that reading.
int expectReadingsRelaidAsTheFullRun(EditedSheet sheet, int edits, std::mt19937& random, const std::string& name) {
  int served = 0;
  for (int step = 0; step < edits; ++step) {
    const std::string where = name + " edit " + std::to_string(step);
    const QList<MapNode> before = sheet.nodes;
    NodeMeasurer first = fixedSizeMeasurer(before, "root", sheet.sizes);
    std::optional<KeptLayoutRun> kept;
    layoutSheet(SheetTree(before, "root"), first, kept);
    editAtRandom(sheet, random);
    if (!kept) continue; // stored points alone placed it
    const QList<MapNode>& nodes = sheet.nodes;
    const SheetTree tree(nodes, "root");
    const std::vector<bool> cleared = randomBranchCleared(nodes, random);
    const LayoutReading reading{&cleared, true, step % 2 == 0};
    NodeMeasurer fresh = fixedSizeMeasurer(nodes, "root", sheet.sizes);
    const SheetLayout full = layoutSheet(tree, &fresh, reading);
    NodeMeasurer measurer = fixedSizeMeasurer(nodes, "root", sheet.sizes);
    const std::optional<SheetLayout> relaid =
        relayoutReading(tree, *kept, slotsBetween(before, nodes).edit(before), measurer, reading);
    if (!relaid) continue;
    ++served;
    expectSameLayout(*relaid, full, where);
    if (::testing::Test::HasFailure()) return served;
  }
  return served;
}

// The sheet's list sorted by stored vertical points, those without one last: every node's
// children then stand top to bottom in it.
EditedSheet sortedTopToBottom(EditedSheet sheet) {
  std::stable_sort(sheet.nodes.begin() + 1, sheet.nodes.end(), [](const MapNode& a, const MapNode& b) {
    if (!a.positionY || !b.positionY) return a.positionY.has_value() && !b.positionY.has_value();
    return *a.positionY < *b.positionY;
  });
  return sheet;
}

TEST(SheetRelayout, AReadingWithABranchClearedIsLaidOutAgainAsTheFullRunReadsIt) {
  std::mt19937 random(1819);
  // Lists whose children stand in top-to-bottom order and lists scrambled out of it (where the
  // nodes whose children the reading reorders are laid out again).
  int scrambledServed = 0;
  for (int round = 0; round < 150; ++round) {
    EditedSheet scrambled = scrambledSheet(random);
    if (round % 2 == 0) scrambled = sortedTopToBottom(std::move(scrambled));
    scrambledServed += expectReadingsRelaidAsTheFullRun(scrambled, 8, random, "scrambled " + std::to_string(round));
    if (::testing::Test::HasFailure()) return;
  }
  // Declined only where the floating nodes stand out of order or stored points alone placed it.
  EXPECT_GT(scrambledServed, 600);
  int treeServed = 0;
  for (int round = 0; round < 10; ++round) {
    treeServed += expectReadingsRelaidAsTheFullRun(treeOf(300, 4), 6, random, "tree " + std::to_string(round));
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_EQ(treeServed, 60);
}

TEST(SheetRelayout, AReadingTopToBottomLaysOutAgainTheNodesWhoseChildrenTheListTakesInAnotherOrder) {
  EditedSheet sheet = treeOf(40, 3);
  NodeMeasurer measurer = fixedSizeMeasurer(sheet.nodes, "root", sheet.sizes);
  std::optional<KeptLayoutRun> kept;
  const QList<MapNode> before = sheet.nodes;
  layoutSheet(SheetTree(before, "root"), measurer, kept);
  ASSERT_TRUE(kept);
  // The children of n1 stored from the bottom up and all read as unplaced: a top-to-bottom
  // reading takes them the other way round, and so places them.
  std::vector<bool> cleared(size_t(sheet.nodes.size()), false);
  for (qsizetype i = 0; i < sheet.nodes.size(); ++i) {
    MapNode& n = sheet.nodes[i];
    if (n.parentId != QStringLiteral("n1")) continue;
    n.positionX = 400;
    n.positionY = -100.0 * double(i);
    cleared[size_t(i)] = true;
  }
  const SheetTree tree(sheet.nodes, "root");
  const SlotsBetween matched = slotsBetween(before, sheet.nodes);
  for (const bool unplacedOnly : {false, true}) {
    const LayoutReading reading{&cleared, true, unplacedOnly};
    const std::optional<SheetLayout> relaid = relayoutReading(tree, *kept, matched.edit(before), measurer, reading);
    ASSERT_TRUE(relaid);
    const SheetLayout full = layoutSheet(tree, &measurer, reading);
    expectSameLayout(*relaid, full, "top to bottom");
    const LayoutReading inListOrder{&cleared, false, unplacedOnly};
    EXPECT_NE(full.positions, layoutSheet(tree, &measurer, inListOrder).positions);
  }
}

TEST(SheetRelayout, EditsOfWideDeepAndGridSheetsAreLaidOutAsTheFullRunLaysThemOut) {
  std::mt19937 random(25);
  struct Shape {
    std::string name;
    std::function<EditedSheet()> make;
  };
  const std::vector<Shape> shapes{
      {"six children a node", [] { return treeOf(2000, 6); }},
      {"all under the root", [] { return treeOf(1500, 1500); }},
      {"analysed grids", [] {
         EditedSheet sheet = treeOf(400, 12);
         for (MapNode& n : sheet.nodes)
           if (n.id.mid(1).toInt() % 3 == 0) n.attributes.append({"cvx.analysisKey", n.id});
         return sheet;
       }},
      {"floating branches", [] {
         EditedSheet sheet = treeOf(300, 5);
         for (const int i : {4, 17, 40})
           sheet.nodes[i].nodeType = NodeType::floating;
         sheet.nodes[17].positionX = 500;
         sheet.nodes[17].positionY = -800;
         return sheet;
       }},
  };
  for (const Shape& shape : shapes) {
    expectEditsRelaidAsTheFullRun(shape.make(), 25, random, shape.name);
    if (::testing::Test::HasFailure()) return;
  }
}

// A small left side that sets the sheet's top and left edges, a floating branch and a chain of
// 300 nodes on the right: a tall or wide leaf added on the left, then deleted, moves the shift
// into the margin one way and back, so the layout handed in is moved by the shift in place (the
// chain left unnamed) in both directions, each time as a fresh layout places it.
TEST(SheetRelayout, AShiftIntoTheMarginChangingBackAndForthMovesTheLayoutInPlaceAsAFreshOnePlacesIt) {
  EditedSheet sheet;
  sheet.nodes.append(node("root"));
  MapNode left = node("l", "root");
  left.positionSide = PositionSide::topOrLeft;
  sheet.nodes.append(left);
  for (int i = 1; i <= 6; ++i) {
    sheet.nodes.append(node(QStringLiteral("l%1").arg(i), "l"));
    sheet.sizes.insert(QStringLiteral("l%1").arg(i), QSizeF(90.3, 30.7));
  }
  MapNode floating = node("f", "root");
  floating.nodeType = NodeType::floating;
  floating.positionX = 700;
  floating.positionY = 90;
  sheet.nodes.append(floating);
  sheet.nodes.append(node("f1", "f"));
  sheet.nodes.append(node("f2", "f"));
  for (int i = 1; i <= 300; ++i) {
    sheet.nodes.append(node(QStringLiteral("c%1").arg(i), i == 1 ? QString("root") : QStringLiteral("c%1").arg(i - 1)));
    sheet.sizes.insert(QStringLiteral("c%1").arg(i), QSizeF(70.9, 20.3));
  }
  ChainedRelayouts chain(std::move(sheet));
  const auto add = [&](const QString& id, QSizeF size, qsizetype at) {
    chain.sheet().nodes.insert(at, node(id, "l"));
    chain.sheet().sizes.insert(id, size);
  };
  const auto drop = [&](const QString& id) {
    chain.sheet().nodes.removeIf([&](const MapNode& n) { return n.id == id; });
  };
  struct Step {
    std::string name;
    std::function<void()> edit;
  };
  const std::vector<Step> steps{
      {"a tall leaf added first", [&] { add("t", QSizeF(60.1, 900.7), 2); }},
      {"the tall leaf deleted", [&] { drop("t"); }},
      {"a wide leaf added", [&] { add("w", QSizeF(700.3, 30.1), 5); }},
      {"the wide leaf deleted", [&] { drop("w"); }},
      {"a tall leaf added last", [&] { add("t", QSizeF(60.1, 500.3), 8); }},
      {"a wide leaf added beside it", [&] { add("w", QSizeF(400.9, 30.1), 3); }},
      {"the tall leaf deleted again", [&] { drop("t"); }},
      {"the wide leaf deleted again", [&] { drop("w"); }},
      {"a leaf of the left side deleted", [&] { drop("l3"); }},
      {"that leaf added back", [&] { add("l3", QSizeF(90.3, 30.7), 4); }},
  };
  int down = 0;
  int up = 0;
  int across = 0;
  for (const Step& step : steps) {
    step.edit();
    const QPointF by = chain.relayAndCheck(step.name);
    if (::testing::Test::HasFailure()) return;
    down += by.y() > 0;
    up += by.y() < 0;
    across += by.x() != 0;
  }
  EXPECT_GE(down, 2);
  EXPECT_GE(up, 2);
  EXPECT_GE(across, 2);
}

TEST(SheetRelayout, AChainOfTwentyFiveThousandLevelsIsLaidOutAgainWithoutRecursing) {
  std::mt19937 random(7);
  EditedSheet chain = treeOf(25'000, 1);
  expectEditsRelaidAsTheFullRun(chain, 6, random, "chain");
}

// A rename of one leaf deep in a large tree that makes its box wider, with the measurer the
// canvas keeps: the run before hands over every other size, so only the renamed node is measured,
// and no other node moves or is named.
// A relayout the kept run cannot serve (an id given twice) hands the layout it was given back
// as it was, for the caller to lay the sheet out in full from.
// Added children and deleted branches with their undos, writes from elsewhere between them, each
// laid out again from the tables the relayout before kept (never from a full run): the places,
// of the list and of a realign's reading of it, and every kept table equal a full run's.
TEST(SheetRelayout, AddsDeletesAndUndosBesideWritesFromElsewhereKeepTheTablesOfAFullRun) {
  std::mt19937 random(2027);
  for (int round = 0; round < 40; ++round) {
    const std::string name = "round " + std::to_string(round);
    EditedSheet sheet = round % 2 == 0 ? treeOf(120, 3) : scrambledSheet(random);
    NodeMeasurer first = fixedSizeMeasurer(sheet.nodes, "root", sheet.sizes);
    std::optional<KeptLayoutRun> kept;
    QList<MapNode> before = sheet.nodes;
    SheetLayout layoutBefore = layoutSheet(SheetTree(before, "root"), first, kept);
    // What the last add or delete changed, for its undo: an added id, or the deleted nodes at
    // their places in the list.
    std::optional<QString> added;
    std::vector<std::pair<qsizetype, MapNode>> deleted;
    for (int step = 0; step < 16 && kept; ++step) {
      const std::string where = name + " step " + std::to_string(step);
      QList<MapNode>& nodes = sheet.nodes;
      switch (random() % 5) {
        case 0: { // an added child
          const QString id = sheet.freshId();
          nodes.insert(1 + qsizetype(random() % unsigned(nodes.size())),
                       node(id, nodes[qsizetype(random() % unsigned(nodes.size()))].id));
          sheet.sizes[id] = QSizeF(40 + random() % 200, 20 + random() % 80);
          added = id;
          deleted.clear();
          break;
        }
        case 1: { // a deleted branch
          if (nodes.size() < 3) break;
          const SheetTree tree(nodes, "root");
          const QString top = nodes[1 + qsizetype(random() % unsigned(nodes.size() - 1))].id;
          deleted.clear();
          for (qsizetype i = 0; i < nodes.size(); ++i)
            if (tree.isWithin(nodes[i].id, top)) deleted.emplace_back(i, nodes[i]);
          for (auto at = deleted.rbegin(); at != deleted.rend(); ++at) nodes.removeAt(at->first);
          added.reset();
          break;
        }
        case 2: // the last add or delete undone
          if (added) nodes.removeIf([&](const MapNode& n) { return n.id == *added; });
          for (const auto& [at, n] : deleted) nodes.insert(std::min(at, nodes.size()), n);
          added.reset();
          deleted.clear();
          break;
        default: // a write from elsewhere: a fold, a point, a side, a float, a move, a rename
          editAtRandom(sheet, random);
      }
      const SheetTree tree(nodes, "root");
      NodeMeasurer fresh = fixedSizeMeasurer(nodes, "root", sheet.sizes);
      std::optional<KeptLayoutRun> fullKept;
      const SheetLayout full = layoutSheet(tree, fresh, fullKept);
      if (!fullKept) break; // stored points alone place it: no run to keep
      const SlotsBetween matched = slotsBetween(before, nodes);

      const std::vector<bool> cleared = randomBranchCleared(nodes, random);
      const LayoutReading reading{&cleared, true, true};
      NodeMeasurer readingFresh = fixedSizeMeasurer(nodes, "root", sheet.sizes);
      NodeMeasurer readingMeasurer = fixedSizeMeasurer(nodes, "root", sheet.sizes);
      const std::optional<SheetLayout> read =
          relayoutReading(tree, *kept, matched.edit(before), readingMeasurer, reading);
      if (read) expectSameLayout(*read, layoutSheet(tree, &readingFresh, reading), where + " reading");

      NodeMeasurer measurer = fixedSizeMeasurer(nodes, "root", sheet.sizes);
      std::optional<SheetRelayout> relaid =
          relayoutSheet(tree, *kept, std::move(layoutBefore), matched.edit(before), measurer);
      ASSERT_TRUE(relaid) << where;
      expectSameLayout(relaid->layout, full, where);
      const KeptLayoutRun& got = relaid->kept;
      EXPECT_EQ(got.children, fullKept->children) << where;
      EXPECT_TRUE(got.facts == fullKept->facts) << where;
      EXPECT_TRUE(got.stored == fullKept->stored) << where;
      EXPECT_EQ(got.parents, fullKept->parents) << where;
      if (::testing::Test::HasFailure()) return;
      before = nodes;
      layoutBefore = std::move(relaid->layout);
      kept = std::move(relaid->kept);
    }
  }
}

TEST(SheetRelayout, AFoldOrUnfoldOfMostOfTheSheetMakesTheTableAfreshAndHandsTheOldOneBackWhole) {
  EditedSheet sheet = treeOf(2'000, 6);
  std::optional<KeptLayoutRun> kept;
  const QList<MapNode> before = sheet.nodes;
  NodeMeasurer first = fixedSizeMeasurer(before, "root", sheet.sizes);
  const SheetLayout layoutBefore = layoutSheet(SheetTree(before, "root"), first, kept);
  ASSERT_TRUE(kept);
  // Every branch folded but one of the root's: a few dozen places stay of 2,000.
  QSet<QString> parents;
  for (const MapNode& n : sheet.nodes)
    if (n.parentId) parents.insert(*n.parentId);
  for (MapNode& n : sheet.nodes) n.collapsed = parents.contains(n.id) && n.id != "root" && n.id != "n1";
  const SheetTree mostlyFolded(sheet.nodes, "root");
  NodeMeasurer again = fixedSizeMeasurer(sheet.nodes, "root", sheet.sizes);
  std::optional<KeptLayoutRun> fullKept;
  const SheetLayout fullFolded = layoutSheet(mostlyFolded, again, fullKept);
  const SlotsBetween refolded = slotsBetween(before, sheet.nodes);
  NodeMeasurer measurer = fixedSizeMeasurer(sheet.nodes, "root", sheet.sizes);
  std::optional<SheetRelayout> most =
      relayoutSheet(mostlyFolded, *kept, layoutBefore, refolded.edit(before), measurer);
  ASSERT_TRUE(most);
  expectSameLayout(most->layout, fullFolded, "mostly folded");
  ASSERT_TRUE(most->replaced.whole) << "a table of a few places is made afresh";
  expectSameLayout(most->replaced.restoredFrom(most->layout, sheet.nodes, *kept, before), layoutBefore,
                   "restored whole");
  // And unfolded again from there: every place comes back, so the table is made afresh too.
  const QList<MapNode> folded = sheet.nodes;
  const SheetTree unfolded(before, "root");
  const SlotsBetween back = slotsBetween(folded, before);
  std::optional<SheetRelayout> backAgain = relayoutSheet(unfolded, most->kept, most->layout, back.edit(folded), measurer);
  ASSERT_TRUE(backAgain);
  expectSameLayout(backAgain->layout, layoutBefore, "unfolded");
  ASSERT_TRUE(backAgain->replaced.whole) << "a table of every place is made afresh";
  expectSameLayout(backAgain->replaced.restoredFrom(backAgain->layout, before, most->kept, folded), most->layout,
                   "folded layout restored whole");
}

TEST(SheetRelayout, ADeclinedRelayoutHandsTheLayoutBackUntouched) {
  EditedSheet sheet = treeOf(40, 3);
  NodeMeasurer measurer = fixedSizeMeasurer(sheet.nodes, "root", sheet.sizes);
  std::optional<KeptLayoutRun> kept;
  const QList<MapNode> before = sheet.nodes;
  const SheetLayout layoutBefore = layoutSheet(SheetTree(before, "root"), measurer, kept);
  ASSERT_TRUE(kept);
  sheet.nodes.append(node("n5", "root"));
  const SheetTree tree(sheet.nodes, "root");
  const SlotsBetween matched = slotsBetween(before, sheet.nodes);
  SheetLayout unused;
  EXPECT_FALSE(relayoutSheet(tree, *kept, layoutBefore, matched.edit(before), measurer, &unused));
  expectSameLayout(unused, layoutBefore, "declined");
}

TEST(SheetRelayout, ARenamedLeafIsTheOnlyNodeMeasuredAgain) {
  EditedSheet sheet = treeOf(3000, 6);
  NodeMeasurer measurer;
  measurer.keepSizesById();
  std::optional<KeptLayoutRun> kept;
  const QList<MapNode> before = sheet.nodes;
  const SheetLayout layoutBefore = layoutSheet(SheetTree(before, "root"), measurer, kept);
  ASSERT_TRUE(kept);
  const qsizetype measuredBefore = measurer.freshMeasureCount();

  const int leaf = 2500;
  sheet.nodes[leaf].text = QStringLiteral("A renamed leaf");
  std::vector<int> earlierSlots(size_t(sheet.nodes.size()));
  for (int i = 0; i < sheet.nodes.size(); ++i) earlierSlots[size_t(i)] = i;
  const SheetTree tree(sheet.nodes, "root");
  const std::optional<SheetRelayout> relaid =
      relayoutSheet(tree, *kept, layoutBefore, {before, earlierSlots, {leaf}, {}}, measurer);
  ASSERT_TRUE(relaid);
  EXPECT_EQ(measurer.freshMeasureCount(), measuredBefore + 1);

  NodeMeasurer fresh;
  const SheetLayout full = layoutSheet(tree, &fresh);
  expectSameLayout(relaid->layout, full, "renamed leaf");
  EXPECT_NE(full.positions.value(sheet.nodes[leaf].id).x(), layoutBefore.positions.value(sheet.nodes[leaf].id).x());
  EXPECT_TRUE(relaid->moved.empty());
}

} // namespace
} // namespace corvane
