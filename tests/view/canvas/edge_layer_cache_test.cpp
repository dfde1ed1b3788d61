#include "canvas_fixture.h"
#include "../pinned_fonts.h"
#include "view/paint/edge_painter.h"
#include "view/ui/canvas/band_balance.h"
#include "view/ui/canvas/banded_edges.h"
#include "view/ui/canvas/banded_paint.h"
#include "view/ui/canvas/edge_layer_cache.h"
#include "view/ui/canvas/map_canvas.h"

#include <QImage>
#include <QPainter>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace corvane {
namespace {

// A root with a fan of children far above and below it, in two branch colours, and relations over
// them: every connector crosses a view around the root and the long ones are cut to the pieces
// near the view.
using FanChange = std::function<void(QList<MapNode>&, AnchorMap&, EdgePainterInput&)>;

std::shared_ptr<const EdgePainter> fan(double spread, const FanChange& change = {}) {
  QList<MapNode> nodes{test::fixtureNode(QStringLiteral("root"), std::nullopt, QStringLiteral("root"))};
  AnchorMap anchors{{QStringLiteral("root"), {0, 0}}};
  EdgePainterInput input;
  for (int i = 0; i < 1'000; ++i) {
    const QString id = QStringLiteral("n%1").arg(i);
    nodes.append(test::fixtureNode(id, QStringLiteral("root"), id));
    anchors.insert(id, {250, (i - 500) * spread});
    if (i % 3 == 0) input.connectorColors.insert(id, QColor(0xd0, 0x40, 0x20));
  }
  // Relations across the fan, dashed and with arrowheads, drawn over the connectors.
  for (int i = 0; i < 6; ++i) {
    MapRelation relation;
    relation.sourceId = QStringLiteral("n%1").arg(480 + i);
    relation.targetId = QStringLiteral("n%1").arg(510 - 3 * i);
    relation.style.width = 1.5 + i % 3;
    relation.style.dash = i % 2 == 0 ? DashPattern::dashed : DashPattern::solid;
    relation.style.startArrow = ArrowType::circle;
    relation.style.endArrow = ArrowType::defaultArrow;
    input.relations.append(relation);
    anchors.insert(relation.sourceId, anchors.value(relation.sourceId) + QPointF(-120 + 40 * i, 0));
  }
  if (change) change(nodes, anchors, input);
  input.nodes = std::make_shared<const QList<MapNode>>(nodes);
  input.anchors = std::make_shared<const AnchorMap>(anchors);
  input.defaultConnectorColor = QColor(0x60, 0x70, 0x80);
  input.defaultRelationColor = Qt::blue;
  return std::make_shared<const EdgePainter>(std::move(input));
}

// A parent and its child, apart from the fan, with their connector from `parentAt` to `childAt`.
void addPair(QList<MapNode>& nodes, AnchorMap& anchors, const QString& parent, const QString& child, QPointF parentAt,
             QPointF childAt) {
  nodes.append(test::fixtureNode(parent, std::nullopt, parent));
  nodes.append(test::fixtureNode(child, parent, child));
  anchors.insert(parent, parentAt);
  anchors.insert(child, childAt);
}

struct View {
  QTransform shown;
  QColor page;
};

constexpr QSize frameSize(400, 300);

// The page and the connectors as a frame painted them before they were kept.
QImage paintedDirectly(QImage::Format format, const View& view, const EdgePainter& edges) {
  QImage image(frameSize, format);
  QPainter painter(&image);
  painter.fillRect(image.rect(), view.page);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setTransform(view.shown);
  edges.paint(painter, view.shown.inverted().mapRect(QRectF(image.rect())));
  return image;
}

QImage paintedThrough(EdgeLayerCache& cache, QImage::Format format, const View& view,
                      const std::shared_ptr<const EdgePainter>& edges, QRect exposed = {}) {
  QImage image(frameSize, format);
  image.fill(Qt::magenta); // whatever a copy leaves unpainted shows
  QPainter painter(&image);
  const QRect whole(QPoint(0, 0), frameSize);
  cache.paint(painter, exposed.isNull() ? whole : exposed, whole, view.page, view.shown, edges);
  return image;
}

TEST(EdgeLayerCache, AKeptFrameEqualsAPaintedOneAtEveryViewAndFormat) {
  const auto edges = fan(30);
  const View at100{QTransform::fromTranslate(100, 150), Qt::white};
  const View zoomedOut{QTransform(0.01, 0, 0, 0.01, 60, 150), QColor(0x20, 0x22, 0x28)};
  const View offPixel{QTransform(1.37, 0, 0, 1.37, 41.3, 150.6), Qt::white};
  for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
    for (const View& view : {at100, zoomedOut, offPixel}) {
      SCOPED_TRACE(testing::Message() << "format " << int(format) << ", scale " << view.shown.m11());
      EdgeLayerCache cache;
      const QImage expected = paintedDirectly(format, view, *edges);
      EXPECT_EQ(paintedThrough(cache, format, view, edges), expected); // painted into the kept image
      EXPECT_EQ(cache.copiedFrames(), 0);
      EXPECT_EQ(paintedThrough(cache, format, view, edges), expected); // copied from it
      EXPECT_EQ(cache.copiedFrames(), 1);
    }
  }
}

TEST(EdgeLayerCache, AChangedViewLayerOrPageIsPaintedAfresh) {
  const auto edges = fan(30);
  const View view{QTransform::fromTranslate(100, 150), Qt::white};
  const View panned{QTransform::fromTranslate(101, 150), Qt::white};
  const View darkPage{view.shown, QColor(0x20, 0x22, 0x28)};
  const auto moved = fan(31);
  const auto equalButNew = fan(30); // a rebuilt layer is a new layer, even when it looks the same
  const auto format = QImage::Format_ARGB32_Premultiplied;
  struct Step {
    View view;
    std::shared_ptr<const EdgePainter> edges;
  };
  EdgeLayerCache cache;
  paintedThrough(cache, format, view, edges);
  for (const Step& step : {Step{panned, edges}, Step{darkPage, edges}, Step{view, moved}, Step{view, equalButNew}}) {
    EXPECT_EQ(paintedThrough(cache, format, step.view, step.edges), paintedDirectly(format, step.view, *step.edges));
    EXPECT_EQ(cache.copiedFrames(), 0);
  }
}

TEST(EdgeLayerCache, APartialRepaintOfTheKeptFrameIsCopiedAndAnyOtherIsPaintedDirectly) {
  const auto edges = fan(30);
  const View view{QTransform::fromTranslate(100, 150), Qt::white};
  const auto format = QImage::Format_ARGB32_Premultiplied;
  EdgeLayerCache cache;
  const QImage whole = paintedThrough(cache, format, view, edges);
  // Only the exposed part is painted, with the whole frame's pixels (a paint of the part alone cuts
  // the long curves to other pieces): the rest keeps what was there.
  const QRect exposed(60, 100, 120, 90);
  const QImage partial = paintedThrough(cache, format, view, edges, exposed);
  EXPECT_EQ(partial.copy(exposed), whole.copy(exposed));
  EXPECT_EQ(partial.pixelColor(300, 20), QColor(Qt::magenta));
  EXPECT_EQ(cache.copiedParts(), 1);
  EXPECT_EQ(cache.copiedFrames(), 0);

  // At another view or over another layer the part is painted there alone.
  const View panned{QTransform::fromTranslate(101, 150), Qt::white};
  const QImage pannedPart = paintedThrough(cache, format, panned, edges, QRect(10, 10, 50, 40));
  EXPECT_EQ(pannedPart.pixelColor(100, 100), QColor(Qt::magenta));
  EXPECT_EQ(pannedPart.pixelColor(20, 20), QColor(Qt::white));
  const auto moved = fan(31);
  const QImage movedPart = paintedThrough(cache, format, view, moved, exposed);
  QImage direct(frameSize, format);
  direct.fill(Qt::magenta);
  {
    QPainter painter(&direct);
    painter.fillRect(exposed, view.page);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(view.shown);
    moved->paint(painter, view.shown.inverted().mapRect(QRectF(exposed)));
  }
  EXPECT_EQ(movedPart, direct);
  EXPECT_EQ(cache.copiedParts(), 1);

  const View seeThrough{view.shown, QColor(255, 255, 255, 128)};
  // Half white over the magenta the target held.
  EXPECT_NEAR(paintedThrough(cache, format, seeThrough, edges).pixelColor(0, 0).green(), 128, 2);
  EXPECT_EQ(cache.copiedFrames(), 0);

  QImage scaled(frameSize, format);
  QPainter painter(&scaled);
  painter.scale(0.5, 0.5);
  cache.paint(painter, QRect(QPoint(0, 0), frameSize), QRect(QPoint(0, 0), frameSize), view.page, view.shown, edges);
  EXPECT_EQ(cache.copiedFrames(), 0);
}

TEST(EdgeLayerCache, AChangedLayerAtTheSameViewPaintsAgainOnlyWhereItDiffers) {
  const auto edges = fan(30);
  const auto moveLeaf = [](QList<MapNode>&, AnchorMap& anchors, EdgePainterInput&) {
    anchors.insert(QStringLiteral("n505"), {340, 160});
  };
  const auto addUnderLeaf = [](QList<MapNode>& nodes, AnchorMap& anchors, EdgePainterInput&) {
    nodes.append(test::fixtureNode(QStringLiteral("added"), QStringLiteral("n503"), QStringLiteral("added")));
    anchors.insert(QStringLiteral("added"), {420, 100});
  };
  // Beside the root, where every curve of the fan passes.
  const auto addUnderRoot = [](QList<MapNode>& nodes, AnchorMap& anchors, EdgePainterInput&) {
    nodes.append(test::fixtureNode(QStringLiteral("added"), QStringLiteral("root"), QStringLiteral("added")));
    anchors.insert(QStringLiteral("added"), {90, 35});
  };
  const auto removeOne = [](QList<MapNode>& nodes, AnchorMap&, EdgePainterInput&) { nodes.removeAt(497); };
  const auto recolourOne = [](QList<MapNode>&, AnchorMap&, EdgePainterInput& input) {
    input.connectorColors.insert(QStringLiteral("n502"), QColor(0x10, 0xa0, 0x30));
  };
  const auto restyleRelation = [](QList<MapNode>&, AnchorMap&, EdgePainterInput& input) {
    input.relations[2].style.dash = DashPattern::dotted;
  };
  const auto recolourAll = [](QList<MapNode>&, AnchorMap&, EdgePainterInput& input) {
    input.defaultConnectorColor = QColor(0x90, 0x20, 0x20);
  };
  // Where much differs the whole frame is painted again instead: either way the pixels are a
  // whole frame's.
  const struct {
    const char* name;
    FanChange change;
    bool patched;
  } cases[]{
      {"a leaf moved", moveLeaf, true},          {"a connector added away from the root", addUnderLeaf, true},
      {"a connector added from the root", addUnderRoot, true},
      {"a connector removed", removeOne, true},  {"a connector recoloured", recolourOne, true},
      {"a relation restyled", restyleRelation, true}, {"every connector recoloured", recolourAll, false},
  };
  const View at100{QTransform::fromTranslate(100, 150), Qt::white};
  const View offPixel{QTransform(1.37, 0, 0, 1.37, 41.3, 150.6), QColor(0x20, 0x22, 0x28)};
  const View zoomedOut{QTransform(0.05, 0, 0, 0.05, 60, 150), Qt::white};
  // The root's level connector a third of a pixel below the last row: the tiles changed beside the
  // root must leave it out, as a whole frame does, though its thin pen's edge reaches that row.
  const View rootJustBelow{QTransform(0.1, 0, 0, 0.1, 150, 300.3), Qt::white};
  for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
    for (const View& view : {at100, offPixel, zoomedOut, rootJustBelow}) {
      for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", format " << int(format) << ", scale " << view.shown.m11());
        EdgeLayerCache cache;
        paintedThrough(cache, format, view, edges);
        const auto changed = fan(30, c.change);
        EXPECT_EQ(paintedThrough(cache, format, view, changed), paintedDirectly(format, view, *changed));
        if (c.patched) {
          EXPECT_EQ(cache.patchedFrames(), 1);
        }
        // And back: the kept image follows the layer it was patched to.
        EXPECT_EQ(paintedThrough(cache, format, view, edges), paintedDirectly(format, view, *edges));
      }
    }
  }
  // A leaf's connector at 100 % is a few tiles of the frame, not the fan's.
  EdgeLayerCache cache;
  paintedThrough(cache, QImage::Format_ARGB32_Premultiplied, at100, edges);
  paintedThrough(cache, QImage::Format_ARGB32_Premultiplied, at100, fan(30, moveLeaf));
  EXPECT_GT(cache.lastPatchedTiles(), 0);
  EXPECT_LT(cache.lastPatchedTiles(), 30);
}

// A layer refiled through a slot map, as a reload that adds and removes nodes refiles it: every
// connector resolved again or only the ones the caller names, the pixels are a fresh layer's and
// the kept frame is patched where the two differ.
TEST(EdgeLayerCache, ALayerRefiledThroughASlotMapPaintsWhatAFreshOneDoes) {
  const auto edges = fan(30);
  const auto reshape = [](QList<MapNode>& nodes, AnchorMap& anchors, EdgePainterInput&) {
    nodes.removeAt(498); // n497
    nodes.insert(300, test::fixtureNode(QStringLiteral("added"), QStringLiteral("n503"), QStringLiteral("added")));
    anchors.insert(QStringLiteral("added"), {420, 100});
    // Between the two: its slot is one more than it was.
    anchors.insert(QStringLiteral("n400"), {340, 160});
  };
  const auto fresh = fan(30, reshape);
  const QList<MapNode>& before = *edges->input().nodes;
  const QList<MapNode>& after = *fresh->input().nodes;
  std::vector<int> earlierSlots;
  std::vector<int> touched;
  for (qsizetype i = 0; i < after.size(); ++i) {
    int was = -1;
    for (qsizetype k = 0; k < before.size() && was < 0; ++k)
      if (before[k].id == after[i].id) was = int(k);
    earlierSlots.push_back(was);
    if (after[i].id == QStringLiteral("added") || after[i].id == QStringLiteral("n400")) touched.push_back(int(i));
  }
  const View at100{QTransform::fromTranslate(100, 150), Qt::white};
  for (const bool onlyTouched : {false, true}) {
    SCOPED_TRACE(onlyTouched ? "only the touched connectors" : "every connector");
    const auto refiled = std::make_shared<const EdgePainter>(
        EdgePainter::refiled(fresh->input(), *edges, earlierSlots, onlyTouched ? &touched : nullptr));
    EdgeLayerCache cache;
    paintedThrough(cache, QImage::Format_ARGB32_Premultiplied, at100, edges);
    EXPECT_EQ(paintedThrough(cache, QImage::Format_ARGB32_Premultiplied, at100, refiled),
              paintedDirectly(QImage::Format_ARGB32_Premultiplied, at100, *fresh));
    EXPECT_EQ(cache.patchedFrames(), 1);
    EXPECT_GT(cache.lastPatchedTiles(), 0);
    EXPECT_EQ(paintedDirectly(QImage::Format_ARGB32_Premultiplied, at100, *refiled),
              paintedDirectly(QImage::Format_ARGB32_Premultiplied, at100, *fresh));
  }
}

TEST(EdgeLayerCache, ALayerBackRightAfterAnotherAtTheSameViewIsCopiedFromTheFrameBefore) {
  const auto format = QImage::Format_ARGB32_Premultiplied;
  const View view{QTransform::fromTranslate(100, 150), Qt::white};
  const View panned{QTransform::fromTranslate(101, 150), Qt::white};
  const auto shown = fan(30);
  const auto other = fan(31); // every connector differs: painted whole
  // The first layer taken up again from its copy without nodes, as a fold back takes it.
  const EdgePainter kept = shown->withoutNodes();
  EXPECT_EQ(kept.input().nodes, nullptr);
  const auto back = std::make_shared<const EdgePainter>(shown->input(), kept);
  ASSERT_EQ(back->layerKey(), shown->layerKey());

  EdgeLayerCache cache;
  paintedThrough(cache, format, view, shown);
  EXPECT_EQ(paintedThrough(cache, format, view, other), paintedDirectly(format, view, *other));
  EXPECT_EQ(cache.copiedFrames(), 0);
  EXPECT_EQ(paintedThrough(cache, format, view, back), paintedDirectly(format, view, *shown));
  EXPECT_EQ(cache.copiedFrames(), 1);
  // And the other one is now the frame before.
  EXPECT_EQ(paintedThrough(cache, format, view, other), paintedDirectly(format, view, *other));
  EXPECT_EQ(cache.copiedFrames(), 2);
  // Not at another view.
  EXPECT_EQ(paintedThrough(cache, format, panned, back), paintedDirectly(format, panned, *shown));
  EXPECT_EQ(cache.copiedFrames(), 2);
  EXPECT_EQ(cache.patchedFrames(), 0);
}

// A layer painted ahead is shown by the frame of that layer at that view and by no other: a frame
// of the layer shown, of another or at another view paints what it painted before, and the memory
// the paint ahead took from the frame before never passes for that frame's layer once painted over.
// Where the frame would patch the kept image, the tiles found ahead are patched.
TEST(EdgeLayerCache, APaintAheadIsShownOnlyByTheFrameItWasMadeFor) {
  const auto format = QImage::Format_ARGB32_Premultiplied;
  const QRect whole(QPoint(0, 0), frameSize);
  const View view{QTransform::fromTranslate(100, 150), Qt::white};
  const View panned{QTransform::fromTranslate(101, 150), Qt::white};
  // Every connector differs between these: each is painted whole.
  const auto first = fan(30);
  const auto second = fan(31);
  const auto third = fan(32);
  EdgeLayerCache cache;
  paintedThrough(cache, format, view, first);
  paintedThrough(cache, format, view, second); // the frame before now shows the first layer

  cache.paintAhead(whole, view.page, view.shown, third);
  EXPECT_EQ(paintedThrough(cache, format, view, third), paintedDirectly(format, view, *third));
  EXPECT_EQ(cache.framesTakenAhead(), 1);
  const int copied = cache.copiedFrames();

  // Made over the frame before (the second layer's memory), then not shown: the layer shown stays,
  // and the second layer, back, is painted again rather than copied from that memory.
  cache.paintAhead(whole, view.page, view.shown, first);
  EXPECT_EQ(paintedThrough(cache, format, view, third), paintedDirectly(format, view, *third));
  EXPECT_EQ(cache.copiedFrames(), copied + 1);
  EXPECT_EQ(paintedThrough(cache, format, view, second), paintedDirectly(format, view, *second));
  EXPECT_EQ(cache.copiedFrames(), copied + 1);

  // At another view than the one it was made for.
  cache.paintAhead(whole, view.page, view.shown, first);
  EXPECT_EQ(paintedThrough(cache, format, panned, first), paintedDirectly(format, panned, *first));
  // On another page.
  const View darkPage{panned.shown, QColor(0x20, 0x22, 0x28)};
  cache.paintAhead(whole, panned.page, panned.shown, second);
  EXPECT_EQ(paintedThrough(cache, format, darkPage, second), paintedDirectly(format, darkPage, *second));
  EXPECT_EQ(cache.framesTakenAhead(), 1);

  // A leaf moved: the tiles where it changed, found ahead, are patched.
  const auto moved = fan(30, [](QList<MapNode>&, AnchorMap& anchors, EdgePainterInput&) {
    anchors.insert(QStringLiteral("n505"), {340, 160});
  });
  paintedThrough(cache, format, view, first);
  const int patched = cache.patchedFrames();
  cache.paintAhead(whole, view.page, view.shown, moved);
  EXPECT_EQ(paintedThrough(cache, format, view, moved), paintedDirectly(format, view, *moved));
  EXPECT_EQ(cache.framesTakenAhead(), 2);
  EXPECT_EQ(cache.patchedFrames(), patched + 1);
  // The layer the kept frame shows already is not painted ahead.
  cache.paintAhead(whole, view.page, view.shown, moved);
  EXPECT_EQ(paintedThrough(cache, format, view, moved), paintedDirectly(format, view, *moved));
  EXPECT_EQ(cache.framesTakenAhead(), 2);
}

// An edit's layer, refiled from the one shown at the same view, painted ahead: where a leaf moved
// its tiles are found at once and the frame patches them; where every connector moved the whole
// layer is painted ahead and the frame takes it. A paint ahead replaced before its frame, or
// dropped by a frame of another layer, is stopped and never shown, nor is the memory it painted
// into taken for its layer later: every frame is its own layer's direct paint.
TEST(EdgeLayerCache, AnEditsLayerPaintedAheadShowsWhatItsFrameWouldPaint) {
  const auto format = QImage::Format_ARGB32_Premultiplied;
  const QRect whole(QPoint(0, 0), frameSize);
  const View view{QTransform::fromTranslate(100, 150), Qt::white};
  const auto refiledFrom = [](const std::shared_ptr<const EdgePainter>& earlier, double spread,
                              const FanChange& change = {}) {
    return std::make_shared<const EdgePainter>(EdgePainter::refiled(fan(spread, change)->input(), *earlier));
  };
  const auto moveLeaf = [](QList<MapNode>&, AnchorMap& anchors, EdgePainterInput&) {
    anchors.insert(QStringLiteral("n505"), {340, 160});
  };
  const auto expectTaken = [&](EdgeLayerCache& cache, const std::shared_ptr<const EdgePainter>& layer, bool patched) {
    const int taken = cache.framesTakenAhead();
    const int patchedBefore = cache.patchedFrames();
    EXPECT_EQ(paintedThrough(cache, format, view, layer), paintedDirectly(format, view, *layer));
    EXPECT_EQ(cache.framesTakenAhead(), taken + 1);
    EXPECT_EQ(cache.patchedFrames(), patchedBefore + (patched ? 1 : 0));
  };
  EdgeLayerCache cache;
  const auto shown = fan(30);
  paintedThrough(cache, format, view, shown);

  const auto spread = refiledFrom(shown, 31);
  cache.paintAhead(whole, view.page, view.shown, spread);
  {
    SCOPED_TRACE("every connector moved");
    expectTaken(cache, spread, false);
  }
  const auto leafMoved = refiledFrom(spread, 31, moveLeaf);
  cache.paintAhead(whole, view.page, view.shown, leafMoved);
  {
    SCOPED_TRACE("a leaf moved");
    expectTaken(cache, leafMoved, true);
    EXPECT_GT(cache.lastPatchedTiles(), 0);
    EXPECT_LT(cache.lastPatchedTiles(), 30);
  }
  // Replaced by a later reload's before any frame: the later one is shown.
  const auto wider = refiledFrom(leafMoved, 32);
  const auto narrower = refiledFrom(leafMoved, 29);
  cache.paintAhead(whole, view.page, view.shown, wider);
  cache.paintAhead(whole, view.page, view.shown, narrower);
  {
    SCOPED_TRACE("the later of two");
    expectTaken(cache, narrower, false);
  }
  // Dropped by a frame of the layer shown (the reload after an edit that could not be saved shows
  // what was stored): that frame is copied, and a later frame of the dropped layer is painted, not
  // copied from the memory the stopped paint left.
  const auto dropped = refiledFrom(narrower, 33);
  cache.paintAhead(whole, view.page, view.shown, dropped);
  const int taken = cache.framesTakenAhead();
  const int copied = cache.copiedFrames();
  EXPECT_EQ(paintedThrough(cache, format, view, narrower), paintedDirectly(format, view, *narrower));
  EXPECT_EQ(cache.copiedFrames(), copied + 1);
  EXPECT_EQ(paintedThrough(cache, format, view, dropped), paintedDirectly(format, view, *dropped));
  EXPECT_EQ(cache.copiedFrames(), copied + 1);
  EXPECT_EQ(cache.framesTakenAhead(), taken);
}

// A paint given up before it starts leaves the image as it was, one given up while its bands paint
// strokes no curve after that, and one that is not given up, stroked in pieces that it may stop
// between, leaves what a paint that cannot stop leaves.
TEST(EdgeLayerCache, APaintGivenUpLeavesTheImageAndOneThatMayStopPaintsAllOfIt) {
  const auto edges = fan(30);
  const View view{QTransform::fromTranslate(100, 150), Qt::white};
  const QRect whole(QPoint(0, 0), frameSize);
  const BandReach everything = [&](const QRect& rows) {
    return std::vector{view.shown.inverted().mapRect(QRectF(rows.adjusted(-2, -2, 2, 2)))};
  };
  for (const int bands : {1, 6}) {
    SCOPED_TRACE(testing::Message() << bands << " bands");
    const auto paintWith = [&](const std::atomic<bool>* stop) {
      QImage image(frameSize, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::magenta);
      paintEdgesInBands(image, whole, {}, bands, view.page, view.shown, *edges, everything, stop);
      return image;
    };
    const QImage unstoppable = paintWith(nullptr);
    std::atomic<bool> stop{false};
    EXPECT_EQ(paintWith(&stop), unstoppable);
    stop = true;
    QImage untouched(frameSize, QImage::Format_ARGB32_Premultiplied);
    untouched.fill(Qt::magenta);
    EXPECT_EQ(paintWith(&stop), untouched);
  }
  // Stopped while the bands paint (as each of six bands asks for its areas, once the curves each
  // strokes are known): no band strokes a curve after that, so the frame shows the page at most.
  std::atomic<bool> stop{false};
  std::atomic<int> asked{0};
  const BandReach stoppingWhilePainting = [&](const QRect& rows) {
    if (++asked > 6) stop = true;
    return everything(rows);
  };
  QImage image(frameSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::magenta);
  paintEdgesInBands(image, whole, {}, 6, view.page, view.shown, *edges, stoppingWhilePainting, &stop);
  EXPECT_GT(asked, 6);
  bool onlyPageOrUntouched = true;
  for (int y = 0; y < image.height() && onlyPageOrUntouched; ++y)
    for (int x = 0; x < image.width() && onlyPageOrUntouched; ++x) {
      const QColor pixel = image.pixelColor(x, y);
      onlyPageOrUntouched = pixel == view.page || pixel == QColor(Qt::magenta);
    }
  EXPECT_TRUE(onlyPageOrUntouched);
}

// A whole frame painted in bands on several threads has every byte of one painted whole: at 100 %
// over whole scene coordinates (where a band painted as its own translated image rounds outline
// points the other way), at odd offsets and points on half steps of the raster's 1/64 grid, zoomed
// out until the pens are thinner than a pixel, zoomed in, and in frames of a few rows, with more
// bands than rows.
TEST(EdgeLayerCache, AFramePaintedInBandsEqualsOnePaintedWhole) {
  const double halfStep = 1.0 / 128;
  const View views[]{
      {QTransform::fromTranslate(100, 150), Qt::white},
      {QTransform::fromTranslate(100 + halfStep, 150 + halfStep), Qt::white},
      {QTransform::fromTranslate(-37.5, 211.25), QColor(0x20, 0x22, 0x28)},
      {QTransform(1.5, 0, 0, 1.5, 90 + halfStep / 3, 140.5), Qt::white},
      {QTransform(1.37, 0, 0, 1.37, 41.3, 150.6), Qt::white},
      {QTransform(0.5, 0, 0, 0.5, 200.5, 150.5), Qt::white},
      {QTransform(0.01, 0, 0, 0.01, 60, 150), Qt::white},
      {QTransform(2, 0, 0, 2, 20, 160), Qt::white},
      // Pens several pixels wide, whose stroke reaches rows beyond a curve's ends.
      {QTransform(5, 0, 0, 5, 20.3, 150.4), Qt::white},
      // The root above the frame and below it: the bands are cut by rows counted from the edge.
      {QTransform::fromTranslate(100, -40), Qt::white},
      {QTransform(1.37, 0, 0, 1.37, 41.3, 340.6), Qt::white},
      // Pens thinner than a pixel with the level connector just below the frame's last row and
      // just above its first: its antialiased edge reaches into the frame, but the paint of the
      // whole frame does not stroke it, so no band may.
      {QTransform(0.1, 0, 0, 0.1, 150, 300.3), Qt::white},
      {QTransform(0.1, 0, 0, 0.1, 150, -0.3), Qt::white},
  };
  const struct {
    QSize size;
    std::vector<int> bands;
  } frames[]{{{400, 300}, {2, 3, 7, 8}}, {{400, 3}, {2, 3, 10}}, {{250, 1}, {4}}};
  // Beside the fan, level connectors a fraction of a row apart: at 500 % some lie just beyond a
  // band's first or last row, where only their pen's width reaches into it.
  const auto levels = [](QList<MapNode>& nodes, AnchorMap& anchors, EdgePainterInput& input) {
    for (int i = 0; i < 1'200; ++i) {
      const QString child = QStringLiteral("lc%1").arg(i);
      addPair(nodes, anchors, QStringLiteral("lp%1").arg(i), child, {-15, -30 + i * 0.0531}, {5, -30 + i * 0.0531});
      // Alternate colours, so that a stroke left out shows where later ones overlap it.
      if (i % 2 == 0) input.connectorColors.insert(child, QColor(0x10, 0xa0, 0x30));
    }
  };
  const std::shared_ptr<const EdgePainter> layers[]{fan(30), fan(17.3, levels)};
  for (const auto& layer : layers)
    for (const View& view : views)
      for (const auto& frame : frames)
        for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
          const QRect whole(QPoint(0, 0), frame.size);
          const auto paintIn = [&](int bands) {
            EdgeLayerCache cache;
            cache.setBands(bands);
            QImage image(frame.size, format);
            image.fill(Qt::magenta);
            QPainter painter(&image);
            cache.paint(painter, whole, whole, view.page, view.shown, layer);
            return image;
          };
          const QImage oneThread = paintIn(1);
          for (const int bands : frame.bands) {
            SCOPED_TRACE(testing::Message() << "scale " << view.shown.m11() << " at " << view.shown.dx() << ", "
                                            << view.shown.dy() << ", " << frame.size.height() << " rows, " << bands
                                            << " bands, format " << int(format));
            EXPECT_EQ(paintIn(bands), oneThread);
          }
        }
}

// A frame of more curves than the outlines built at once is stroked in runs of them, the page
// painted with the first and the relations with the last: whole and patched, in bands, its pixels
// are one painter's. Beside the fan, a grid of short connectors that hardly overlap, so a curve
// stroked twice or left out, or a relation drawn under later curves, shows.
TEST(EdgeLayerCache, AFrameOfSeveralRunsOfOutlinesEqualsOnePaintedWhole) {
  const auto grid = [](QList<MapNode>& nodes, AnchorMap& anchors, EdgePainterInput& input) {
    for (int i = 0; i < 36'000; ++i) {
      const QString child = QStringLiteral("c%1").arg(i);
      const QPointF at(-295 + (i % 240) * 4.9, -445 + (i / 240) * 5.8);
      addPair(nodes, anchors, QStringLiteral("p%1").arg(i), child, at, at + QPointF(2.5, 1.5));
      if (i % 3 != 0) input.connectorColors.insert(child, i % 3 == 1 ? QColor(0x20, 0x80, 0xc0) : QColor(0x30, 0x30, 0x30));
    }
  };
  const auto crowded = fan(30, grid);
  const auto recoloured = fan(30, [&](QList<MapNode>& nodes, AnchorMap& anchors, EdgePainterInput& input) {
    grid(nodes, anchors, input);
    input.connectorColors.insert(QStringLiteral("c20000"), QColor(0x10, 0xa0, 0x30));
  });
  const QSize size(1200, 900);
  const QRect whole(QPoint(0, 0), size);
  const auto paint = [&](EdgeLayerCache* cache, const View& view, const std::shared_ptr<const EdgePainter>& edges) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    if (cache) {
      cache->paint(painter, whole, whole, view.page, view.shown, edges);
    } else {
      painter.fillRect(whole, view.page);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setTransform(view.shown);
      edges->paint(painter, view.shown.inverted().mapRect(QRectF(whole)));
    }
    return image;
  };
  for (const View& view : {View{QTransform::fromTranslate(300, 450), Qt::white},
                           View{QTransform(1.05, 0, 0, 1.05, 300.3, 450.6), QColor(0x20, 0x22, 0x28)}}) {
    SCOPED_TRACE(testing::Message() << "scale " << view.shown.m11());
    EdgeLayerCache cache;
    cache.setBands(5);
    EXPECT_EQ(paint(&cache, view, crowded), paint(nullptr, view, crowded));
    EXPECT_EQ(paint(&cache, view, recoloured), paint(nullptr, view, recoloured));
    EXPECT_EQ(cache.patchedFrames(), 1);
  }
}

// A frame whose runs of curves each head one way from the root (the first all up, the last all
// down, as a flat sheet's children come in drawing order) is filled in bands cut to each run's
// curves, several of them within one band of equal rows and the others spanning the rows where no
// curve of the run goes: its pixels, whole and patched, are still one painter's.
TEST(EdgeLayerCache, RunsOfCurvesHeadingOneWayEachFilledInTheirOwnBandsEqualOnePaintedWhole) {
  const auto oneWayThenTheOther = [](double spread, const QString& recoloured = {}) {
    QList<MapNode> nodes{test::fixtureNode(QStringLiteral("root"), std::nullopt, QStringLiteral("root"))};
    AnchorMap anchors{{QStringLiteral("root"), {0, 0}}};
    EdgePainterInput input;
    constexpr int half = 17'000;
    for (int i = 0; i < 2 * half; ++i) {
      const QString id = QStringLiteral("n%1").arg(i);
      nodes.append(test::fixtureNode(id, QStringLiteral("root"), id));
      anchors.insert(id, {180.0 + i % 7, i < half ? -(half - i) * spread : (i - half + 1) * spread});
      if (i % 5 == 0) input.connectorColors.insert(id, QColor(0xd0, 0x40, 0x20));
    }
    if (!recoloured.isEmpty()) input.connectorColors.insert(recoloured, QColor(0x10, 0xa0, 0x30));
    input.nodes = std::make_shared<const QList<MapNode>>(nodes);
    input.anchors = std::make_shared<const AnchorMap>(anchors);
    input.defaultConnectorColor = QColor(0x60, 0x70, 0x80);
    return std::make_shared<const EdgePainter>(std::move(input));
  };
  const auto layer = oneWayThenTheOther(0.01);
  const auto changed = oneWayThenTheOther(0.01, QStringLiteral("n16900"));
  const QRect whole(0, 0, 300, 240);
  for (const View& view : {View{QTransform::fromTranslate(20, 120), Qt::white},
                           View{QTransform(1.37, 0, 0, 1.37, 10.3, 60.6), QColor(0x20, 0x22, 0x28)}}) {
    SCOPED_TRACE(testing::Message() << "scale " << view.shown.m11());
    const auto paint = [&](EdgeLayerCache& cache, const std::shared_ptr<const EdgePainter>& edges) {
      QImage image(whole.size(), QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::magenta);
      QPainter painter(&image);
      cache.paint(painter, whole, whole, view.page, view.shown, edges);
      return image;
    };
    EdgeLayerCache one;
    one.setBands(1);
    EdgeLayerCache banded;
    banded.setBands(6);
    EXPECT_EQ(paint(banded, layer), paint(one, layer));
    EXPECT_EQ(paint(banded, changed), paint(one, changed));
    EXPECT_EQ(banded.patchedFrames(), 1);
  }
}

// The bands of a balanced cut cover the area's rows once, top to bottom, each at least a row, and
// the costliest of them never costs more than the costliest of as many bands of equal rows, and
// clearly less where the curves lie unevenly: all on one side, or fanned out from a middle row both
// ways. Spread evenly, crowded on one row, none at all or outside, equal rows are as good. Where rows
// cost more the farther they lie from a curve's root end, the cut is as even as whole rows allow
// under that cost, counted row by row here, also for root ends outside the area.
TEST(BandBalance, BandsCoverEveryRowOnceAndCostNoMoreThanEqualRows) {
  constexpr BandCost perCurve{.perCurve = 12};
  constexpr BandCost fartherDearer{.perRowAway = 1.0 / 100};
  const auto alike = [](int count, int top, int bottom, int root) {
    return std::vector<RowSpan>(size_t(count), {top, bottom, root});
  };
  std::vector<RowSpan> fan;
  for (int i = 0; i < 2'000; ++i) fan.push_back(i % 2 ? RowSpan{-40, 150 + i % 9, 150} : RowSpan{150 - i % 9, 400, 150});
  std::vector<RowSpan> even;
  for (int i = 0; i < 3'000; ++i) even.push_back({i % 290, i % 290 + 10, i % 290});
  std::vector<RowSpan> fromAbove;
  for (int i = 0; i < 500; ++i) fromAbove.push_back({-900, 20 + i % 250, -900});
  const struct {
    const char* name;
    QRect area;
    int bands;
    std::vector<RowSpan> spans;
    BandCost weights;
    double mostOfEqualRows; // the costliest band's cost against that of equal rows, at most
  } cases[]{{"even", {0, 0, 50, 300}, 7, even, perCurve, 1},
            {"one side", {5, 10, 50, 300}, 15, alike(900, 10, 110, 110), perCurve, 0.65},
            {"fan", {0, 0, 50, 300}, 15, fan, perCurve, 0.8},
            {"one row", {0, 0, 50, 300}, 4, alike(500, 170, 170, 170), perCurve, 1},
            {"none", {0, 20, 50, 300}, 6, {}, perCurve, 1},
            {"outside", {0, 0, 50, 100}, 3, alike(50, 200, 300, 200), perCurve, 1},
            {"more bands than rows", {0, 0, 50, 5}, 9, alike(10, 0, 4, 0), perCurve, 1},
            {"fan, far rows dearer", {0, 0, 50, 300}, 15, fan, fartherDearer, 0.8},
            {"root ends above the area", {0, 0, 50, 300}, 8, fromAbove, fartherDearer, 0.8},
            {"a root end in the middle of its rows", {0, 0, 50, 300}, 6, alike(300, 0, 299, 150), fartherDearer, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<QRect> bands = balancedBands(c.area, c.bands, c.spans, c.weights);
    ASSERT_FALSE(bands.empty());
    EXPECT_LE(int(bands.size()), std::min(c.bands, c.area.height()));
    int next = c.area.top();
    for (const QRect& band : bands) {
      EXPECT_EQ(band.top(), next);
      EXPECT_GE(band.height(), 1);
      EXPECT_EQ(band.left(), c.area.left());
      EXPECT_EQ(band.width(), c.area.width());
      next = band.bottom() + 1;
    }
    EXPECT_EQ(next, c.area.bottom() + 1);
    // What one row costs: a little for itself, and for each curve over it a row weighed by how far
    // it lies from the curve's root end (from the area's edge for a root end outside).
    const auto rowCost = [&](int row) {
      double cost = 1;
      for (const RowSpan& span : c.spans) {
        if (row < span.top || row > span.bottom) continue;
        const int root = std::clamp(span.root, c.area.top() - 1, c.area.bottom() + 1);
        cost += 1 + c.weights.perRowAway * std::abs(row - root);
      }
      return cost;
    };
    // A band costs its rows and a fixed amount for every curve that reaches it.
    const auto costliest = [&](const std::vector<QRect>& cut) {
      double most = 0;
      for (const QRect& band : cut) {
        double cost = 0;
        for (int row = band.top(); row <= band.bottom(); ++row) cost += rowCost(row);
        for (const RowSpan& span : c.spans)
          if (std::min(band.bottom(), span.bottom) >= std::max(band.top(), span.top)) cost += c.weights.perCurve;
        most = std::max(most, cost);
      }
      return most;
    };
    std::vector<QRect> equal;
    const int count = std::min(c.bands, c.area.height());
    for (int band = 0; band < count; ++band) equal.push_back(bandRows(c.area, count, band));
    EXPECT_LE(costliest(bands), c.mostOfEqualRows * costliest(equal));
    if (c.weights.perCurve == 0) {
      // The costs add up row by row, so no band need cost more than an even share and a row.
      double total = 0;
      double dearestRow = 0;
      for (int row = c.area.top(); row <= c.area.bottom(); ++row) {
        total += rowCost(row);
        dearestRow = std::max(dearestRow, rowCost(row));
      }
      EXPECT_LE(costliest(bands), total / count + dearestRow + 0.5);
    }
  }
}

// Each band's painter reaches its own rows only (of the part asked for, when one is), the bands
// cover it once, and the paint returns only once every band, however slow, has painted.
TEST(BandedPaint, EachBandPaintsItsOwnRowsAndThePaintWaitsForAllOfThem) {
  const struct {
    int height;
    int bands;
    QRect within;
  } cases[]{{300, 7, {}}, {5, 9, {}}, {1, 3, {}}, {64, 1, {}}, {300, 5, {7, 20, 13, 201}}, {64, 1, {0, 10, 40, 5}},
            {64, 4, {-10, 60, 100, 30}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.height << " rows, " << c.bands << " bands, within " << c.within.y() << "+"
                                    << c.within.height());
    QImage image(40, c.height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    const QRect area = c.within.isNull() ? image.rect() : c.within.intersected(image.rect());
    std::atomic<int> painted = 0;
    std::vector<int> rowBand(size_t(c.height), -1);
    std::atomic<int> calls = 0;
    paintInBands(
        image, c.bands,
        [&](QPainter& painter, const QRect& rows) {
          const int band = calls++;
          if (band > 0) QThread::msleep(20);
          // Over the whole image: only the band's part takes it.
          painter.fillRect(image.rect(), QColor::fromRgb(QRgb(0xff000000u | quint32(rows.top() + 1))));
          for (int y = rows.top(); y <= rows.bottom(); ++y) rowBand[size_t(y)] = rows.top();
          ++painted;
        },
        c.within);
    EXPECT_EQ(painted, std::min(c.bands, area.height()));
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < 40; ++x) {
        const QRgb expected = area.contains(x, y) ? QRgb(0xff000000u | quint32(rowBand[size_t(y)] + 1)) : qRgb(0, 0, 0);
        ASSERT_EQ(image.pixel(x, y), expected) << "at " << x << ", " << y;
      }
  }
}

// Runs of bands cut differently are painted as one run after the other would paint them, however
// slow some bands: a band of a later run never paints its rows before an earlier run's band over
// them, none starts while the run two before its own is unfinished, and each run is reported
// painted once, after all its bands. Each run lays a see-through colour of its own over the
// whole image, so any band painted out of turn shows.
TEST(BandedPaint, RunsOfBandsPaintEachRowInTheRunsOrderWithTwoRunsAtOnceAtMost) {
  const std::vector<std::vector<QRect>> runs{
      {{0, 0, 40, 60}, {0, 60, 40, 60}},
      {{0, 0, 40, 30}, {0, 30, 40, 30}, {0, 60, 40, 30}, {0, 90, 40, 30}},
      {{0, 0, 40, 60}, {0, 60, 40, 30}, {0, 90, 40, 30}},
      {{0, 0, 40, 75}, {0, 75, 40, 45}},
      {{0, 60, 40, 60}, {0, 0, 40, 60}},
      {{0, 0, 40, 120}},
      {{0, 0, 40, 10}, {0, 10, 40, 90}, {0, 100, 40, 20}},
  };
  const auto colourOf = [](size_t run) {
    return QColor(int(40 * run) % 256, int(255 - 30 * run), int(90 + 25 * run), 100 + int(run) * 20);
  };
  QImage expected(40, 120, QImage::Format_ARGB32_Premultiplied);
  expected.fill(Qt::black);
  {
    QPainter painter(&expected);
    for (size_t run = 0; run < runs.size(); ++run) painter.fillRect(expected.rect(), colourOf(run));
  }
  QImage image(40, 120, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  std::mutex mutex;
  std::vector<int> bandsPainted(runs.size());
  std::vector<int> reported(runs.size());
  std::vector<std::string> faults;
  paintRunsInBands(
      image, runs,
      [&](QPainter& painter, size_t run, size_t band, const QRect& rows) {
        {
          const std::lock_guard lock(mutex);
          if (rows != runs[run][band]) faults.push_back("a band painted with rows not its own");
          if (run >= 2 && bandsPainted[run - 2] != int(runs[run - 2].size()))
            faults.push_back("a band started before the run two before it ended");
        }
        // The top of the first run and a band of the fourth are slow: the bands beside them could
        // otherwise run on through the later runs.
        if ((run == 0 && band == 0) || (run == 3 && band == 1)) QThread::msleep(60);
        painter.fillRect(image.rect(), colourOf(run));
        const std::lock_guard lock(mutex);
        ++bandsPainted[run];
      },
      [&](size_t run) {
        const std::lock_guard lock(mutex);
        if (bandsPainted[run] != int(runs[run].size())) faults.push_back("a run reported before all its bands");
        ++reported[run];
      });
  EXPECT_EQ(faults, std::vector<std::string>());
  EXPECT_EQ(reported, std::vector<int>(runs.size(), 1));
  for (int y = 0; y < image.height(); ++y) ASSERT_EQ(image.pixel(0, y), expected.pixel(0, y)) << "at row " << y;
  EXPECT_EQ(image, expected);
}

// A canvas whose connector layer is painted in bands shows what one painting it whole shows, nodes
// and all, on the rich map and on a sheet whose nodes all hang from the root, at 100 %, at fit and
// scrolled to odd offsets.
TEST(EdgeLayerCache, ACanvasPaintedInBandsShowsWhatOnePaintedWholeShows) {
  QList<MapNode> flatNodes{test::fixtureNode(QStringLiteral("root"), std::nullopt, QStringLiteral("Root"))};
  for (int i = 0; i < 2'000; ++i)
    flatNodes.append(test::fixtureNode(QStringLiteral("n%1").arg(i), QStringLiteral("root"), QStringLiteral("Topic %1").arg(i)));
  const MapDocument maps[]{test::richFixtureMap(), test::documentOf(flatNodes)};
  const auto canvasOf = [](const MapDocument& map, int bands) {
    auto canvas = std::make_unique<MapCanvas>(MapCanvasServices{});
    canvas->setBaseFont(test::pinnedFont());
    canvas->setAnimationsEnabled(false);
    canvas->resize(900, 600);
    auto layer = std::make_shared<EdgeLayerCache>();
    layer->setBands(bands);
    canvas->keepEdgeLayerIn(layer);
    canvas->setDocument(map, 0);
    return canvas;
  };
  for (const MapDocument& map : maps) {
    auto whole = canvasOf(map, 1);
    auto banded = canvasOf(map, 0);
    const QTransform start = whole->viewTransform();
    const std::function<void(MapCanvas&)> views[]{
        [&](MapCanvas& canvas) { canvas.setViewTransform(start); },
        [](MapCanvas& canvas) { canvas.fitToScreen(); },
        [&](MapCanvas& canvas) { canvas.setViewTransform(start * QTransform::fromTranslate(37.5, -121.25)); },
        [&](MapCanvas& canvas) { canvas.setViewTransform(start * QTransform(1.37, 0, 0, 1.37, 13.3, 7.7)); },
    };
    for (size_t v = 0; v < std::size(views); ++v) {
      SCOPED_TRACE(testing::Message() << map.nodes.size() << " nodes, view " << v);
      views[v](*whole);
      views[v](*banded);
      EXPECT_EQ(banded->grab().toImage(), whole->grab().toImage());
    }
  }
}

} // namespace
} // namespace corvane
