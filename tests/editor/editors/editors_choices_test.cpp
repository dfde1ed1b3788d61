/*
 * Checks the plain functions the node editors rely on, from colour text and style fallbacks to the
 * icon limit and the popup's geometry. Each test passes values in and compares what comes back,
 * with no dialog opened and no state shared between tests. Several pairs of checks sit on both
 * sides of a limit, so a changed constant shows up here first.
 */
#include "editor/editors/color_picker_result.h"
#include "editor/editors/details_preview_placement.h"
#include "editor/editors/node_icons.h"
#include "editor/editors/node_style_choices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane {
namespace {

TEST(ColorTextTest, PickedColoursAreWrittenAsSixUpperCaseDigitsWithoutAlpha) {
  EXPECT_EQ(colorText(QColor::fromRgb(0xFF, 0x00, 0x00, 0x80)), "#FF0000");
  // Each channel keeps its leading zero: 0x0a is written 0A and 0x0d is written 0D.
  EXPECT_EQ(colorText(QColor(0x0a, 0xbc, 0x0d)), "#0ABC0D");
  // Half of the full range becomes 0x80, which gives the 80 in front.
  EXPECT_EQ(colorText(QColor::fromRgbF(0.5f, 0.0f, 1.0f)), "#8000FF");
  // The picker starts on the current colour, or on the blue when there is none.
  EXPECT_EQ(colorText(pickerStartColor(QStringLiteral("#80FF0000"))), "#FF0000");
  // A colour name counts as no colour here, although QColor itself would understand it.
  EXPECT_EQ(colorText(pickerStartColor(QStringLiteral("red"))), "#2196F3");
  EXPECT_EQ(colorText(pickerStartColor(std::nullopt)), "#2196F3");
  EXPECT_EQ(pickerPalette().mid(0, 2), QStringList({"#F44336", "#E91E63"}));
  EXPECT_EQ(colorPickerDialogActionText(ColorPickerDialogAction::reset), "ColorPickerDialogAction.reset");
}

TEST(StyleChoicesTest, ShownValuesFallBackWithoutChangingTheStyleAndColoursCanBeCleared) {
  NodeStyle style;
  style.fontSize = 15;
  style.borderWidth = 2.5;
  style.borderColor = QStringLiteral("#123456");
  // A stored 15 is shown as 13, the same as no size at all, while the 24 set below is shown as it
  // is.
  EXPECT_EQ(shownFontSize(style), 13);
  EXPECT_EQ(shownBorderWidth(style), 1.0);
  EXPECT_EQ(shownFontSize(NodeStyle{}), 13);
  style.fontSize = 24;
  EXPECT_EQ(shownFontSize(style), 24);
  EXPECT_EQ(fontSizeLabel(9), "9");
  EXPECT_EQ(borderWidthLabel(0.5), "0.5px");
  EXPECT_EQ(borderWidthLabel(3), "3.0px");

  // The change comes back as a new style. The width is still 2.5 in it, although shownBorderWidth
  // gave 1.0 for display, so the fallback was never written back.
  const NodeStyle cleared = withStyleColor(style, StyleColorRole::border, std::nullopt);
  EXPECT_EQ(cleared.borderColor, std::nullopt);
  EXPECT_EQ(cleared.borderWidth, 2.5);
  EXPECT_EQ(styleColor(withStyleColor(style, StyleColorRole::text, "#FFFFFF"), StyleColorRole::text), "#FFFFFF");
}

TEST(StyleChoicesTest, TheEditorIsADialogFrom600PixelsOn) {
  EXPECT_FALSE(styleEditorAsDialog(599));
  // Just under the limit, so a width rounded to whole pixels before the comparison would fail
  // here.
  EXPECT_FALSE(styleEditorAsDialog(599.5));
  EXPECT_TRUE(styleEditorAsDialog(600));
  // Every ordered comparison with NaN is false, so it doesn't count as below 600 and is treated
  // like an unknown width.
  EXPECT_TRUE(styleEditorAsDialog(std::nan("")));
  EXPECT_TRUE(styleEditorAsDialog(std::nullopt));
}

TEST(NodeIconsTest, VocabularyAndTheLimitOfFive) {
  const QStringList offered = offeredIcons();
  // Must hold before the list is indexed below.
  ASSERT_EQ(offered.size(), 22);
  EXPECT_EQ(offered.first(), "checkmark");
  EXPECT_EQ(offered[12], "stop");
  EXPECT_EQ(offered.last(), "priority_9");
  EXPECT_EQ(iconLabel("warning"), "Risk");
  EXPECT_EQ(iconLabel("priority_3"), "Priority 3");
  // A name without a label of its own gets one from its words, with spaces for underscores and a
  // capital first letter. Its caption further down keeps just the first word.
  EXPECT_EQ(iconLabel("my_own_icon"), "My own icon");
  EXPECT_EQ(iconCaption("thumbs_down"), "Disagree");
  EXPECT_EQ(iconCaption("priority_7"), "P7");
  EXPECT_EQ(iconCaption("my_own"), "My");

  const QStringList five = {"star", "flag", "idea", "help", "stop"};
  EXPECT_EQ(toggledIcon(five, "coffee"), five) << "a sixth icon is refused";
  EXPECT_FALSE(iconCanBeTapped(five, "coffee"));
  EXPECT_TRUE(iconCanBeTapped(five, "idea"));
  // Removing is still allowed at the limit, and the remaining icons keep their order.
  EXPECT_EQ(toggledIcon(five, "idea"), QStringList({"star", "flag", "help", "stop"}));
  EXPECT_EQ(toggledIcon({"star"}, "priority_2"), QStringList({"star", "priority_2"}));
  // A stored list beyond the limit stays until the user removes enough.
  const QStringList six = five + QStringList{"coffee"};
  EXPECT_EQ(toggledIcon(six, "link"), six);
  EXPECT_EQ(iconsStatusText(2), QStringLiteral("Selected (2/5) \u2014 tap to remove"));
  EXPECT_EQ(iconsStatusText(0), QStringLiteral("No icons \u2014 tap below to add (max 5)"));
}

TEST(DetailsPreviewPlacementTest, PlacesThePopupBesideTheNodeWithinTheOverlay) {
  const QSizeF overlay(1000, 800);
  // Room below: 8 under the node, at most 280 high.
  DetailsPreviewPlacement below = placeDetailsPreview(QRectF(100, 100, 120, 40), 1, overlay);
  EXPECT_TRUE(below.below);
  // The node ends at 100 + 40 = 140, and 8 more gives 148.
  EXPECT_EQ(below.anchorY, 148);
  EXPECT_EQ(below.width, 320);
  EXPECT_EQ(below.maxHeight, 280);
  EXPECT_EQ(below.left, 100);

  // Near the bottom: above, its bottom 8 over the node.
  DetailsPreviewPlacement above = placeDetailsPreview(QRectF(900, 700, 120, 40), 1, overlay);
  EXPECT_FALSE(above.below);
  // The anchor is the popup's bottom here: 700 - 8 = 692. Below the node just 800 - 748 - 8 = 44
  // would be left.
  EXPECT_EQ(above.anchorY, 692);
  EXPECT_EQ(above.maxHeight, 280);
  // Starting at the node's left edge, 900, a width of 320 would reach 1220 in an overlay of 1000.
  EXPECT_EQ(above.left, 1000 - 320 - 8) << "clamped to the right edge";

  // Neither side has 280: the larger one, and the popup only as high as that
  // side.
  DetailsPreviewPlacement tight = placeDetailsPreview(QRectF(10, 100, 50, 40), 1, QSizeF(400, 300));
  EXPECT_TRUE(tight.below);
  // That is 144 below, against 100 - 8 - 8 = 84 above. With the node at 160 in the next check the
  // two figures change places, so the popup goes above.
  EXPECT_EQ(tight.maxHeight, 300 - 148 - 8);
  EXPECT_FALSE(placeDetailsPreview(QRectF(10, 160, 50, 40), 1, QSizeF(400, 300)).below);

  // A very narrow window: 16 narrower than the window, 8 from its left edge.
  DetailsPreviewPlacement narrow = placeDetailsPreview(QRectF(50, 100, 120, 40), 1, QSizeF(200, 800));
  EXPECT_EQ(narrow.width, 184);
  EXPECT_EQ(narrow.left, 8);

  // Zoomed out, the popup keeps its size at 1; zoomed in, it grows.
  EXPECT_EQ(placeDetailsPreview(QRectF(100, 100, 30, 10), 0.25, overlay).width, 320);
  EXPECT_EQ(placeDetailsPreview(QRectF(100, 100, 30, 10), 0.25, overlay).maxHeight, 280);
  // The width follows the scale, 2 * 320 = 640, and the overlay is large enough not to limit it.
  // At 0.25 above, the scale counts as 1.
  EXPECT_EQ(placeDetailsPreview(QRectF(100, 100, 240, 80), 2, QSizeF(2000, 2000)).width, 640);
}

TEST(DetailsPreviewPlacementTest, NodeMetricsFollowTheNodesStyleWithTheRootsDefaults) {
  MapNode node;
  DetailsPreviewMetrics plain = detailsPreviewMetrics(node, false);
  EXPECT_EQ(plain.textWidth, 200);
  EXPECT_EQ(plain.nodeFontSize, 13);
  EXPECT_EQ(plain.previewFontSize, 11);
  EXPECT_EQ(plain.margin, 12);
  DetailsPreviewMetrics root = detailsPreviewMetrics(node, true);
  EXPECT_EQ(root.textWidth, 320);
  EXPECT_EQ(root.nodeFontSize, 15);
  // Values set on the node win over the defaults of 13, 200 and 12 seen above.
  node.style.fontSize = 9;
  node.style.maxWidth = 400;
  node.style.horizontalMargin = 4;
  DetailsPreviewMetrics styled = detailsPreviewMetrics(node, false);
  EXPECT_EQ(styled.previewFontSize, 9) << "clamped to 9";
  EXPECT_EQ(styled.textWidth, 400);
  EXPECT_EQ(styled.margin, 4);

  const QFont font;
  EXPECT_FALSE(detailsNeedPreview("", plain, font));
  EXPECT_FALSE(detailsNeedPreview("<p>Short.</p>", plain, font));
  // Eighty words are 400 characters, far more than two lines at a text width of 200.
  EXPECT_TRUE(detailsNeedPreview("<p>" + QString("word ").repeated(80) + "</p>", plain, font));
  EXPECT_TRUE(detailsNeedPreview("<p>a</p><p>b</p><p>c</p>", plain, font)) << "three lines by their breaks";
}

} // namespace
} // namespace corvane
