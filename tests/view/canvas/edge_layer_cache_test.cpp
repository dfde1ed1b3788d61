#include "canvas_fixture.h"
#include "view/paint/edge_painter.h"
#include "view/ui/canvas/edge_layer_cache.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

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
      {"a connector removed", removeOne, true},  {"a connector recoloured", recolourOne, true},
      {"a relation restyled", restyleRelation, true}, {"every connector recoloured", recolourAll, false},
  };
  const View at100{QTransform::fromTranslate(100, 150), Qt::white};
  const View offPixel{QTransform(1.37, 0, 0, 1.37, 41.3, 150.6), QColor(0x20, 0x22, 0x28)};
  const View zoomedOut{QTransform(0.05, 0, 0, 0.05, 60, 150), Qt::white};
  for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
    for (const View& view : {at100, offPixel, zoomedOut}) {
      for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", format " << int(format) << ", scale " << view.shown.m11());
        EdgeLayerCache cache;
        paintedThrough(cache, format, view, edges);
        const auto changed = fan(30, c.change);
        EXPECT_EQ(paintedThrough(cache, format, view, changed), paintedDirectly(format, view, *changed));
        if (c.patched) EXPECT_EQ(cache.patchedFrames(), 1);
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

} // namespace
} // namespace corvane
