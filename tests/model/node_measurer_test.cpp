/*
 * Pins how nodes are measured, from the parts upwards: the shape factors, the text layout, then
 * the NodeMeasurer that combines them and remembers its results. Text is laid out in the pinned
 * font, and many tests compare two measurements that differ in one property, which keeps font
 * figures out of the expectations. A node's signature links measuring and remembering: a known
 * size applies only while the signature it was filed under still matches. The counts of cached
 * sizes and fresh measurements show where a size came from.
 */
#include "measurement_fixture.h"
#include "model/node_measurer.h"
#include "model/node_shape_factors.h"
#include "model/sheet_layout.h"
#include "model/text_layout.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::pinnedFont;
using test::textNode;

// Has to stay long enough to need more than four lines at width 120 and to fill the four lines of
// an ordinary box; the wrapping and line limit tests compare nothing useful with a shorter text.
const QString longText = QStringLiteral(
    "A rather long node title that keeps going well past the width of a single line so that it has to "
    "wrap many times over, more than four lines for sure, and then some more words to be certain");

TEST(ShapeFactors, OuterSizeAndInnerWidthPerShape) {
  struct Case {
    NodeShape shape;
    QSizeF outer;
    double inner;  // of an outer width 200 at content height 20
  };
  // For the oval, 1.43 x 100 = 143 and 1.43 x 20 = 28.6, and the inner width divides by the same
  // factor. The parallelogram and the hexagon instead add 12.4 and 20.4 to the width at this
  // height, and the callout adds 8 to the height alone.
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
  // The slanted sides at height 100 would take more than the 10 there is. The result is held at 1,
  // so text never gets a zero or negative width to wrap to.
  EXPECT_EQ(shapeInnerWidth(NodeShape::hexagon, 10, 100), 1);
}

TEST(TextLayout, EstimateAndLayoutLimits) {
  EXPECT_EQ(estimateTextWidth(""), 40);
  // The three figures fit 7 per character of the trimmed text, held between 40 and 200: seven
  // letters give 49, none gives the lower bound, and a hundred would give 700 but stop at 200.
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
  // A text that is too wide reports the limit itself, not the width of its longest wrapped line.
  EXPECT_EQ(wrapped->width(), 120);
  EXPECT_NEAR(capped->height(), 2 * one->height(), 0.01);
  EXPECT_GT(wrapped->height(), 4 * one->height());
}

// A text's size as it was measured by shaping it twice: each line feed-separated line's width on
// its own, and the height from the wrapping layout.
QSizeF sizeShapedTwice(std::optional<int> maxLines, const QFont& font, const QString& text, double maxWidth) {
  const QFontMetricsF metrics(font);
  double width = 0;
  // Splits at line feeds only. Other separators, such as U+2028, stay inside a line and count
  // towards its advance.
  for (const QStringView line : QStringView(text).split(QLatin1Char('\n')))
    width = std::max(width, metrics.horizontalAdvance(line.toString()));
  const auto layout = wrappingTextLayout(text, font);
  layout->beginLayout();
  double height = 0;
  int lines = 0;
  for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
    line.setLineWidth(maxWidth);
    height += line.height();
    ++lines;
    // Checked after the line's height is added, so a limit of 2 sums exactly two lines. The loop
    // may leave text without lines, but endLayout still has to close what beginLayout opened.
    if (maxLines && lines >= *maxLines) break;
  }
  layout->endLayout();
  // The width comes from the unwrapped lines, capped at the limit, so a wrapped text is as wide as
  // the limit. Should the layout yield no line, the height is that of one line of the font.
  return {std::min(width, maxWidth), lines == 0 ? metrics.height() : height};
}

// The laid-out size equals, to the bit, what measuring each line's width apart from the wrapping
// gave: for texts whose spaces, tabs, soft hyphens, line feeds, joiners and direction marks make a
// line's advance differ from its shaped glyphs', in several fonts, widths and line limits.
TEST(TextLayout, SizesEqualTheWidthsOfTheUnwrappedLinesAndTheWrappedHeights) {
  const QStringList texts{
      "", " ", "   ", "word", "  leading", "trailing  ", " both ", "tab\tinside", "\tleading tab", "trailing tab\t",
      "two\nlines", "trailing space \nnext", "\n", "line\n", "\nline", "a\n\n\nb", "soft\u00adhyphen", "hyphen\u00ad", "\u00ad",
      "line\u2028separator", "para\u2029graph", "trailing nbsp\u00a0", "trailing em\u2003", "bell\u0007",
      "ideographic\u3000space",
      "supercalifragilisticexpialidocious", "supercalifragilistic\u00adexpialidocious", "no\u00a0break\u00a0space",
      "em\u2003space", "zero\u200bwidth", "Ωμέγα Привет שלום مرحبا", "mixed שלום and مرحبا text", "\u202eright to left",
      "emoji 😀 👍🏽 👨\u200d👩\u200d👧", "漢字 and कि and ก็", "e\u0301 combining", "Wavy AV fi ffi", "\r\ncarriage",
      "A rather long title that keeps going so that it wraps over more lines than any limit keeps"};
  // Three sizes, one of them fractional, plus an italic and a bold font with extra letter and word
  // spacing, since these change advances in different ways.
  QList<QFont> fonts;
  for (const double pixels : {9.0, 13.0, 21.5}) fonts << fontWithPixelSize(pinnedFont(), pixels);
  QFont italic = fontWithPixelSize(pinnedFont(), 13);
  italic.setItalic(true);
  QFont spaced = fontWithPixelSize(pinnedFont(), 13);
  spaced.setBold(true);
  spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
  spaced.setWordSpacing(3);
  fonts << italic << spaced;
  // Five fonts, five widths and two line limits make 50 sizes for each text. Width 1 forces a
  // break wherever one is allowed.
  for (const QString& text : texts)
    for (const QFont& font : fonts)
      for (const double maxWidth : {1.0, 40.0, 73.3, 120.0, 500.0})
        for (const std::optional<int> maxLines : {std::optional<int>(), std::optional<int>(2)}) {
          // In the trace, 0 lines stands for no limit.
          SCOPED_TRACE(QStringLiteral("%1 in %2 at %3, %4 lines")
                           .arg(text, font.toString())
                           .arg(maxWidth)
                           .arg(maxLines.value_or(0))
                           .toStdString());
          const auto laidOut = layoutTextPainter(maxLines, font, text, maxWidth);
          ASSERT_TRUE(laidOut);
          const QSizeF expected = sizeShapedTwice(maxLines, font, text, maxWidth);
          EXPECT_EQ(laidOut->width(), expected.width());
          EXPECT_EQ(laidOut->height(), expected.height());
        }
}

// GoogleTest builds a new fixture for each test, so the measurer starts with no remembered sizes
// and the counts below can be exact.
class NodeMeasurerTest : public ::testing::Test {
 protected:
  NodeMeasurer measurer{pinnedFont()};
};

TEST_F(NodeMeasurerTest, PlainBoxesStayWithinTheirLimits) {
  const QSizeF tiny = measurer.measure(textNode("a", "x"), false);
  // One letter is narrower than the smallest box, so the lower bound of 40 shows; the long text
  // below meets the upper bound of 200.
  EXPECT_EQ(tiny.width(), 40);
  EXPECT_GE(tiny.height(), 28);
  const QSizeF wide = measurer.measure(textNode("b", longText), false);
  EXPECT_EQ(wide.width(), 200);

  MapNode narrowRoot = textNode("r", longText);
  // A limit of 150 narrows an ordinary node, but the same node measured as the root still comes
  // out 320 wide: a smaller maxWidth does not pull the root below that.
  narrowRoot.style.maxWidth = 150;
  EXPECT_EQ(measurer.measure(narrowRoot, true).width(), 320);
  MapNode narrow = narrowRoot;
  EXPECT_EQ(measurer.measure(narrow, false).width(), 150);
}

TEST_F(NodeMeasurerTest, OrdinaryTextStopsAtFourLinesTheRootsDoesNot) {
  const QSizeF four = measurer.measure(textNode("a", longText), false);
  const QSizeF more = measurer.measure(textNode("b", longText + " " + longText), false);
  // Doubling the text adds no height, because both texts already fill the four lines an ordinary
  // node shows.
  EXPECT_EQ(four.height(), more.height());
  MapNode root = textNode("c", longText + " " + longText);
  root.style.maxWidth = 200;
  const QSizeF rootSize = measurer.measure(root, true);
  EXPECT_GT(rootSize.height(), more.height());
  // Being the root changes the limits, so it must be part of the signature; otherwise a size
  // remembered for one role would be returned for the other.
  EXPECT_NE(measurer.signature(root, true), measurer.signature(root, false));
}

TEST_F(NodeMeasurerTest, EmptyTextIsMeasuredAsUntitled) {
  // The literal repeats the text that is measured in place of an empty one, and has to change
  // along with it.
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
  // The factor applies inside the border: 1 on each side is taken off before scaling and put back
  // after. A plain box 60 wide would give 1.43 x 58 + 2 = 84.94 as an oval.
  const double border = 1;
  const QSizeF oval = shaped(NodeShape::oval);
  EXPECT_NEAR(oval.width(), 1.43 * (plain.width() - 2 * border) + 2 * border, 1e-9);
  EXPECT_NEAR(oval.height(), 1.43 * (plain.height() - 2 * border) + 2 * border, 1e-9);
  const QSizeF diamond = shaped(NodeShape::diamond);
  EXPECT_NEAR(diamond.height(), 2.04 * (plain.height() - 2 * border) + 2 * border, 1e-9);
  const QSizeF callout = shaped(NodeShape::callout);
  EXPECT_EQ(callout.width(), plain.width());
  // The callout adds a fixed 8 instead of scaling, so the comparison can be exact.
  EXPECT_EQ(callout.height(), plain.height() + 8);
}

TEST_F(NodeMeasurerTest, IconsTagsDetailAndBadges) {
  MapNode node = textNode("a", "Icons");
  node.icons = {"1", "2", "3", "4", "5"};
  const QSizeF five = measurer.measure(node, false);
  node.icons = {"1", "2", "3", "4", "5", "6", "7"};
  // The row ends at five icons; a sixth and a seventh change nothing.
  EXPECT_EQ(measurer.measure(node, false), five);
  node.icons = {"1"};
  EXPECT_EQ(measurer.measure(node, false).height(), five.height());
  const QSizeF bare = measurer.measure(textNode("b", "Icons"), false);
  // The icon row follows the text size within bounds: 0.9 x 13 = 11.7 lies between 10 and 18, and
  // with the gap of 2 the node grows by 13.7.
  EXPECT_NEAR(five.height() - bare.height(), std::clamp(0.9 * 13, 10.0, 18.0) + 2, 1e-9);

  MapNode tagged = textNode("c", "Tags");
  // The first three tags are measured by their text and the rest as a count, so the lengths of the
  // later tags must not matter.
  tagged.tags = {"alpha", "beta", "gamma", "delta", "epsilon"};
  MapNode moreTags = tagged;
  moreTags.tags = {"alpha", "beta", "gamma", "x", "y", "z"};  // "+3" is as wide as "+2"
  MapNode threeTags = tagged;
  threeTags.tags = {"alpha", "beta", "gamma"};
  EXPECT_EQ(measurer.measure(tagged, false), measurer.measure(moreTags, false));
  EXPECT_NE(measurer.measure(tagged, false), measurer.measure(threeTags, false));

  MapNode emptyDetail = textNode("d", "Detail");
  // Markup without any text counts as no detail and takes no room.
  emptyDetail.detailHtml = "<p><b></b></p>";
  EXPECT_EQ(measurer.measure(emptyDetail, false), measurer.measure(textNode("e", "Detail"), false));
  MapNode detail = emptyDetail;
  detail.detailHtml = "<p>some detail</p>";
  EXPECT_GT(measurer.measure(detail, false).height(), measurer.measure(emptyDetail, false).height());

  NodeMeasurer badged(pinnedFont(), {"f"});
  const MapNode shortNode = textNode("f", "Badge");
  EXPECT_EQ(badged.measure(shortNode, false).width(), measurer.measure(shortNode, false).width() + 14);
  MapNode noted = shortNode;
  // A note that is set but empty still counts as a note and widens the node by 16, unlike the
  // empty detail above.
  noted.noteHtml = "";
  EXPECT_EQ(measurer.measure(noted, false).width(), measurer.measure(shortNode, false).width() + 16);
}

TEST_F(NodeMeasurerTest, SignaturesCannotCollide) {
  MapNode a = textNode("a", "a");
  // Joined with plain spaces, both nodes would read "a b c". The signature has to keep the border
  // between text and detail.
  a.detailHtml = "b c";
  MapNode b = textNode("a", "a b");
  b.detailHtml = "c";
  EXPECT_NE(measurer.signature(a, false), measurer.signature(b, false));
  EXPECT_NE(measurer.measure(a, false), measurer.measure(b, false));

  MapNode oneTag = textNode("t", "t");
  // One tag with a control character inside must not look like two tags joined by that character.
  oneTag.tags = {QStringLiteral("x\u0001y")};
  MapNode twoTags = textNode("t", "t");
  twoTags.tags = {"x", "y"};
  EXPECT_NE(measurer.signature(oneTag, false), measurer.signature(twoTags, false));

  MapNode family = textNode("f", "f");
  // A family really named "null" has to differ from no family at all.
  family.style.fontFamily = "null";
  EXPECT_NE(measurer.signature(family, false), measurer.signature(textNode("f", "f"), false));

  const MapNode same = textNode("x", "Same");
  // The third argument is part of the signature, and leaving it out means false.
  EXPECT_NE(measurer.signature(same, false, true), measurer.signature(same, false, false));
  EXPECT_EQ(measurer.signature(same, false), measurer.signature(same, false, false));
}

TEST_F(NodeMeasurerTest, CacheAndReportedSizes) {
  const MapNode node = textNode("a", "Cached");
  const QSizeF size = measurer.measure(node, false);
  EXPECT_EQ(measurer.measure(node, false), size);
  // Two measurements, one entry: the second was answered from the cache.
  EXPECT_EQ(measurer.cachedSizeCount(), 1);

  // The size is filed under the node's id together with the signature it was reported for; both
  // have to match before it is used.
  NodeMeasurer reported(pinnedFont(), {}, {{"a", {measurer.signature(node, false), QSizeF(321, 123)}}});
  EXPECT_EQ(reported.measure(node, false), QSizeF(321, 123));
  // A reported size is returned without entering the cache.
  EXPECT_EQ(reported.cachedSizeCount(), 0);
  MapNode edited = node;
  edited.text = "Edited";
  // Editing the text changes the signature, so the reported size lapses by itself and the node is
  // measured.
  EXPECT_NE(reported.measure(edited, false), QSizeF(321, 123));
  EXPECT_EQ(reported.cachedSizeCount(), 1);
}

TEST_F(NodeMeasurerTest, ACopyWithMoreBadgesKeepsStylePresetsAndKnownSizesAndMeasuresTheNewBadges) {
  const MapNode plain = textNode("p", "Plain");
  const MapNode badged = textNode("b", "Badged");
  const MapNode preset = textNode("q", "Preset");
  NodeMeasurer given(pinnedFont(), {}, {{"q", {measurer.signature(preset, false), QSizeF(321, 123)}}});
  // Has to come before the measurements, so that their sizes are kept by node and the copy can
  // take them over.
  given.keepSizesById();
  const QSizeF plainSize = given.measure(plain, false);
  const QSizeF badgedBefore = given.measure(badged, false);
  NodeMeasurer after = given.withMoreBadges({"b"});
  EXPECT_EQ(after.baseTextStyle(), given.baseTextStyle());
  EXPECT_EQ(after.badgeNodeIds(), QSet<QString>{"b"});
  EXPECT_EQ(after.measure(preset, false), QSizeF(321, 123));
  EXPECT_EQ(after.measure(plain, false), plainSize);
  // Read before the badged node is measured, since the new badge makes that one a fresh
  // measurement.
  EXPECT_EQ(after.freshMeasureCount(), 0) << "the copy starts warm";
  EXPECT_EQ(after.measure(badged, false).width(), badgedBefore.width() + 14);
  EXPECT_EQ(given.measure(badged, false), badgedBefore) << "the given measurer is unchanged";
}

TEST_F(NodeMeasurerTest, FullCacheDropsItsOldestFiveHundred) {
  // All these nodes share one id, so it is the differing text, through the signature, that makes
  // separate cache entries.
  for (int i = 0; i < NodeMeasurer::cacheLimit; ++i) measurer.measure(textNode("n", QString::number(i)), false);
  EXPECT_EQ(measurer.cachedSizeCount(), 50'000);
  // One entry too many drops 500 and then adds the new one: 50'000 - 500 + 1 = 49'501.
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
    // Gives each parent up to six children: n7 to n12 go under n1, since (7 - 1) / 6 = 1. For the
    // first six the formula yields n0, which does not exist, so they are put under the root.
    node.parentId = QStringLiteral("n%1").arg((i - 1) / 6);
    if (i <= 6) node.parentId = QStringLiteral("root");
    nodes.append(node);
  }
  // With the bounded cache alone, sizes dropped during the first layout would have to be measured
  // again in the second.
  measurer.keepSizesById();
  const SheetLayout first = layoutSheet(nodes, "root", &measurer);
  EXPECT_EQ(measurer.freshMeasureCount(), nodes.size());
  EXPECT_LE(measurer.cachedSizeCount(), NodeMeasurer::cacheLimit);
  const SheetLayout second = layoutSheet(nodes, "root", &measurer);
  // The count runs on over all layouts, so an unchanged total means that the second pass measured
  // nothing.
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
  // One for the edited node and one each for n7 and n8, on top of the first pass.
  EXPECT_EQ(measurer.freshMeasureCount(), nodes.size() + 3);
  NodeMeasurer fresh(measurer.baseTextStyle(), {"n7", "n8"});
  EXPECT_EQ(layoutSheet(nodes, "root", &fresh).positions, badged.positions);
  // The root sits at index 0, so index 7 is n7, one of the badged nodes.
  EXPECT_EQ(measurer.measure(nodes[7], false), fresh.measure(nodes[7], false));
}

} // namespace
} // namespace corvane
