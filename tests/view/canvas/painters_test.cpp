#include "canvas_fixture.h"
#include "view/paint/centre_box_writes.h"
#include "view/paint/connector_path.h"
#include "view/paint/edge_painter.h"
#include "view/paint/hex_color.h"
#include "view/paint/node_borders.h"
#include "view/paint/node_outline_painters.h"
#include "view/paint/node_shape_path.h"
#include "view/paint/sharded_by_id.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace corvane {
namespace {

// Copies of a map of node centres edited in turn, as each edge layer edits the one before: each
// copy holds exactly what was written to it (overwrites, removals, ids it never held), the map it
// was copied from keeps what it held, and a map equals one built afresh from the same entries in
// another order.
TEST(ShardedById, EditedCopiesLeaveEachEarlierMapAsItWas) {
  QRandomGenerator random(17);
  const auto expectHolds = [](const ShardedById<QPointF>& map, const QHash<QString, QPointF>& expected) {
    ASSERT_EQ(map.size(), expected.size());
    for (auto entry = expected.cbegin(); entry != expected.cend(); ++entry) {
      ASSERT_TRUE(map.contains(entry.key())) << entry.key().toStdString();
      ASSERT_EQ(map.value(entry.key()), entry.value()) << entry.key().toStdString();
    }
    qsizetype visited = 0;
    map.forEach([&](const QString& id, QPointF value) {
      ++visited;
      EXPECT_EQ(expected.value(id, QPointF(-1, -1)), value) << id.toStdString();
    });
    EXPECT_EQ(visited, expected.size());
  };
  const auto someId = [&] { return QStringLiteral("n%1").arg(random.bounded(3000)); };
  ShardedById<QPointF> map;
  QHash<QString, QPointF> held;
  for (int i = 0; i < 2000; ++i) {
    const QString id = someId();
    map.insert(id, QPointF(i, -i));
    held.insert(id, QPointF(i, -i));
  }
  std::vector<std::pair<ShardedById<QPointF>, QHash<QString, QPointF>>> versions{{map, held}};
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    ShardedById<QPointF> next = versions.back().first;
    QHash<QString, QPointF> nextHeld = versions.back().second;
    for (int step = 0; step < 40; ++step) {
      const QString id = someId();
      if (random.bounded(3) == 0) {
        EXPECT_EQ(next.remove(id), nextHeld.remove(id));
      } else {
        const QPointF value(round, step);
        next.insert(id, value);
        nextHeld.insert(id, value);
      }
    }
    next.forEachValue([&](const QString& id, QPointF& value) {
      if (id.endsWith(QLatin1Char('7'))) value += QPointF(0.5, 0);
    });
    for (auto entry = nextHeld.begin(); entry != nextHeld.end(); ++entry)
      if (entry.key().endsWith(QLatin1Char('7'))) *entry += QPointF(0.5, 0);
    versions.emplace_back(next, nextHeld);
    for (const auto& [version, expected] : versions) expectHolds(version, expected);
    ShardedById<QPointF> afresh;
    QStringList ids = nextHeld.keys();
    std::sort(ids.begin(), ids.end(), std::greater<>());
    for (const QString& id : ids) afresh.insert(id, nextHeld.value(id));
    EXPECT_TRUE(afresh == next);
    EXPECT_FALSE(versions.front().first == next);
  }
}

// A walk over one map paired with another of the same ids: each entry meets the other map's
// entry of its own id, whether the two were filled in the same turns (as a layer's centres and
// boxes are), in other turns, edited apart, or hold ids the other lacks; and the walk's writes
// land in the map walked only.
TEST(ShardedById, AWalkPairedWithAnotherMapMeetsTheEntryOfEachId) {
  QRandomGenerator random(5);
  const auto idOf = [](int n) { return QStringLiteral("n%1").arg(n); };
  struct Case {
    const char* name;
    bool sameTurns;
    int editsApart;
  };
  for (const Case& c : {Case{"same turns", true, 0}, Case{"same turns, edited apart", true, 300},
                        Case{"other turns", false, 0}}) {
    SCOPED_TRACE(c.name);
    ShardedById<QRectF> walked;
    ShardedById<QPointF> other;
    QList<int> order;
    for (int i = 0; i < 3000; ++i) order.append(i);
    for (const int i : order) walked.insert(idOf(i), QRectF(i, 0, 1, 1));
    if (!c.sameTurns) std::reverse(order.begin(), order.end());
    for (const int i : order) other.insert(idOf(i), QPointF(i, -i));
    for (int k = 0; k < c.editsApart; ++k) {
      const int i = int(random.bounded(3500));
      if (random.bounded(2) == 0)
        other.remove(idOf(i));
      else
        other.insert(idOf(i), QPointF(i, -i));
    }
    const ShardedById<QRectF> before = walked;
    qsizetype visited = 0;
    walked.forEachValueWith(other, [&](const QString& id, QRectF& box, const QPointF* with) {
      ++visited;
      const QPointF* expected = other.find(id);
      ASSERT_EQ(with == nullptr, expected == nullptr) << id.toStdString();
      if (with) {
        EXPECT_EQ(*with, *expected) << id.toStdString();
        box.moveTopLeft(*with);
      }
    });
    EXPECT_EQ(visited, walked.size());
    walked.forEach([&](const QString& id, const QRectF& box) {
      if (const QPointF* with = other.find(id)) {
        EXPECT_EQ(box.topLeft(), *with) << id.toStdString();
      }
    });
    EXPECT_TRUE(before.value(idOf(7)) == QRectF(7, 0, 1, 1));
  }
}

// The centres and boxes of an edit written shard by shard over threads, with every entry shifted
// into a new margin first or not: overwrites, new ids and drops, few (written on the caller's
// thread) and thousands (over threads). Each map holds, bit for bit, what writing the entries one by
// one on one thread leaves, and the maps they were copied from keep what they held. The writes are
// gathered whole and in pieces joined after (pieces of pieces too), an id written again in a later
// piece holding its later value.
TEST(CentreBoxWrites, WrittenShardByShardOverThreadsHoldWhatWritesOneByOneLeave) {
  QRandomGenerator random(31);
  QStringList ids;
  AnchorMap centres;
  BoxMap boxes;
  for (int i = 0; i < 20000; ++i) {
    ids.append(QStringLiteral("n%1").arg(i));
    const QPointF centre(random.bounded(9000.0) - 300.1, random.bounded(70000.0) - 0.7);
    centres.insert(ids.last(), centre);
    boxes.insert(ids.last(), boxAround(centre, QSizeF(40 + random.bounded(200.0), 30.3)));
  }
  for (int i = 0; i < 3000; ++i) ids.append(QStringLiteral("added%1").arg(i));
  const AnchorMap centresBefore = centres;
  const BoxMap boxesBefore = boxes;
  const auto expectBits = [](const auto& map, const auto& expected) {
    ASSERT_EQ(map.size(), expected.size());
    map.forEach([&](const QString& id, const auto& value) {
      const auto* other = expected.find(id);
      ASSERT_TRUE(other) << id.toStdString();
      ASSERT_EQ(std::memcmp(&value, other, sizeof(value)), 0) << id.toStdString();
    });
  };
  for (const QPointF shift : {QPointF(), QPointF(0.1, -37.3)}) {
    for (const auto& [count, pieces] : {std::pair(100, 1), std::pair(9000, 1), std::pair(9000, 4)}) {
      SCOPED_TRACE(testing::Message() << "shift " << shift.x() << ", " << count << " writes in " << pieces);
      AnchorMap written = centresBefore;
      BoxMap writtenBoxes = boxesBefore;
      AnchorMap expected = centresBefore;
      BoxMap expectedBoxes = boxesBefore;
      if (!shift.isNull()) {
        expected.forEachValue([&](const QString&, QPointF& centre) { centre += shift; });
        expectedBoxes.forEachValue([&](const QString& id, QRectF& box) {
          box = boxAround(*expected.find(id), box.size());
        });
      }
      std::vector<CentreBoxWrites> gathered(static_cast<size_t>(pieces));
      for (int k = 0; k < count; ++k) {
        CentreBoxWrites& writes = gathered[size_t(k * pieces / count)];
        const QString& id = ids[int(random.bounded(ids.size()))];
        if (random.bounded(8) == 0) {
          writes.drop(id);
          expected.remove(id);
          expectedBoxes.remove(id);
        } else {
          const QPointF centre(random.bounded(9000.0) + 0.3, random.bounded(70000.0) - 11.9);
          const QRectF box = boxAround(centre, QSizeF(55.5, 30.3));
          writes.place(id, centre, box);
          expected.insert(id, centre);
          expectedBoxes.insert(id, box);
        }
      }
      for (int piece = pieces - 1; piece > 0; --piece) gathered[size_t(piece - 1)].append(std::move(gathered[size_t(piece)]));
      const CentreBoxWrites& writes = gathered[0];
      EXPECT_EQ(writes.size(), size_t(count));
      writes.writeInto(written, writtenBoxes, shift, test::runOnThreads);
      expectBits(written, expected);
      expectBits(writtenBoxes, expectedBoxes);
      EXPECT_EQ(centres.size(), 20000);
      expectBits(centresBefore, centres);
      expectBits(boxesBefore, boxes);
    }
  }
}

TEST(HexColor, ReadsSixAndEightDigitsAndRejectsTheRest) {
  EXPECT_EQ(parseHexColor(QStringLiteral("#ff0000")), QColor(255, 0, 0));
  EXPECT_EQ(parseHexColor(QStringLiteral("ff0000")), QColor(255, 0, 0));
  EXPECT_EQ(parseHexColor(QStringLiteral("#80FF0000")), QColor(255, 0, 0, 0x80));
  for (const char* bad : {"#fff", "#GG0000", "", "#12345", "##"})
    EXPECT_FALSE(parseHexColor(QString::fromLatin1(bad))) << bad;
  EXPECT_FALSE(parseHexColor(std::nullopt));
}

TEST(ConnectorPath, IsOneCubicWithHorizontalTangents) {
  const QPainterPath path = connectorPath({0, 0}, {100, 50});
  ASSERT_EQ(path.elementCount(), 4);
  EXPECT_EQ(QPointF(path.elementAt(1)), QPointF(60, 0));
  EXPECT_EQ(QPointF(path.elementAt(2)), QPointF(40, 50));
  EXPECT_EQ(QPointF(path.elementAt(3)), QPointF(100, 50));
}

// The visible pieces of a dashed path as (start x, end x) along a horizontal line.
QList<std::pair<double, double>> pieces(const QPainterPath& path) {
  QList<std::pair<double, double>> out;
  for (const QPolygonF& contour : path.toSubpathPolygons()) out.append({contour.first().x(), contour.last().x()});
  return out;
}

TEST(DashPath, WalksEachContourFromAVisiblePiece) {
  QPainterPath twoLines;
  twoLines.moveTo(0, 0);
  twoLines.lineTo(9, 0);
  twoLines.moveTo(100, 0);
  twoLines.lineTo(105, 0);
  const auto closeDots = pieces(dashPath(twoLines, DashPattern::closeDots));
  const QList<std::pair<double, double>> expected{{0, 2}, {4, 6}, {8, 9}, {100, 102}, {104, 105}};
  EXPECT_EQ(closeDots, expected);
  EXPECT_EQ(pieces(dashPath(twoLines, DashPattern::dashed)).first(), std::pair(0.0, 8.0));
  EXPECT_EQ(pieces(dashPath(twoLines, DashPattern::dotted)).size(), 2 + 1);
  EXPECT_EQ(dashPath(twoLines, DashPattern::solid), twoLines);
}

TEST(NodeShapePath, HexagonInsetIsHalfTheHeightOrAThirdOfTheWidth) {
  EXPECT_DOUBLE_EQ(hexagonInset({300, 40}), 20);
  EXPECT_DOUBLE_EQ(hexagonInset({45, 40}), 15);
  const QPainterPath hexagon = nodeShapePath(NodeShape::hexagon, {300, 40});
  EXPECT_EQ(QPointF(hexagon.elementAt(1)), QPointF(20, 0));
}

TEST(NodeShapePath, CalloutHasA42PxBodyAndATailToTheBottom) {
  const QPainterPath callout = nodeShapePath(NodeShape::callout, {120, 50});
  EXPECT_DOUBLE_EQ(callout.boundingRect().bottom(), 50);
  EXPECT_TRUE(callout.contains(QPointF(60, 41)));
  EXPECT_FALSE(callout.contains(QPointF(60, 44))); // below the body, away from the tail
  EXPECT_TRUE(callout.contains(QPointF(14, 46)));  // inside the tail on the left
}

TEST(NodeShapePath, SlantedShapesAndTheBoxShapes) {
  EXPECT_EQ(QPointF(nodeShapePath(NodeShape::parallelogram, {100, 40}).elementAt(0)), QPointF(12, 0));
  EXPECT_EQ(QPointF(nodeShapePath(NodeShape::diamond, {100, 40}).elementAt(0)), QPointF(50, 0));
  EXPECT_EQ(nodeShapePath(NodeShape::roundRect, {100, 40}).boundingRect(), QRectF(0, 0, 100, 40));
}

QImage blank(QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  return image;
}

bool isWhite(const QImage& image, int x, int y) { return image.pixelColor(x, y) == QColor(Qt::white); }

TEST(NodeShapeBorder, StrokesInsideTheRectangle) {
  const NodeShapeBorder border(NodeShape::diamond, {Qt::black, 2, true});
  EXPECT_EQ(QPointF(border.innerPath({0, 0, 100, 40}).elementAt(0)), QPointF(50, 2));
  QImage image = blank({100, 40});
  {
    QPainter painter(&image);
    border.paint(painter, {0, 0, 100, 40});
  }
  EXPECT_FALSE(isWhite(image, 50, 1)); // the top corner of the diamond deflated by 1
  EXPECT_TRUE(isWhite(image, 50, 20));
  QImage none = blank({100, 40});
  {
    QPainter painter(&none);
    NodeShapeBorder(NodeShape::diamond, {Qt::black, 0, true}).paint(painter, {0, 0, 100, 40});
    NodeShapeBorder(NodeShape::diamond, {Qt::black, 2, false}).paint(painter, {0, 0, 100, 40});
  }
  EXPECT_EQ(none, blank({100, 40}));
}

TEST(DashedNodeBorder, LeavesGapsAlongTheOutline) {
  const DashedNodeBorder border({std::nullopt, 0}, {Qt::black, 2, true}, DashPattern::dashed);
  QImage image = blank({100, 40});
  {
    QPainter painter(&image);
    border.paint(painter, {0, 0, 100, 40});
  }
  // Along the top edge (y = 1): on 8, off 5 from the corner.
  EXPECT_FALSE(isWhite(image, 4, 1));
  EXPECT_TRUE(isWhite(image, 11, 1));
  EXPECT_FALSE(isWhite(image, 16, 1));
  EXPECT_EQ(border.scale(2).innerPath({0, 0, 100, 40}).boundingRect(), QRectF(4, 4, 92, 32));
}

TEST(OutlinePainters, CloudAndMarkOutlineSitOutsideTheNode) {
  EXPECT_EQ(NodeCloudPainter::cloudPath({100, 40}).boundingRect().toAlignedRect(), QRect(-3, -3, 106, 46));
  EXPECT_EQ(AnalysisMarkOutlinePainter::outlinePath({100, 40}).boundingRect(), QRectF(-8, -8, 116, 56));
  EXPECT_TRUE(NodeCloudPainter(Qt::red).shouldRepaint(NodeCloudPainter(Qt::blue)));
  EXPECT_FALSE(AnalysisMarkOutlinePainter(Qt::red).shouldRepaint(AnalysisMarkOutlinePainter(Qt::red)));
}

TEST(ArrowMarks, EachEndHasItsOwnPaintTargetFirst) {
  RelationStyle style;
  style.startArrow = ArrowType::circle;
  style.endArrow = ArrowType::defaultArrow;
  const auto marks = relationArrowMarks(style, {0, 0}, {100, 0});
  ASSERT_EQ(marks.size(), 2);
  EXPECT_FALSE(marks[0].filled);
  EXPECT_EQ(marks[0].path.pointAtPercent(0.5), QPointF(100, 0)); // the open head at the target
  EXPECT_TRUE(marks[1].filled);
  EXPECT_EQ(marks[1].path.boundingRect(), QRectF(-4, -4, 8, 8));
  style.startArrow = ArrowType::none;
  style.endArrow = ArrowType::square;
  ASSERT_EQ(relationArrowMarks(style, {0, 0}, {100, 0}).size(), 1);
  EXPECT_EQ(relationArrowMarks(style, {0, 0}, {100, 0})[0].path.boundingRect(), QRectF(96, -4, 8, 8));
}

EdgePainterInput edgeInput(QList<MapNode> nodes, QList<MapRelation> relations, AnchorMap anchors) {
  return {std::make_shared<const QList<MapNode>>(std::move(nodes)),
          std::move(relations),
          std::make_shared<const AnchorMap>(std::move(anchors)),
          1,
          Qt::black,
          Qt::blue,
          {}};
}

MapNode node(const QString& id, const std::optional<QString>& parent) {
  MapNode n;
  n.id = id;
  n.parentId = parent;
  return n;
}

TEST(EdgePainter, AnOpenArrowAfterAFilledEndStaysOpen) {
  MapRelation relation;
  relation.sourceId = QStringLiteral("a");
  relation.targetId = QStringLiteral("b");
  // The filled circle at the target is drawn first; the open head at the source comes after it.
  relation.style.endArrow = ArrowType::circle;
  relation.style.startArrow = ArrowType::defaultArrow;
  relation.style.width = 1;
  const EdgePainter painter(
      edgeInput({}, {relation}, {{QStringLiteral("a"), {10, 30}}, {QStringLiteral("b"), {90, 30}}}));
  QImage image = blank({100, 60});
  {
    QPainter p(&image);
    painter.paint(p);
  }
  EXPECT_FALSE(isWhite(image, 90, 30)); // the filled circle
  EXPECT_FALSE(isWhite(image, 18, 26)); // on a wing of the open head
  EXPECT_TRUE(isWhite(image, 17, 28));  // between the wings: the open head is not filled
}

TEST(EdgePainter, SkipsRootsAndMissingAnchors) {
  const QList<MapNode> nodes{node(QStringLiteral("r"), std::nullopt),
                             node(QStringLiteral("a"), QStringLiteral("gone"))};
  const EdgePainter painter(edgeInput(nodes, {}, {{QStringLiteral("r"), {10, 10}}, {QStringLiteral("a"), {80, 40}}}));
  QImage image = blank({100, 60});
  {
    QPainter p(&image);
    painter.paint(p);
  }
  EXPECT_EQ(image, blank({100, 60}));
  const EdgePainter connected(
      edgeInput({node(QStringLiteral("r"), std::nullopt), node(QStringLiteral("a"), QStringLiteral("r"))}, {},
                {{QStringLiteral("r"), {10, 10}}, {QStringLiteral("a"), {80, 40}}}));
  {
    QPainter p(&image);
    connected.paint(p);
  }
  EXPECT_NE(image, blank({100, 60}));
}

// The raster engine fills the outline of a pen wider than a device pixel and draws a thinner one
// with a line stroker of its own: only the first is filled through a built outline, and a scale
// near the pen's pixel width is left to the engine.
TEST(EdgePainter, StrokesThroughOutlinesOnlyPensClearlyWiderThanAPixel) {
  const struct {
    QTransform shown;
    bool outlines;
  } cases[]{{QTransform(), true},
            {QTransform(2, 0, 0, 2, 10.5, -3), true},
            {QTransform(0.7, 0, 0, 0.7, 0, 0), true},
            {QTransform(2.0 / 3, 0, 0, 2.0 / 3, 0, 0), false},
            {QTransform(0.668, 0, 0, 0.668, 0, 0), false},
            {QTransform(0.5, 0, 0, 0.5, 0, 0), false},
            {QTransform(1, 0, 0, 2, 0, 0), false},
            {QTransform().rotate(30), false}};
  for (const auto& c : cases)
    EXPECT_EQ(EdgePainter::strokedThroughOutlines(c.shown), c.outlines) << c.shown.m11() << ", " << c.shown.m22();
}

// A fan of connectors filled through the outlines built for a frame shows, byte for byte, what
// stroking each one shows: at whole and odd offsets, zoomed in, just past the pen's pixel width,
// with curves long enough to be cut to the pieces near the view, in two colours, over a part of
// the frame as a band paints it and over all of it.
TEST(EdgePainter, AConnectorFilledThroughItsOutlineShowsWhatItsStrokeShows) {
  QList<MapNode> nodes{node(QStringLiteral("root"), std::nullopt)};
  AnchorMap anchors{{QStringLiteral("root"), {0.3, 0.6}}};
  EdgePainterInput input = edgeInput({}, {}, {});
  for (int i = 0; i < 300; ++i) {
    const QString id = QStringLiteral("n%1").arg(i);
    nodes.append(node(id, QStringLiteral("root")));
    anchors.insert(id, {(i % 2 ? 1 : -1) * (180 + i % 7 * 13.25), (i - 150) * (i % 5 ? 7.5 : 131.3)});
    if (i % 3 == 0) input.connectorColors.insert(id, QColor(0xd0, 0x40, 0x20));
  }
  input.nodes = std::make_shared<const QList<MapNode>>(nodes);
  input.anchors = std::make_shared<const AnchorMap>(anchors);
  const EdgePainter edges(std::move(input));
  const QSize size(360, 240);
  const QTransform views[]{QTransform::fromTranslate(180, 120), QTransform(1, 0, 0, 1, 180 + 1.0 / 128, 119.5),
                           QTransform(2, 0, 0, 2, 170.25, 110.75), QTransform(1.37, 0, 0, 1.37, 181.3, 121.7),
                           QTransform(0.68, 0, 0, 0.68, 180.5, 120.5)};
  for (const QTransform& shown : views) {
    SCOPED_TRACE(testing::Message() << "scale " << shown.m11() << " at " << shown.dx() << ", " << shown.dy());
    ASSERT_TRUE(EdgePainter::strokedThroughOutlines(shown));
    const QRectF visible = shown.inverted().mapRect(QRectF(QPointF(0, 0), size));
    for (const QRectF& part : {visible, shown.inverted().mapRect(QRectF(0, 70, 360, 50))}) {
      const std::vector<QRectF> areas{part};
      const std::vector<int> drawn = edges.connectorsDrawn(visible, areas);
      ASSERT_GT(drawn.size(), 100u);
      std::map<int, OutlineRows> outlines;
      for (const int slot : drawn) outlines[slot] = OutlineRows(edges.connectorOutline(slot, visible));
      const auto paintedWith = [&](const ConnectorOutlineOf& through) {
        QImage image = blank(size);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(shown);
        edges.strokeConnectors(painter, visible, drawn, through);
        return image;
      };
      EXPECT_EQ(paintedWith([&](int slot) { return &outlines.at(slot); }), paintedWith({}));
    }
  }
}

TEST(EdgePainter, ALayerSharingItsConnectorsKeepsItsKeyOnlyWhileItsRelationsAreDrawnAlike) {
  const QString a = QStringLiteral("a"), b = QStringLiteral("b"), c = QStringLiteral("c");
  MapRelation relation;
  relation.sourceId = a;
  relation.targetId = b;
  EdgePainterInput input = edgeInput({node(a, std::nullopt), node(b, a), node(c, a)}, {relation},
                                     {{a, {10, 30}}, {b, {90, 30}}, {c, {90, 80}}});
  input.nodeBoxes = std::make_shared<const BoxMap>(
      BoxMap{{a, QRectF(0, 20, 20, 20)}, {b, QRectF(80, 20, 20, 20)}, {c, QRectF(80, 70, 20, 20)}});
  const EdgePainter first(input);
  EXPECT_NE(EdgePainter(input).layerKey(), first.layerKey()) << "a layer resolved afresh gets a key of its own";

  const auto withBox = [&](const QString& id, QRectF box) {
    EdgePainterInput changed = input;
    auto boxes = *input.nodeBoxes;
    boxes.insert(id, box);
    changed.nodeBoxes = std::make_shared<const BoxMap>(boxes);
    return changed;
  };
  EdgePainterInput renamedRelation = input;
  renamedRelation.relations[0].label = QStringLiteral("depends on");
  EdgePainterInput newAnchors = input;
  newAnchors.anchors = std::make_shared<const AnchorMap>(*input.anchors);
  const struct {
    const char* name;
    EdgePainterInput input;
    bool kept;
  } cases[]{
      {"same input", input, true},
      {"a box off every relation grew", withBox(c, QRectF(70, 70, 40, 20)), true},
      {"a relation's end box grew", withBox(b, QRectF(75, 15, 30, 30)), false},
      {"a relation changed", renamedRelation, false},
      {"other anchors", newAnchors, false},
  };
  for (const auto& c : cases) EXPECT_EQ(EdgePainter(c.input, first).layerKey() == first.layerKey(), c.kept) << c.name;
}

TEST(EdgePainter, RepaintsOnlyWhenItsInputsChange) {
  const EdgePainterInput input = edgeInput({}, {}, {});
  EdgePainterInput same = input;
  same.relations.append(MapRelation{}); // relations are not compared
  EXPECT_FALSE(EdgePainter(same).shouldRepaint(EdgePainter(input)));
  EdgePainterInput newAnchors = input;
  newAnchors.anchors = std::make_shared<const AnchorMap>(*input.anchors); // equal, but a new object
  EXPECT_TRUE(EdgePainter(newAnchors).shouldRepaint(EdgePainter(input)));
  EdgePainterInput recoloured = input;
  recoloured.connectorColors.insert(QStringLiteral("a"), Qt::red);
  EXPECT_TRUE(EdgePainter(recoloured).shouldRepaint(EdgePainter(input)));
  EdgePainterInput token = input;
  token.changeToken = 2;
  EXPECT_TRUE(EdgePainter(token).shouldRepaint(EdgePainter(input)));
}

} // namespace
} // namespace corvane

namespace corvane {
namespace {

TEST(RelationEnds, StartAndEndOnTheBoxEdges) {
  const auto [from, to] = relationEnds({0, 0}, {300, 0}, QRectF(-50, -20, 100, 40), QRectF(250, -20, 100, 40));
  EXPECT_NEAR(from.x(), 50, 0.1);
  EXPECT_NEAR(to.x(), 250, 0.1);
  EXPECT_NEAR(from.y(), 0, 1e-9);
  // Without boxes, or with boxes that overlap, the anchors stay.
  EXPECT_EQ(relationEnds({0, 0}, {300, 0}, std::nullopt, QRectF(250, -20, 100, 40)),
            std::pair(QPointF(0, 0), QPointF(300, 0)));
  EXPECT_EQ(relationEnds({0, 0}, {60, 0}, QRectF(-50, -20, 100, 40), QRectF(10, -20, 100, 40)),
            std::pair(QPointF(0, 0), QPointF(60, 0)));
}

} // namespace
} // namespace corvane

namespace corvane {
namespace {

TEST(ConnectorPathWithin, KeepsEveryVisiblePointOfALongCurveAndLittleElse) {
  const QPointF from(0, 0), to(400, 100000);
  const QRectF visible(0, 50000, 1400, 900);
  const QPainterPath pieces = connectorPathWithin(from, to, visible);
  EXPECT_LT(pieces.boundingRect().height(), 10000);
  QList<QLineF> drawn;
  for (const QPolygonF& polygon : pieces.toSubpathPolygons())
    for (qsizetype i = 0; i + 1 < polygon.size(); ++i) drawn.append(QLineF(polygon[i], polygon[i + 1]));
  const auto distance = [](const QLineF& segment, QPointF p) {
    const QPointF d = segment.p2() - segment.p1();
    const double length2 = QPointF::dotProduct(d, d);
    const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - segment.p1(), d) / length2, 0.0, 1.0) : 0.0;
    return QLineF(segment.p1() + t * d, p).length();
  };
  const QPainterPath whole = connectorPath(from, to);
  for (int i = 0; i <= 20000; ++i) {
    const QPointF point = whole.pointAtPercent(i / 20000.0);
    if (!visible.contains(point)) continue;
    double nearest = 1e9;
    for (const QLineF& segment : drawn) nearest = std::min(nearest, distance(segment, point));
    EXPECT_LT(nearest, 2.0) << point.x() << "," << point.y();
  }
  // A short connector is drawn whole.
  EXPECT_EQ(connectorPathWithin({0, 0}, {100, 50}, visible), connectorPath({0, 0}, {100, 50}));
}

// A fan from a root to children far above and below, as on a sheet whose nodes all hang from the
// root, over a grid of tiles: every tile the box of a curve crosses but the curve is said not to
// reach keeps its pixels when the curve is stroked as the edge layer strokes it; the curve does
// reach the tiles its stroke touches, and most tiles beside the root are left out.
TEST(ConnectorReaches, ATileTheCurveIsSaidNotToReachKeepsItsPixels) {
  const QPointF root(40.3, 300.4);
  const QRectF view(0, 0, 600, 600);
  QPen pen(Qt::black, 1.5, Qt::SolidLine, Qt::RoundCap);
  int leftOut = 0;
  int reached = 0;
  for (int child = -20; child <= 20; ++child) {
    const QPointF to(root.x() + 220 + (child % 3) * 17.5, root.y() + child * 997.25);
    QImage stroked(view.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    stroked.fill(Qt::white);
    {
      QPainter painter(&stroked);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(pen);
      painter.drawPath(connectorPathWithin(root, to, view));
    }
    const QRectF box = QRectF(root, to).normalized();
    for (int y = 0; y < 600; y += 25)
      for (int x = 0; x < 600; x += 25) {
        const QRect tile(x, y, 25, 25);
        if (!box.intersects(QRectF(tile))) continue;
        const QRectF reach = QRectF(tile).adjusted(-1.5, -1.5, 1.5, 1.5);
        if (connectorReaches(root, to, reach)) {
          ++reached;
          continue;
        }
        ++leftOut;
        for (int py = tile.top(); py <= tile.bottom(); ++py)
          for (int px = tile.left(); px <= tile.right(); ++px)
            ASSERT_EQ(stroked.pixel(px, py), QColor(Qt::white).rgba()) << child << " at " << px << "," << py;
      }
  }
  EXPECT_GT(leftOut, 4 * reached);
  // The ends, a level curve's own line and a box the curve passes through all count.
  EXPECT_TRUE(connectorReaches({0, 0}, {100, 80}, QRectF(-1, -1, 2, 2)));
  EXPECT_TRUE(connectorReaches({0, 0}, {100, 80}, QRectF(99, 79, 2, 2)));
  EXPECT_TRUE(connectorReaches({0, 10}, {100, 10}, QRectF(40, 10, 5, 5)));
  EXPECT_TRUE(connectorReaches({0, 0}, {100, 80}, QRectF(45, 35, 10, 10)));
  EXPECT_FALSE(connectorReaches({0, 0}, {100, 80}, QRectF(80, 0, 20, 20)));
  EXPECT_FALSE(connectorReaches({0, 0}, {100, 80}, QRectF(0, 60, 20, 20)));
}

// Over a fan of curves heading both ways, a level one and ones ending left of the root, each area
// is said to be reached exactly where points of the curve (its ends and 100,000 between them) lie
// in it: bands of rows over every column as a frame's bands are, their edges on an end's row or a
// hair short of it, and (where no point comes within the two pixels a caller allows for) strips of
// columns that hold only one end's column, or neither, crossing the curve's rows.
TEST(ConnectorReaches, AnAreaIsReachedWherePointsOfTheCurveLieInIt) {
  const QPointF root(40.3, 300.4);
  const auto pointAt = [](QPointF from, QPointF to, double t) {
    const double g = (to.x() - from.x()) * 0.6;
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return QPointF(a * from.x() + b * (from.x() + g) + c * (to.x() - g) + d * to.x(),
                   (a + b) * from.y() + (c + d) * to.y());
  };
  const auto distance = [](QPointF p, const QRectF& area) {
    const double dx = std::max({area.left() - p.x(), 0.0, p.x() - area.right()});
    const double dy = std::max({area.top() - p.y(), 0.0, p.y() - area.bottom()});
    return std::hypot(dx, dy);
  };
  int reached = 0, missed = 0;
  for (int child = -12; child <= 12; ++child) {
    for (const double side : {1.0, -1.0}) {
      const QPointF to(root.x() + side * (220 + (child % 3) * 17.5), root.y() + child * 1'497.25);
      const QRectF box = QRectF(root, to).normalized();
      std::vector<std::pair<QRectF, bool>> areas; // each with whether a miss by a hair counts
      // Bands over every column: through the middle of the rows, on each end's row, just short
      // of it on the far side, and a row wide beyond the curve.
      const QRectF columns(box.left() - 300, 0, box.width() + 600, 0);
      for (const auto& [top, bottom] : std::vector<std::pair<double, double>>{
               {box.center().y() - 0.5, box.center().y() + 0.5},
               {box.bottom(), box.bottom() + 40},
               {box.top() - 40, box.top()},
               {box.bottom() + 1e-6, box.bottom() + 40},
               {box.top() - 40, box.top() - 1e-6},
               {box.top() + box.height() * 0.3, box.top() + box.height() * 0.3 + 57},
               {box.top() - 80, box.top() - 20}})
        areas.push_back({QRectF(QPointF(columns.left(), top), QPointF(columns.right(), bottom)), true});
      // Strips of columns over rows the curve crosses: holding the root's column, the child's,
      // or a column between them.
      for (const double x : {root.x(), to.x(), (root.x() + to.x()) / 2})
        for (const double y : {box.top() + box.height() * 0.1, box.center().y(), box.top() + box.height() * 0.9})
          areas.push_back({QRectF(x - 6, y - 25, 12, 50), false});
      for (const auto& [area, exact] : areas) {
        double nearest = std::min(distance(root, area), distance(to, area));
        for (int i = 1; i < 100'000 && nearest > 0; ++i) nearest = std::min(nearest, distance(pointAt(root, to, i / 100'000.0), area));
        if (!exact && nearest > 0 && nearest <= 2) continue; // within the margin the caller allows for
        const bool reaches = connectorReaches(root, to, area);
        EXPECT_EQ(reaches, nearest == 0) << "child " << child << " side " << side << " area " << area.x() << ","
                                         << area.y() << " " << area.width() << "x" << area.height();
        ++(reaches ? reached : missed);
      }
    }
  }
  EXPECT_GT(reached, 200);
  EXPECT_GT(missed, 200);
}

} // namespace
} // namespace corvane
