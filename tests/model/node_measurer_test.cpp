#include "measurement_fixture.h"
#include "model/node_measurer.h"
#include "model/node_shape_factors.h"
#include "model/sheet_layout.h"
#include "model/text_layout.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::pinnedFont;
using test::textNode;

const QString longText = QStringLiteral(
    "A rather long node title that keeps going well past the width of a single line so that it has to "
    "wrap many times over, more than four lines for sure, and then some more words to be certain");

TEST(ShapeFactors, OuterSizeAndInnerWidthPerShape) {
  struct Case {
    NodeShape shape;
    QSizeF outer;
    double inner;  // of an outer width 200 at content height 20
  };
  const QSizeF content(100, 20);
  const Case cases[] = {
      {NodeShape::oval, {143, 28.6}, 200 / 1.43},          {NodeShape::diamond, {204, 40.8}, 200 / 2.04},
      {NodeShape::parallelogram, {112.4, 20}, 200 - 12.4}, {NodeShape::hexagon, {120.4, 20}, 200 - 20.4},
      {NodeShape::callout, {100, 28}, 200},                {NodeShape::fork, {100, 20}, 200},
      {NodeShape::bubble, {100, 20}, 200},                 {NodeShape::roundRect, {100, 20}, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(enumText(c.shape).toStdString());
    const QSizeF outer = shapeOuterSize(c.shape, content);
    EXPECT_DOUBLE_EQ(outer.width(), c.outer.width());
    EXPECT_DOUBLE_EQ(outer.height(), c.outer.height());
    EXPECT_DOUBLE_EQ(shapeInnerWidth(c.shape, 200, 20), c.inner);
  }
  EXPECT_EQ(shapeInnerWidth(NodeShape::hexagon, 10, 100), 1);
}

TEST(TextLayout, EstimateAndLayoutLimits) {
  EXPECT_EQ(estimateTextWidth(""), 40);
  EXPECT_EQ(estimateTextWidth("  abcdefg  "), 49);
  EXPECT_EQ(estimateTextWidth(QString(100, 'x')), 200);
  const QFont font = fontWithPixelSize(pinnedFont(), 13);
  const auto one = layoutTextPainter(std::nullopt, font, "word", 500);
  ASSERT_TRUE(one);
  EXPECT_GT(one->width(), 10);
  EXPECT_LT(one->width(), 60);
  const auto wrapped = layoutTextPainter(std::nullopt, font, longText, 120);
  const auto capped = layoutTextPainter(2, font, longText, 120);
  ASSERT_TRUE(wrapped && capped);
  EXPECT_EQ(wrapped->width(), 120);
  EXPECT_NEAR(capped->height(), 2 * one->height(), 0.01);
  EXPECT_GT(wrapped->height(), 4 * one->height());
}

class NodeMeasurerTest : public ::testing::Test {
 protected:
  NodeMeasurer measurer{pinnedFont()};
};

TEST_F(NodeMeasurerTest, PlainBoxesStayWithinTheirLimits) {
  const QSizeF tiny = measurer.measure(textNode("a", "x"), false);
  EXPECT_EQ(tiny.width(), 40);
  EXPECT_GE(tiny.height(), 28);
  const QSizeF wide = measurer.measure(textNode("b", longText), false);
  EXPECT_EQ(wide.width(), 200);

  MapNode narrowRoot = textNode("r", longText);
  narrowRoot.style.maxWidth = 150;
  EXPECT_EQ(measurer.measure(narrowRoot, true).width(), 320);
  MapNode narrow = narrowRoot;
  EXPECT_EQ(measurer.measure(narrow, false).width(), 150);
}

TEST_F(NodeMeasurerTest, OrdinaryTextStopsAtFourLinesTheRootsDoesNot) {
  const QSizeF four = measurer.measure(textNode("a", longText), false);
  const QSizeF more = measurer.measure(textNode("b", longText + " " + longText), false);
  EXPECT_EQ(four.height(), more.height());
  MapNode root = textNode("c", longText + " " + longText);
  root.style.maxWidth = 200;
  const QSizeF rootSize = measurer.measure(root, true);
  EXPECT_GT(rootSize.height(), more.height());
  EXPECT_NE(measurer.signature(root, true), measurer.signature(root, false));
}

TEST_F(NodeMeasurerTest, EmptyTextIsMeasuredAsUntitled) {
  EXPECT_EQ(measurer.measure(textNode("a", ""), false), measurer.measure(textNode("b", "(untitled)"), false));
}

TEST_F(NodeMeasurerTest, ShapesGrowByTheirFactors) {
  MapNode fork = textNode("a", "Shape");
  const QSizeF plain = measurer.measure(fork, false);
  const auto shaped = [&](NodeShape shape) {
    MapNode node = fork;
    node.style.shape = shape;
    return measurer.measure(node, false);
  };
  const double border = 1;
  const QSizeF oval = shaped(NodeShape::oval);
  EXPECT_NEAR(oval.width(), 1.43 * (plain.width() - 2 * border) + 2 * border, 1e-9);
  EXPECT_NEAR(oval.height(), 1.43 * (plain.height() - 2 * border) + 2 * border, 1e-9);
  const QSizeF diamond = shaped(NodeShape::diamond);
  EXPECT_NEAR(diamond.height(), 2.04 * (plain.height() - 2 * border) + 2 * border, 1e-9);
  const QSizeF callout = shaped(NodeShape::callout);
  EXPECT_EQ(callout.width(), plain.width());
  EXPECT_EQ(callout.height(), plain.height() + 8);
}

TEST_F(NodeMeasurerTest, IconsTagsDetailAndBadges) {
  MapNode node = textNode("a", "Icons");
  node.icons = {"1", "2", "3", "4", "5"};
  const QSizeF five = measurer.measure(node, false);
  node.icons = {"1", "2", "3", "4", "5", "6", "7"};
  EXPECT_EQ(measurer.measure(node, false), five);
  node.icons = {"1"};
  EXPECT_EQ(measurer.measure(node, false).height(), five.height());
  const QSizeF bare = measurer.measure(textNode("b", "Icons"), false);
  EXPECT_NEAR(five.height() - bare.height(), std::clamp(0.9 * 13, 10.0, 18.0) + 2, 1e-9);

  MapNode tagged = textNode("c", "Tags");
  tagged.tags = {"alpha", "beta", "gamma", "delta", "epsilon"};
  MapNode moreTags = tagged;
  moreTags.tags = {"alpha", "beta", "gamma", "x", "y", "z"};  // "+3" is as wide as "+2"
  MapNode threeTags = tagged;
  threeTags.tags = {"alpha", "beta", "gamma"};
  EXPECT_EQ(measurer.measure(tagged, false), measurer.measure(moreTags, false));
  EXPECT_NE(measurer.measure(tagged, false), measurer.measure(threeTags, false));

  MapNode emptyDetail = textNode("d", "Detail");
  emptyDetail.detailHtml = "<p><b></b></p>";
  EXPECT_EQ(measurer.measure(emptyDetail, false), measurer.measure(textNode("e", "Detail"), false));
  MapNode detail = emptyDetail;
  detail.detailHtml = "<p>some detail</p>";
  EXPECT_GT(measurer.measure(detail, false).height(), measurer.measure(emptyDetail, false).height());

  NodeMeasurer badged(pinnedFont(), {"f"});
  const MapNode shortNode = textNode("f", "Badge");
  EXPECT_EQ(badged.measure(shortNode, false).width(), measurer.measure(shortNode, false).width() + 14);
  MapNode noted = shortNode;
  noted.noteHtml = "";
  EXPECT_EQ(measurer.measure(noted, false).width(), measurer.measure(shortNode, false).width() + 16);
}

TEST_F(NodeMeasurerTest, SignaturesCannotCollide) {
  MapNode a = textNode("a", "a");
  a.detailHtml = "b c";
  MapNode b = textNode("a", "a b");
  b.detailHtml = "c";
  EXPECT_NE(measurer.signature(a, false), measurer.signature(b, false));
  EXPECT_NE(measurer.measure(a, false), measurer.measure(b, false));

  MapNode oneTag = textNode("t", "t");
  oneTag.tags = {QStringLiteral("x\u0001y")};
  MapNode twoTags = textNode("t", "t");
  twoTags.tags = {"x", "y"};
  EXPECT_NE(measurer.signature(oneTag, false), measurer.signature(twoTags, false));

  MapNode family = textNode("f", "f");
  family.style.fontFamily = "null";
  EXPECT_NE(measurer.signature(family, false), measurer.signature(textNode("f", "f"), false));

  const MapNode same = textNode("x", "Same");
  EXPECT_NE(measurer.signature(same, false, true), measurer.signature(same, false, false));
  EXPECT_EQ(measurer.signature(same, false), measurer.signature(same, false, false));
}

TEST_F(NodeMeasurerTest, CacheAndReportedSizes) {
  const MapNode node = textNode("a", "Cached");
  const QSizeF size = measurer.measure(node, false);
  EXPECT_EQ(measurer.measure(node, false), size);
  EXPECT_EQ(measurer.cachedSizeCount(), 1);

  NodeMeasurer reported(pinnedFont(), {}, {{"a", {measurer.signature(node, false), QSizeF(321, 123)}}});
  EXPECT_EQ(reported.measure(node, false), QSizeF(321, 123));
  EXPECT_EQ(reported.cachedSizeCount(), 0);
  MapNode edited = node;
  edited.text = "Edited";
  EXPECT_NE(reported.measure(edited, false), QSizeF(321, 123));
  EXPECT_EQ(reported.cachedSizeCount(), 1);
}

TEST_F(NodeMeasurerTest, ACopyWithMoreBadgesKeepsStylePresetsAndKnownSizesAndMeasuresTheNewBadges) {
  const MapNode plain = textNode("p", "Plain");
  const MapNode badged = textNode("b", "Badged");
  const MapNode preset = textNode("q", "Preset");
  NodeMeasurer given(pinnedFont(), {}, {{"q", {measurer.signature(preset, false), QSizeF(321, 123)}}});
  given.keepSizesById();
  const QSizeF plainSize = given.measure(plain, false);
  const QSizeF badgedBefore = given.measure(badged, false);
  NodeMeasurer after = given.withMoreBadges({"b"});
  EXPECT_EQ(after.baseTextStyle(), given.baseTextStyle());
  EXPECT_EQ(after.badgeNodeIds(), QSet<QString>{"b"});
  EXPECT_EQ(after.measure(preset, false), QSizeF(321, 123));
  EXPECT_EQ(after.measure(plain, false), plainSize);
  EXPECT_EQ(after.freshMeasureCount(), 0) << "the copy starts warm";
  EXPECT_EQ(after.measure(badged, false).width(), badgedBefore.width() + 14);
  EXPECT_EQ(given.measure(badged, false), badgedBefore) << "the given measurer is unchanged";
}

TEST_F(NodeMeasurerTest, FullCacheDropsItsOldestFiveHundred) {
  for (int i = 0; i < NodeMeasurer::cacheLimit; ++i) measurer.measure(textNode("n", QString::number(i)), false);
  EXPECT_EQ(measurer.cachedSizeCount(), 50'000);
  measurer.measure(textNode("n", "one more"), false);
  EXPECT_EQ(measurer.cachedSizeCount(), 49'501);
  // The newest survivors are still cached; the first ones were measured again and re-cached.
  measurer.measure(textNode("n", "49999"), false);
  EXPECT_EQ(measurer.cachedSizeCount(), 49'501);
  measurer.measure(textNode("n", "0"), false);
  EXPECT_EQ(measurer.cachedSizeCount(), 49'502);
}

TEST_F(NodeMeasurerTest, ASheetMeasurerKeepsSizesByIdBeyondTheCacheBound) {
  // More distinct nodes than the cache holds, laid out twice: the second time measures nothing.
  QList<MapNode> nodes{textNode("root", "Root")};
  for (int i = 1; i < 60'000; ++i) {
    MapNode node = textNode(QStringLiteral("n%1").arg(i), QStringLiteral("Topic %1").arg(i));
    node.parentId = QStringLiteral("n%1").arg((i - 1) / 6);
    if (i <= 6) node.parentId = QStringLiteral("root");
    nodes.append(node);
  }
  measurer.keepSizesById();
  const SheetLayout first = layoutSheet(nodes, "root", &measurer);
  EXPECT_EQ(measurer.freshMeasureCount(), nodes.size());
  EXPECT_LE(measurer.cachedSizeCount(), NodeMeasurer::cacheLimit);
  const SheetLayout second = layoutSheet(nodes, "root", &measurer);
  EXPECT_EQ(measurer.freshMeasureCount(), nodes.size());
  EXPECT_EQ(second.positions, first.positions);
  // A node edited since is measured afresh, and only that one.
  nodes[100].text = "Edited";
  layoutSheet(nodes, "root", &measurer);
  EXPECT_EQ(measurer.freshMeasureCount(), nodes.size() + 1);

  // A new badge set measures again only the nodes that gain or lose the badge, at the size a
  // measurer with that set from the start gives.
  measurer.setBadgeNodeIds({"n7", "n8"});
  const SheetLayout badged = layoutSheet(nodes, "root", &measurer);
  EXPECT_EQ(measurer.freshMeasureCount(), nodes.size() + 3);
  NodeMeasurer fresh(measurer.baseTextStyle(), {"n7", "n8"});
  EXPECT_EQ(layoutSheet(nodes, "root", &fresh).positions, badged.positions);
  EXPECT_EQ(measurer.measure(nodes[7], false), fresh.measure(nodes[7], false));
}

} // namespace
} // namespace corvane
