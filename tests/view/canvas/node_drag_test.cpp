#include "canvas_fixture.h"
#include "view/canvas/node_drag.h"
#include "view/canvas/spatial_index.h"

#include <QLineF>
#include <QRandomGenerator>

#include <algorithm>
#include <initializer_list>
#include <random>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::fixtureNode;

// Checks `index` against a scan of every filed rectangle (`filed[i]` is item i's, empty where it
// was removed): the items met by each of `areas`, and the topmost item at `probes` random points
// of `extent`.
void expectScanAnswers(const SpatialIndex& index, const QList<QRectF>& filed, std::initializer_list<QRectF> areas,
                       const QRectF& extent, int probes, QRandomGenerator& random) {
  for (const QRectF& area : areas) {
    std::vector<int> expected;
    for (int i = 0; i < filed.size(); ++i)
      if (filed[i].intersects(area)) expected.push_back(i);
    ASSERT_EQ(index.query(area), expected);
  }
  for (int probe = 0; probe < probes; ++probe) {
    const QPointF point(extent.left() + random.bounded(extent.width()), extent.top() + random.bounded(extent.height()));
    int top = -1;
    for (int i = 0; i < filed.size(); ++i)
      if (filed[i].contains(point)) top = i;
    ASSERT_EQ(index.itemAt(point), top);
  }
}

class NodeDragTest : public ::testing::Test {
 protected:
  // root r at (3000, 3000) with children a (3200, 3000) and b (3200, 3200); c under a.
  QList<MapNode> nodes{fixtureNode("r", std::nullopt, "R"), fixtureNode("a", QStringLiteral("r"), "A"),
                       fixtureNode("b", QStringLiteral("r"), "B"), fixtureNode("c", QStringLiteral("a"), "C")};
  QHash<QString, QPointF> positions{{"r", {3000, 3000}}, {"a", {3200, 3000}}, {"b", {3200, 3200}}, {"c", {3400, 3000}}};
  NodeDrag drag;
};

TEST_F(NodeDragTest, ReparentsStrictlyCloserThanEighty) {
  struct Case {
    double distance;
    DropOutcome::Kind kind;
  };
  for (const Case c : {Case{79.9, DropOutcome::Kind::reparent}, Case{80, DropOutcome::Kind::move}}) {
    drag.start("b", nodes, positions, "r");
    // b moves to 79.9 / 80 below a's centre.
    drag.update(QPointF(3200, 3000 + c.distance) - positions["b"]);
    const DropOutcome outcome = drag.end();
    EXPECT_EQ(outcome.kind, c.kind) << c.distance;
    if (c.kind == DropOutcome::Kind::reparent) {
      EXPECT_EQ(outcome.targetId, "a");
      EXPECT_EQ(outcome.nodeIds, QStringList{"b"});
    }
  }
}

TEST_F(NodeDragTest, MovesTheSubtreeRelativeToTheRootAndNeverDropsOnItsOwnBranch) {
  nodes[3].positionX = 400;
  nodes[3].positionY = 0;
  drag.start("a", nodes, positions, "r");
  EXPECT_EQ(drag.draggedIds(), (QSet<QString>{"a", "c"}));
  drag.update({200, 0}); // a lands on c's old centre, which travels with it
  EXPECT_FALSE(drag.dropTargetId());
  const DropOutcome outcome = drag.end();
  ASSERT_EQ(outcome.kind, DropOutcome::Kind::move);
  ASSERT_EQ(outcome.moves.size(), 2);
  EXPECT_EQ(outcome.moves[0], (DroppedPlace{"a", 400, 0, std::nullopt, std::nullopt}));
  EXPECT_EQ(outcome.moves[1], (DroppedPlace{"c", 600, 0, 400.0, 0.0}));
  // Until the reload the dropped nodes stay where they were dropped.
  EXPECT_EQ(drag.shownCentre("c", positions["c"]), QPointF(3600, 3000));
  EXPECT_EQ(drag.shownCentre("b", positions["b"]), positions["b"]);
  drag.clearPending();
  EXPECT_EQ(drag.shownCentre("c", positions["c"]), positions["c"]);
}

TEST_F(NodeDragTest, DroppingOnTheCurrentParentOnlyMoves) {
  drag.start("c", nodes, positions, "r");
  drag.update(QPointF(3210, 3010) - positions["c"]);
  EXPECT_EQ(drag.dropTargetId(), QString("a"));
  EXPECT_EQ(drag.end().kind, DropOutcome::Kind::move);
}

TEST_F(NodeDragTest, DraggingTheRootPansAndNeverTargets) {
  drag.start("r", nodes, positions, "r");
  EXPECT_EQ(drag.draggedIds().size(), 4);
  drag.update({200, 0}); // right onto a's centre
  EXPECT_FALSE(drag.dropTargetId());
  const DropOutcome outcome = drag.end();
  EXPECT_EQ(outcome.kind, DropOutcome::Kind::pan);
  EXPECT_EQ(outcome.panOffset, QPointF(200, 0));
  EXPECT_FALSE(drag.hasPending());
}

TEST_F(NodeDragTest, ARootParentIdNamingTheDraggedBranchLeavesTheRootBehind) {
  nodes[0].parentId = QStringLiteral("a");
  drag.start("a", nodes, positions, "r");
  EXPECT_EQ(drag.draggedIds(), (QSet<QString>{"a", "c"}));
  EXPECT_EQ(subtreeIds("a", nodes, "r"), (QSet<QString>{"a", "c"}));
}

TEST(NodeDrag, TheIndexedTargetSearchAgreesWithAFullScan) {
  QRandomGenerator random(11);
  QList<MapNode> nodes{fixtureNode("r", std::nullopt, "R")};
  QHash<QString, QPointF> positions{{"r", {3000, 3000}}};
  for (int i = 0; i < 300; ++i) {
    const QString id = QStringLiteral("n%1").arg(i);
    nodes.append(fixtureNode(id, QStringLiteral("r"), "N"));
    // On a coarse grid, so that ties happen.
    positions.insert(id, QPointF(2600 + 40 * random.bounded(20), 2600 + 40 * random.bounded(20)));
  }
  for (int probe = 0; probe < 200; ++probe) {
    NodeDrag drag;
    drag.start("n0", nodes, positions, "r");
    const QPointF delta(random.bounded(400.0) - 200, random.bounded(400.0) - 200);
    drag.update(delta);
    const QPointF centre = positions["n0"] + delta;
    std::optional<QString> expected;
    double best = NodeDrag::dropDistance;
    for (const MapNode& node : nodes) {
      if (node.id == "n0") continue;
      const double distance = QLineF(centre, positions[node.id]).length();
      if (distance < best) {
        best = distance;
        expected = node.id;
      }
    }
    EXPECT_EQ(drag.dropTargetId(), expected) << probe;
  }
}

TEST(SpatialIndex, AnswersLikeAFullScanAlsoAfterItemsMovedOrRemoved) {
  SpatialIndex index(100);
  QList<QRectF> rects;
  QRandomGenerator random(7);
  for (int i = 0; i < 500; ++i) {
    const QRectF rect(random.bounded(5000.0), random.bounded(5000.0), 20 + random.bounded(300.0),
                      20 + random.bounded(80.0));
    rects.append(rect);
    index.insert(i, rect);
  }
  const auto expectLikeAFullScan = [&](const char* when) {
    SCOPED_TRACE(when);
    for (const QRectF area : {QRectF(1000, 1000, 600, 400), QRectF(-100, -100, 50, 50), QRectF(-1e5, -1e5, 2e5, 2e5)}) {
      std::vector<int> expected;
      for (int i = 0; i < rects.size(); ++i)
        if (rects[i].intersects(area)) expected.push_back(i);
      EXPECT_EQ(index.query(area), expected);
    }
    for (int probe = 0; probe < 200; ++probe) {
      const QPointF point(random.bounded(5000.0), random.bounded(5000.0));
      int expected = -1;
      for (int i = 0; i < rects.size(); ++i)
        if (rects[i].contains(point)) expected = i;
      EXPECT_EQ(index.itemAt(point), expected);
    }
  };
  expectLikeAFullScan("as inserted");
  // Moved items leave their old cells: small moves, and growth onto a coarser grid level and back.
  for (int i = 0; i < rects.size(); i += 3) {
    const QRectF moved = i % 2 == 0 ? rects[i].translated(random.bounded(400.0) - 200, 150)
                                    : QRectF(rects[i].topLeft(), QSizeF(2000, 40));
    rects[i] = moved;
    index.move(i, moved);
  }
  expectLikeAFullScan("after moves");
  for (int i = 1; i < rects.size(); i += 6) {
    rects[i] = QRectF(rects[i].topLeft(), QSizeF(30, 30));
    index.move(i, rects[i]);
  }
  expectLikeAFullScan("after shrinking back");
  // Removed items (a folded branch) answer nowhere, a scan of every item included, and come back
  // when inserted again under their number; the numbers in between are never filled.
  for (int i = 2; i < rects.size(); i += 4) {
    rects[i] = QRectF();
    index.remove(i);
  }
  expectLikeAFullScan("after removals");
  for (int i = 2; i < rects.size(); i += 8) {
    rects[i] = QRectF(random.bounded(5000.0), random.bounded(5000.0), 60, 30);
    index.insert(i, rects[i]);
  }
  expectLikeAFullScan("after some came back");
  // Renumbered as a patch reshapes the sheet: every seventh item dropped and a new number opened
  // after every fifth, the others keeping their order under their new numbers.
  std::vector<int> numberOf(size_t(rects.size()), -1);
  QList<QRectF> renumbered;
  for (int i = 0; i < rects.size(); ++i) {
    if (i % 5 == 0) renumbered.append(QRectF());
    if (i % 7 == 3) continue;
    numberOf[size_t(i)] = int(renumbered.size());
    renumbered.append(rects[i]);
  }
  rects = renumbered;
  index.renumber(numberOf, int(rects.size()));
  EXPECT_EQ(index.size(), rects.size());
  expectLikeAFullScan("after renumbering");
  for (int i = 0; i < rects.size(); i += 9) {
    if (rects[i].isNull()) {
      rects[i] = QRectF(random.bounded(5000.0), random.bounded(5000.0), 40, 30);
      index.insert(i, rects[i]);
    } else {
      rects[i] = rects[i].translated(35, -20);
      index.move(i, rects[i]);
    }
  }
  expectLikeAFullScan("after renumbered items moved and opened numbers filled");
  // The whole sheet shifted into its margin: every item moves at once, twice over, and what is
  // moved, removed or inserted afterwards is filed in the caller's coordinates as before.
  for (const QPointF shift : {QPointF(137.5, -64.25), QPointF(-2000, 3100)}) {
    index.translate(shift);
    for (QRectF& rect : rects)
      if (!rect.isNull()) rect.translate(shift);
    expectLikeAFullScan("after a translation");
  }
  for (int i = 0; i < rects.size(); i += 10) {
    if (!rects[i].isNull()) {
      EXPECT_EQ(index.rectOf(i), rects[i]);
    }
  }
  for (int i = 1; i < rects.size(); i += 5) {
    if (rects[i].isNull()) {
      rects[i] = QRectF(random.bounded(5000.0), random.bounded(5000.0), 50, 20);
      index.insert(i, rects[i]);
    } else if (i % 2 == 0) {
      rects[i] = QRectF();
      index.remove(i);
    } else {
      rects[i] = rects[i].translated(-300, 45);
      index.move(i, rects[i]);
    }
  }
  expectLikeAFullScan("after items moved, removed and inserted in a translated index");
}

// Moves as a relayout makes them, most a few pixels within the cells the item is filed in, and
// items taken out and moved back in, one near the origin (whose cells are those an empty
// rectangle falls in): the index answers like a full scan and holds a fresh index's entries.
TEST(SpatialIndex, NudgesWithinCellsAndRemovedItemsMovedBackAnswerLikeAFullScan) {
  QRandomGenerator random(11);
  SpatialIndex index(100);
  QList<QRectF> rects;
  for (int i = 0; i < 200; ++i) {
    rects.append(QRectF(random.bounded(3000.0), random.bounded(3000.0), 20 + random.bounded(400.0), 30));
    index.insert(i, rects.last());
  }
  for (int step = 0; step < 200; ++step) {
    SCOPED_TRACE(step);
    for (int i = 0; i < rects.size(); ++i) {
      const int what = random.bounded(12);
      if (what == 0 && !rects[i].isNull()) {
        rects[i] = QRectF();
        index.remove(i);
      } else if (rects[i].isNull()) {
        rects[i] = random.bounded(2) == 0 ? QRectF(5, 5, 20, 20) : QRectF(random.bounded(3000.0), 40, 60, 30);
        index.move(i, rects[i]);
      } else if (what < 5) {
        rects[i].translate(random.bounded(30.0) - 15, random.bounded(30.0) - 15);
        index.move(i, rects[i]);
      }
    }
    SpatialIndex fresh(100);
    for (int i = 0; i < rects.size(); ++i)
      if (!rects[i].isNull()) fresh.insert(i, rects[i]);
    ASSERT_EQ(index.entryCount(), fresh.entryCount());
    for (const QRectF area : {QRectF(0, 0, 60, 60), QRectF(1000, 1000, 500, 300), QRectF(-1e5, -1e5, 2e5, 2e5)}) {
      std::vector<int> expected;
      for (int i = 0; i < rects.size(); ++i)
        if (rects[i].intersects(area)) expected.push_back(i);
      ASSERT_EQ(index.query(area), expected);
    }
    for (int probe = 0; probe < 20; ++probe) {
      const QPointF point = probe == 0 ? QPointF(10, 10) : QPointF(random.bounded(3000.0), random.bounded(3000.0));
      int top = -1;
      for (int i = 0; i < rects.size(); ++i)
        if (rects[i].contains(point)) top = i;
      ASSERT_EQ(index.itemAt(point), top);
    }
  }
}

// A renumbering that empties many cells (a branch of nodes one to a cell removed): every item
// left answers under its new number. Where an emptied cell sits in the index's hash table
// decides whether erasing it during the walk would make the walk meet a cell twice, and that
// hangs on the cell keys and the process's hash seed, so many layouts are tried.
TEST(SpatialIndex, ARenumberingThatEmptiesCellsAnswersLikeAFullScan) {
  QRandomGenerator random(11);
  for (int layout = 0; layout < 600; ++layout) {
    SCOPED_TRACE(layout);
    SpatialIndex index(100);
    QList<QRectF> rects;
    for (int i = 0; i < 300; ++i) {
      const QRectF rect(100 * random.bounded(30) + 10, 100 * random.bounded(30) + 10, 40, 30);
      rects.append(rect);
      index.insert(i, rect);
    }
    std::vector<int> numberOf(size_t(rects.size()), -1);
    QList<QRectF> renumbered;
    for (int i = 0; i < rects.size(); ++i) {
      if (random.bounded(2) == 0) continue;
      numberOf[size_t(i)] = int(renumbered.size());
      renumbered.append(rects[i]);
    }
    index.renumber(numberOf, int(renumbered.size()));
    for (int i = 0; i < renumbered.size(); ++i) {
      std::vector<int> expected;
      for (int j = 0; j < renumbered.size(); ++j)
        if (renumbered[j].intersects(renumbered[i])) expected.push_back(j);
      ASSERT_EQ(index.query(renumbered[i]), expected) << i;
    }
  }
}

// A chain of reshapes as a session of edits makes them (numbers opened and filled, items dropped,
// moved and taken out), long enough for the keys dropped to outnumber those in use many times
// over: the index answers like a full scan and holds the entries a fresh index of the same items
// holds, at every step.
TEST(SpatialIndex, AChainOfRenumberingsAnswersLikeAFullScanAndLeavesNothingBehind) {
  QRandomGenerator random(5);
  SpatialIndex index(100);
  QList<QRectF> rects;
  const auto someRect = [&] {
    return QRectF(random.bounded(4000.0), random.bounded(4000.0), 20 + random.bounded(500.0), 20 + random.bounded(60.0));
  };
  for (int i = 0; i < 120; ++i) {
    rects.append(someRect());
    index.insert(i, rects.last());
  }
  for (int step = 0; step < 300; ++step) {
    SCOPED_TRACE(step);
    std::vector<int> numberOf(size_t(rects.size()), -1);
    QList<QRectF> next;
    for (int i = 0; i < rects.size(); ++i) {
      if (random.bounded(40) == 0) next.append(QRectF()); // a number opened for an added item
      if (random.bounded(25) == 0) continue;               // dropped
      numberOf[size_t(i)] = int(next.size());
      next.append(rects[i]);
    }
    rects = next;
    index.renumber(numberOf, int(rects.size()));
    for (int i = 0; i < rects.size(); ++i) {
      if (rects[i].isNull() || random.bounded(30) == 0) {
        const bool fill = rects[i].isNull();
        rects[i] = someRect();
        fill ? index.insert(i, rects[i]) : index.move(i, rects[i]);
      } else if (random.bounded(60) == 0) {
        rects[i] = QRectF();
        index.remove(i);
      }
    }
    ASSERT_EQ(index.size(), rects.size());
    SpatialIndex fresh(100);
    for (int i = 0; i < rects.size(); ++i)
      if (!rects[i].isNull()) fresh.insert(i, rects[i]);
    ASSERT_EQ(index.entryCount(), fresh.entryCount());
    for (const QRectF area : {QRectF(1000, 1000, 700, 500), QRectF(-1e5, -1e5, 2e5, 2e5)}) {
      std::vector<int> expected;
      for (int i = 0; i < rects.size(); ++i)
        if (rects[i].intersects(area)) expected.push_back(i);
      ASSERT_EQ(index.query(area), expected);
    }
    const QPointF point(random.bounded(4000.0), random.bounded(4000.0));
    int top = -1;
    for (int i = 0; i < rects.size(); ++i)
      if (rects[i].contains(point)) top = i;
    ASSERT_EQ(index.itemAt(point), top);
    for (int i = 0; i < rects.size(); i += 7) ASSERT_EQ(index.rectOf(i), rects[i]);
  }
}

// A copy of an index (a connector layer refiled from the one shown) shares what it does not write:
// edits of the copy, across every part of the plane, leave the original answering as before, and
// each answers like a full scan of its own rectangles.
TEST(SpatialIndex, AnEditedCopyLeavesTheOriginalAsItWas) {
  QRandomGenerator random(3);
  const auto someRect = [&] {
    return QRectF(-3000 + random.bounded(9000.0), -3000 + random.bounded(9000.0), 20 + random.bounded(900.0),
                  20 + random.bounded(90.0));
  };
  QList<QRectF> rects;
  SpatialIndex original(100);
  for (int i = 0; i < 800; ++i) {
    rects.append(someRect());
    original.insert(i, rects.last());
  }
  const auto expectAsScanned = [&](const SpatialIndex& index, const QList<QRectF>& filed) {
    expectScanAnswers(index, filed,
                      {QRectF(-500, -500, 900, 700), QRectF(2000, 3000, 300, 2000), QRectF(-1e5, -1e5, 2e5, 2e5)},
                      QRectF(-3000, -3000, 9000, 9000), 50, random);
  };
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    SpatialIndex copy = original;
    QList<QRectF> copied;
    std::vector<int> numberOf(size_t(rects.size()), -1);
    for (int i = 0; i < rects.size(); ++i) {
      if (random.bounded(10) == 0) continue; // dropped
      numberOf[size_t(i)] = int(copied.size());
      copied.append(rects[i]);
    }
    copy.renumber(numberOf, int(copied.size()));
    for (int i = 0; i < copied.size(); ++i) {
      if (random.bounded(5) == 0) {
        copied[i] = someRect();
        copy.move(i, copied[i]);
      } else if (random.bounded(20) == 0) {
        copied[i] = QRectF();
        copy.remove(i);
      }
    }
    expectAsScanned(copy, copied);
    expectAsScanned(original, rects);
    // The next round edits a copy of this one's result.
    original = copy;
    rects = copied;
  }
}

// Nudges of a copy as a relayout makes them, each crossing into some of the neighbouring cells
// and out of others on the same grid level, with growth onto another level now and then: the copy
// holds a fresh index's entries and answers like a full scan, and the index it was copied from
// answers as it did.
TEST(SpatialIndex, ACopyNudgedAcrossCellEdgesHoldsAFreshIndexsEntriesAndLeavesTheOriginal) {
  QRandomGenerator random(17);
  SpatialIndex original(256);
  QList<QRectF> rects;
  for (int i = 0; i < 600; ++i) {
    rects.append(QRectF(random.bounded(6000.0), random.bounded(6000.0), 40 + random.bounded(200.0), 30 + random.bounded(20.0)));
    original.insert(i, rects.last());
  }
  const auto expectAsFresh = [&](const SpatialIndex& index, const QList<QRectF>& filed) {
    SpatialIndex fresh(256);
    for (int i = 0; i < filed.size(); ++i)
      if (!filed[i].isNull()) fresh.insert(i, filed[i]);
    ASSERT_EQ(index.entryCount(), fresh.entryCount());
    expectScanAnswers(index, filed,
                      {QRectF(1000, 1000, 700, 500), QRectF(250, 250, 20, 20), QRectF(-1e5, -1e5, 2e5, 2e5)},
                      QRectF(0, 0, 6000, 6000), 40, random);
  };
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    SpatialIndex copy = original;
    QList<QRectF> copied = rects;
    for (int i = 0; i < copied.size(); ++i) {
      const int what = random.bounded(10);
      if (what < 6) {
        // Up to a cell's width either way, so some cross one edge, some two, some none.
        copied[i].translate(random.bounded(300.0) - 150, random.bounded(300.0) - 150);
      } else if (what == 6) {
        copied[i].setWidth(copied[i].width() < 256 ? 400 : 100);
      } else {
        continue;
      }
      copy.move(i, copied[i]);
    }
    expectAsFresh(copy, copied);
    expectAsFresh(original, rects);
    original = copy;
    rects = copied;
  }
}

// Thousands of moves filed at once over threads, in no particular order, on a copy of an index
// moved by a shift: nudges within and across cell edges, moves across levels, removed items moved
// back, items never filed and moves to where an item stands. The copy holds what moving the items
// one by one leaves and answers like a full scan; the original answers as before.
TEST(SpatialIndex, MovesFiledAtOnceOverThreadsAnswerAsMovesOneByOne) {
  QRandomGenerator random(23);
  constexpr int count = 14000;
  const QRectF extent(0, 0, 20000, 20000);
  SpatialIndex original(256);
  QList<QRectF> rects;
  for (int i = 0; i < count; ++i) {
    rects.append(QRectF(random.bounded(20000.0), random.bounded(20000.0), 40 + random.bounded(200.0), 30 + random.bounded(20.0)));
    if (i % 50 == 17)
      rects.last() = QRectF();
    else
      original.insert(i, rects.last());
  }
  for (int i = 0; i < count; i += 97) {
    original.remove(i);
    rects[i] = QRectF();
  }
  original.translate({13.5, -7.25});
  for (QRectF& rect : rects)
    if (!rect.isNull()) rect.translate(13.5, -7.25);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    SpatialIndex batched = original;
    SpatialIndex oneByOne = original;
    QList<QRectF> moved = rects;
    std::vector<std::pair<int, QRectF>> moves;
    for (int i = 0; i < count; ++i) {
      const int what = random.bounded(10);
      QRectF to = moved[i].isNull() ? QRectF(random.bounded(20000.0), random.bounded(20000.0), 60, 30) : moved[i];
      if (what < 6)
        to.translate(random.bounded(600.0) - 300, random.bounded(600.0) - 300);
      else if (what == 6)
        to.setWidth(to.width() < 256 ? 400 : 100);
      else if (what != 7 || moved[i].isNull())
        continue;
      moves.emplace_back(i, to);
      moved[i] = to;
    }
    std::shuffle(moves.begin(), moves.end(), std::mt19937(unsigned(round)));
    ASSERT_GT(moves.size(), 2u * 4096u); // three parts at least
    batched.moveAll(moves, test::runOnThreads);
    for (const auto& [item, rect] : moves) oneByOne.move(item, rect);
    ASSERT_EQ(batched.entryCount(), oneByOne.entryCount());
    for (int i = 0; i < count; ++i) ASSERT_EQ(batched.rectOf(i), oneByOne.rectOf(i)) << i;
    expectScanAnswers(batched, moved,
                      {QRectF(1000, 1000, 700, 500), QRectF(250, 250, 20, 20), QRectF(5000, -500, 3000, 21000),
                       QRectF(-1e5, -1e5, 2e5, 2e5)},
                      extent, 200, random);
    expectScanAnswers(original, rects, {QRectF(1000, 1000, 700, 500), QRectF(5000, -500, 3000, 21000)}, extent, 50,
                      random);
    original = batched;
    rects = moved;
  }
}

TEST(SpatialIndex, LongRectanglesTakeABoundedNumberOfCellsAndAnswerLikeAFullScan) {
  // The connectors of a flat sheet: from the root to each of thousands of children in one column.
  SpatialIndex index(256);
  QList<QRectF> rects;
  for (int i = 0; i < 4000; ++i) {
    const double y = 3000 + (i - 2000) * 50.0;
    rects.append(QRectF(QPointF(3000, 3000), QPointF(3300, y)).normalized());
    index.insert(i, rects.last());
  }
  EXPECT_LE(index.entryCount(), 4 * rects.size());
  for (const QRectF area : {QRectF(2900, 2900, 1400, 900), QRectF(3200, -90000, 1400, 900),
                            QRectF(3250, 50000, 10, 10), QRectF(-1e6, -1e6, 2e6, 2e6)}) {
    std::vector<int> expected;
    for (int i = 0; i < rects.size(); ++i)
      if (rects[i].intersects(area)) expected.push_back(i);
    EXPECT_EQ(index.query(area), expected);
  }
  for (const QPointF point : {QPointF(3100, 2000), QPointF(3299, -96000), QPointF(2000, 3000)}) {
    int expected = -1;
    for (int i = 0; i < rects.size(); ++i)
      if (rects[i].contains(point)) expected = i;
    EXPECT_EQ(index.itemAt(point), expected);
  }
}

} // namespace
} // namespace corvane
