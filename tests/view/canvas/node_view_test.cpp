/*
 * Checks what a NodeView lays out, colours and hit-tests for a node, and which links openNodeLink
 * passes to a launcher. Most node tests build their view through viewOf, which sizes it with the
 * fixture's NodeMeasurer and the same font, so a drift between measuring and layout shows as
 * content outside the box. The link tests need no view: they hand in launchers that record, refuse
 * or throw, and compare the message that comes back, nullopt meaning the link was opened.
 */
#include "canvas_fixture.h"
#include "../pinned_fonts.h"
#include "../recording_url_launcher.h"
#include "view/canvas/node_link_opening.h"
#include "view/canvas/node_view.h"

#include "model/node_measurer.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

class NodeViewTest : public ::testing::Test {
 protected:
  // isRoot goes to the input and to the measurer alike; the two must agree, since a root is
  // measured to a wider limit than other nodes. The view gets no branch colour here.
  NodeView viewOf(const MapNode& node, bool isRoot = false, NodeHighlights highlights = {}, bool stale = false) {
    NodeViewInput input{node, {0, 0}, std::nullopt, isRoot, false, stale, highlights};
    return NodeView(input, measurer.measure(node, isRoot), font, CanvasTheme::light());
  }
  QFont font = test::pinnedFont();
  // Built from font, so it must stay declared after it: members are initialised in declaration
  // order.
  NodeMeasurer measurer{font};
};

TEST_F(NodeViewTest, TheContentFitsTheMeasuredBoxOfEveryFixtureNode) {
  const MapDocument map = test::richFixtureMap();
  for (const MapNode& node : map.nodes) {
    const bool isRoot = node.id == map.sheets[0].rootNodeId;
    const NodeView view = viewOf(node, isRoot);
    EXPECT_EQ(view.size(), measurer.measure(node, isRoot)) << node.id.toStdString();
    const QRectF box(QPointF(0, 0), view.size());
    // Content may overhang the box by up to half a pixel on each side.
    EXPECT_TRUE(box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(view.layout().content)) << node.id.toStdString();
  }
}

TEST_F(NodeViewTest, ShowsUntitledFiveIconsAndThreeTagChips) {
  MapNode node = test::fixtureNode("n", QStringLiteral("r"), QString());
  // Seven icons go in and five are laid out; the five tags become three chips and a fourth, "+2",
  // counting the two left over.
  node.icons = {"checkmark", "priority_3", "idea", "flag", "star", "stop", "coffee"};
  node.tags = {"a", "b", "c", "d", "e"};
  const NodeView view = viewOf(node);
  ASSERT_EQ(view.layout().textLines.size(), 1);
  EXPECT_EQ(view.layout().textLines[0].text, "(untitled)");
  EXPECT_EQ(view.layout().icons.size(), 5);
  QStringList chips;
  for (const auto& chip : view.layout().chips) chips.append(chip.text);
  EXPECT_EQ(chips, (QStringList{"a", "b", "c", "+2"}));
}

TEST_F(NodeViewTest, WidthLimitsOfRootAndOtherNodes) {
  const QString words = QStringLiteral("word ").repeated(80);
  MapNode root = test::fixtureNode("r", std::nullopt, words);
  root.style.maxWidth = 250;
  EXPECT_LE(viewOf(root, true).size().width(), 320);
  // The root comes out wider than its own maxWidth of 250, so that style value does not cap it;
  // 320 does.
  EXPECT_GT(viewOf(root, true).size().width(), 250);
  EXPECT_LE(viewOf(test::fixtureNode("n", QStringLiteral("r"), words)).size().width(), 200);
  EXPECT_EQ(viewOf(test::fixtureNode("n", QStringLiteral("r"), words)).layout().textLines.size(), 4);
  EXPECT_TRUE(viewOf(test::fixtureNode("n", QStringLiteral("r"), words))
                  .layout()
                  .textLines.last()
                  .text.endsWith(QStringLiteral("…")));
}

TEST_F(NodeViewTest, SelectionOutranksTheCurrentFindResult) {
  const MapNode node = test::fixtureNode("n", QStringLiteral("r"), "N");
  const CanvasTheme theme = CanvasTheme::light();
  NodeView view = viewOf(node, false, {.selected = true, .currentFindResult = true});
  EXPECT_EQ(view.appearance().border, theme.accent);
  EXPECT_EQ(view.appearance().borderWidth, 2);
  // setHighlights replaces the whole set: selected is not named here, so it falls back to false
  // and the find colour can show.
  view.setHighlights({.currentFindResult = true}, theme);
  EXPECT_EQ(view.appearance().border, QColor(0xFFB300));
  view.setHighlights({.aiChanged = true}, theme);
  EXPECT_EQ(view.appearance().border, QColor(0xFFC107));
  view.setHighlights({}, theme);
  EXPECT_EQ(view.appearance().borderWidth, 1);
  EXPECT_FALSE(view.appearance().glow);
}

TEST_F(NodeViewTest, ColoursFollowStyleRootAndBranch) {
  const CanvasTheme theme = CanvasTheme::light();
  const MapNode plain = test::fixtureNode("n", QStringLiteral("r"), "N");
  EXPECT_EQ(viewOf(plain, true).appearance().background, theme.accent);
  EXPECT_EQ(viewOf(plain).appearance().background, theme.surface);
  MapNode dark = plain;
  dark.style.backgroundColor = "#102030";
  EXPECT_EQ(viewOf(dark).appearance().text, QColor(Qt::white));
  MapNode role = plain;
  role.style.backgroundColor = "#1976D2";
  role.attributes = {{"cvx.analysisRole", " Service "}};
  // Built by hand because viewOf cannot pass a branch colour. Red wins over the node's own
  // #1976D2, even with spaces around the role's value.
  NodeViewInput input{role, {0, 0}, QColor(Qt::red), false, false, false, {}};
  EXPECT_EQ(NodeView(input, {80, 30}, font, theme).appearance().background, QColor(Qt::red));
}

TEST_F(NodeViewTest, AStaleNodeIsMarkedOnlyWhenItsIdIsInTheStaleSet) {
  MapNode node = test::fixtureNode("n", QStringLiteral("r"), "N");
  // The node's own attribute says stale, yet adds no mark by itself; the flag passed to the view
  // decides.
  node.attributes = {{"cvx.analysisKey", "k"}, {"cvx.analysisStale", "1"}};
  EXPECT_TRUE(viewOf(node, false, {}, false).marks().isEmpty());
  ASSERT_EQ(viewOf(node, false, {}, true).marks().size(), 1);
  const NodeView marked = viewOf(node, false, {}, true);
  EXPECT_TRUE(marked.marksBadgeAt(marked.rect().topRight() + QPointF(4, -4)));
  // The badge pokes out past the top right corner, so the paint bounds must reach beyond the
  // node's rectangle or it would be cut off.
  EXPECT_TRUE(marked.paintBounds().contains(marked.rect().topRight() + QPointF(12, -12)));
}

TEST_F(NodeViewTest, BadgesSitRightOfTheTextAndAnswerTaps) {
  MapNode node = test::fixtureNode("n", QStringLiteral("r"), "With badges");
  node.noteHtml = "<p>n</p>";
  node.link = "https://example.org";
  const NodeView view = viewOf(node);
  ASSERT_EQ(view.layout().badges.size(), 2);
  // Badge rectangles are relative to the node's top left corner, while badgeAt takes points in the
  // same coordinates as rect(), hence the shift.
  const QRectF link = view.layout().badges[1].rect.translated(view.rect().topLeft());
  EXPECT_EQ(view.badgeAt(link.center()), NodeBadge::link);
  EXPECT_EQ(view.badgeAt(view.rect().topLeft() + QPointF(2, 2)), std::nullopt);
  EXPECT_EQ(badgeTooltip(NodeBadge::note), "Has note — tap to view");
}

// The exception must be caught inside openNodeLink and turned into a message.
class ThrowingLauncher : public UrlLauncher {
 public:
  bool launch(const QUrl&) override { throw std::runtime_error("no desktop"); }
};

class RefusingLauncher : public UrlLauncher {
 public:
  bool launch(const QUrl&) override { return false; }
};

TEST(NodeLinkOpening, OpensOnlyWebAndMailLinks) {
  test::RecordingUrlLauncher launcher;
  EXPECT_EQ(openNodeLink(" https://example.org/a ", launcher), std::nullopt);
  EXPECT_EQ(launcher.launched, QList<QUrl>{QUrl("https://example.org/a")});
  for (const char* refused : {"ftp://example.org/f", "javascript:alert(1)", "node:abc", "not a link", ""})
    EXPECT_EQ(openNodeLink(QString::fromLatin1(refused), launcher),
              QString("That isn't a kind of link this app will open."))
        << refused;
  // Still the one launch from the first link: the refused ones never reached the launcher.
  EXPECT_EQ(launcher.launched.size(), 1);
  RefusingLauncher refusing;
  EXPECT_EQ(openNodeLink("mailto:a@example.org", refusing), QString("Nothing on this device can open that link."));
  ThrowingLauncher throwing;
  EXPECT_EQ(openNodeLink("https://example.org", throwing), QString("Couldn't open that link."));
}

} // namespace
} // namespace corvane
