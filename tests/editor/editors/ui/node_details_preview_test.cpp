/*
 * Hovers over nodes of a real canvas and checks when the details popup opens, where it sits and
 * what closes it. A mouse move reaches the canvas, the preview attached to it decides whether to
 * start waiting, and popupShown() looks for the resulting frame in the window. Tests for nodes
 * without a popup check waiting() right after the move, so they needn't sit out the delay.
 */
#include "editor/editors/ui/node_details_preview.h"
#include "canvas/canvas_fixture.h"
#include "pinned_fonts.h"
#include "recording_url_launcher.h"
#include "support/wait_until.h"
#include "view/ui/canvas/map_canvas.h"

#include <QFrame>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::fixtureNode;

// A canvas in a window, with one node whose details are long and one whose details fit.
class NodeDetailsPreviewTest : public ::testing::Test {
 protected:
  NodeDetailsPreviewTest() {
    window.resize(1000, 700);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(canvas);
    canvas->setBaseFont(test::pinnedFont());
    canvas->setAnimationsEnabled(false);
    MapNode longer = fixtureNode("a", QStringLiteral("r"), "Alpha");
    // Twelve sentences of 40 characters, too long for the two lines a node shows.
    longer.detailHtml = QStringLiteral("<p>") +
                        QStringLiteral("A sentence of the details that goes on. ").repeated(12) +
                        QStringLiteral("</p>");
    MapNode shorter = fixtureNode("b", QStringLiteral("r"), "Beta");
    shorter.detailHtml = QStringLiteral("<p>Short.</p>");
    canvas->setDocument(test::documentOf({fixtureNode("r", std::nullopt, "Root"), longer, shorter}), 0);
    window.show();
    QApplication::processEvents();
  }
  QPoint screenOf(const QString& id) { return canvas->screenPointOf(canvas->nodeView(id)->rect().center()).toPoint(); }
  // Carries out pending deletions first; otherwise a popup that is already closed could still be
  // found as a child of the window.
  bool popupShown() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return window.findChild<QFrame*>("node_details_preview") != nullptr;
  }

  test::RecordingUrlLauncher links;
  QWidget window;
  // Owned by the window once the constructor puts it in the layout. The preview below is declared
  // after it and so is gone before the window deletes the canvas.
  MapCanvas* canvas = new MapCanvas(MapCanvasServices{nullptr, nullptr, &links, nullptr});
  NodeDetailsPreview preview{*canvas, links};
};

TEST_F(NodeDetailsPreviewTest, LongDetailsOpenAfterTheDelayAndCloseOnLeavingOrPressing) {
  QTest::mouseMove(canvas, screenOf("a"));
  EXPECT_TRUE(preview.waiting());
  EXPECT_FALSE(popupShown()) << "not before the delay";
  ASSERT_TRUE(test::waitUntil([&] { return popupShown(); }, std::chrono::seconds(3)));
  const QFrame* popup = preview.popup();
  const QRectF node = canvas->viewTransform().mapRect(canvas->nodeView("a")->rect());
  // At a scale of 1 or less this is 320, at 2 it is 640, and at 4 the window's limit of 1000 - 16
  // = 984 applies.
  EXPECT_EQ(popup->width(), int(std::min(320 * std::max(canvas->scale(), 1.0), 1000.0 - 16)));
  // The tolerance is for rounding: a widget sits on whole pixels, the node's edge needn't.
  EXPECT_NEAR(popup->y(), node.bottom() + 8, 1.5) << "below the node, 8 under it";
  EXPECT_LE(popup->height(), 280 * std::max(canvas->scale(), 1.0));
  // The details' lines are spaced at 1.35 of their height.
  const QTextLayout* lines = popup->findChild<QTextEdit*>("node_details_preview_text")->document()->begin().layout();
  ASSERT_GE(lines->lineCount(), 2);
  // Distance between the tops of the first two lines, divided by the height of the first.
  EXPECT_NEAR((lines->lineAt(1).y() - lines->lineAt(0).y()) / lines->lineAt(0).height(), 1.35, 0.05);

  QTest::mouseMove(canvas, QPoint(4, 4));
  EXPECT_FALSE(popupShown());

  QTest::mouseMove(canvas, screenOf("a"));
  QTest::mousePress(canvas, Qt::LeftButton, {}, screenOf("a"));
  EXPECT_FALSE(preview.waiting()) << "a press cancels the wait";
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, screenOf("a"));
}

TEST_F(NodeDetailsPreviewTest, DetailsThatFitInTwoLinesNeverOpenIt) {
  QTest::mouseMove(canvas, screenOf("b"));
  EXPECT_FALSE(preview.waiting());
  QTest::mouseMove(canvas, screenOf("r"));
  EXPECT_FALSE(preview.waiting()) << "no details at all";
}

TEST_F(NodeDetailsPreviewTest, AZoomedOutMapStillGetsAFullSizePopup) {
  QTransform zoomedOut = canvas->viewTransform();
  zoomedOut.scale(0.5, 0.5);
  canvas->setViewTransform(zoomedOut);
  ASSERT_LT(canvas->scale(), 1);
  // screenOf is called after the transform changed, so it gives the node's new place.
  QTest::mouseMove(canvas, screenOf("a"));
  ASSERT_TRUE(test::waitUntil([&] { return popupShown(); }, std::chrono::seconds(3)));
  // Following the scale down would make it 160 or less.
  EXPECT_EQ(preview.popup()->width(), 320);
  EXPECT_LE(preview.popup()->height(), 280);
}

} // namespace
} // namespace corvane
