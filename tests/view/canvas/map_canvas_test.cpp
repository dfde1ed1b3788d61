/*
 * Drives a MapCanvas the way a user would, with mouse, key, wheel and gesture events, and checks
 * what comes out in screen points, scene positions and recorded calls. A test builds a canvas from
 * the shared fixture, hands it a MapDocument through setDocument, and only then asks for node
 * places, since these exist once a layout has been made. Input is aimed at nodes by mapping their
 * scene centres to the screen. Drops end in a recording handler instead of changing the document,
 * so a second setDocument with the same map acts as a reload without the write.
 */
#include "canvas_fixture.h"
#include "../pinned_fonts.h"
#include "../recording_url_launcher.h"
#include "support/temp_database.h"
#include "view/canvas/map_view_state_store.h"
#include "view/canvas/saved_view_keeper.h"
#include "view/ui/canvas/map_canvas.h"
#include "view/ui/canvas/zoom_controls.h"

#include "storage/schema/schema_upgrade.h"

#include <QApplication>
#include <QNativeGestureEvent>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::fixtureNode;

// Stands in for the editor's commands: records what a drop asked for.
class RecordingDropHandler : public NodeDropHandler {
 public:
  // Keeps the target with the ids, so a test can tell one drop from two by the length of the list;
  // the places go to lastMoves.
  void reparentNodes(const QString& targetId, const QStringList& nodeIds, const QList<DroppedPlace>& moves) override {
    reparents.append({targetId, nodeIds});
    lastMoves = moves;
  }
  // Counts calls instead of listing them; the places of an earlier call are overwritten, and the
  // second argument is ignored.
  void moveNodes(const QList<DroppedPlace>& moves, const QString&) override {
    ++moveCalls;
    lastMoves = moves;
  }
  QList<std::pair<QString, QStringList>> reparents;
  int moveCalls = 0;
  QList<DroppedPlace> lastMoves;
};

// GoogleTest builds a new fixture for each test, so the recorders start empty. The canvas is given
// pointers to drops and launcher; tests hold it in a local variable, so it is gone before these
// members are destroyed.
class MapCanvasTest : public ::testing::Test {
 protected:
  // The size is fixed because tests compare against literal points: the centre of 1000 x 700 is
  // (500, 350). With animations off, a test can read the transform right after an action.
  std::unique_ptr<MapCanvas> makeCanvas(MapViewStateStore* store = nullptr) {
    auto canvas = std::make_unique<MapCanvas>(MapCanvasServices{store, &drops, &launcher, nullptr});
    // The size test measures with this same font; with another one the expected and drawn sizes
    // would differ.
    canvas->setBaseFont(test::pinnedFont());
    canvas->setAnimationsEnabled(false);
    canvas->resize(1000, 700);
    return canvas;
  }
  // The id must have a view: nodeView returns null for a hidden or cut node, and it is
  // dereferenced here without a check. The result is rounded to whole pixels, which lets tests
  // compare points exactly.
  QPoint screenOf(const MapCanvas& canvas, const QString& id) {
    return canvas.screenPointOf(canvas.nodeView(id)->rect().center()).toPoint();
  }
  // Presses on `from`, moves in steps and releases on `to` (screen points).
  void dragFromTo(MapCanvas& canvas, QPoint from, QPoint to) {
    QTest::mousePress(&canvas, Qt::LeftButton, {}, from);
    // Multiplying before dividing makes the last step land exactly on `to`: for a drag of (0, 200)
    // the steps are 50, 100, 150 and 200, and the release adds no further movement.
    for (int i = 1; i <= 4; ++i) QTest::mouseMove(&canvas, from + (to - from) * i / 4);
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, to);
  }

  RecordingDropHandler drops;
  test::RecordingUrlLauncher launcher;
  // The order matters, as tests index into the list: nodes[0] is r, nodes[1] is a and nodes[2] is
  // b.
  MapDocument twoChildren =
      test::documentOf({fixtureNode("r", std::nullopt, "Root"), fixtureNode("a", QStringLiteral("r"), "Alpha"),
                        fixtureNode("b", QStringLiteral("r"), "Beta")});
};

TEST_F(MapCanvasTest, ARootAloneIsCentredOnFirstOpen) {
  auto canvas = makeCanvas();
  canvas->setDocument(test::documentOf({fixtureNode("r", std::nullopt, "Only")}), 0);
  EXPECT_EQ(screenOf(*canvas, "r"), QPoint(500, 350));
  EXPECT_DOUBLE_EQ(canvas->scale(), 1);
}

TEST_F(MapCanvasTest, EveryDrawnNodeHasItsMeasuredSize) {
  auto canvas = makeCanvas();
  const MapDocument map = test::richFixtureMap();
  canvas->setDocument(map, 0);
  NodeMeasurer measurer(test::pinnedFont());
  int shown = 0;
  for (const MapNode& node : map.nodes) {
    const NodeView* view = canvas->nodeView(node.id);
    if (!view) continue; // hidden under the collapsed node
    ++shown;
    // The flag passed to the measurer is true just for the node with the id "root", so it must be
    // the same one the canvas used when it sized that node.
    EXPECT_EQ(view->size(), measurer.measure(node, node.id == "root")) << node.id.toStdString();
  }
  // The three nodes without a view must be the same three that the single chip reports as hidden.
  EXPECT_EQ(shown, map.nodes.size() - 3);
  ASSERT_EQ(canvas->expandChips().size(), 1);
  EXPECT_EQ(canvas->expandChips()[0].tooltip(), "Expand (3 hidden)");
}

TEST_F(MapCanvasTest, DroppingANodeOnAnotherReparentsItOnce) {
  auto canvas = makeCanvas();
  canvas->setDocument(twoChildren, 0);
  // b is gripped at its centre, so it ends about 7 units from a's centre, well inside the 80
  // within which a drop changes the parent.
  dragFromTo(*canvas, screenOf(*canvas, "b"), screenOf(*canvas, "a") + QPoint(5, 5));
  ASSERT_EQ(drops.reparents.size(), 1);
  EXPECT_EQ(drops.reparents[0].first, "a");
  EXPECT_EQ(drops.reparents[0].second, QStringList{"b"});
  EXPECT_EQ(drops.moveCalls, 0);
  EXPECT_FALSE(canvas->drag().active());
}

TEST_F(MapCanvasTest, ADragAtZoomTwoLandsUnderThePointer) {
  auto canvas = makeCanvas();
  canvas->setDocument(twoChildren, 0);
  // Zooming about the canvas centre to 2 makes screen and scene distances differ, so a drag that
  // mixed up the two would miss by a factor of two.
  canvas->setViewTransform(zoomTransformAbout(canvas->viewTransform(), {500, 350}, 2));
  const QPoint from = screenOf(*canvas, "b");
  const QPoint to = from + QPoint(0, 200);
  dragFromTo(*canvas, from, to);
  ASSERT_EQ(drops.moveCalls, 1);
  // The node is drawn where it was dropped until the map reloads.
  EXPECT_EQ(screenOf(*canvas, "b"), to);
  const DroppedPlace& move = drops.lastMoves[0];
  // sheetLayout still has b at its place from before the drop, because nothing has been reloaded.
  // Dropped places count from the root's centre, so the root is subtracted before comparing.
  const QPointF start = canvas->sheetLayout().positions.value("b") - canvas->sheetLayout().positions.value("r");
  EXPECT_NEAR(move.newY - start.y(), 100, 0.5); // 200 screen pixels at 200 % are 100 scene units
  canvas->setDocument(twoChildren, 0);          // a reload without the write puts it back
  EXPECT_EQ(screenOf(*canvas, "b"), from);
}

TEST_F(MapCanvasTest, DraggingTheRootPansWithoutWriting) {
  auto canvas = makeCanvas();
  canvas->setDocument(twoChildren, 0);
  const QPoint a = screenOf(*canvas, "a");
  dragFromTo(*canvas, screenOf(*canvas, "r"), screenOf(*canvas, "r") + QPoint(120, 40));
  EXPECT_EQ(drops.moveCalls, 0);
  EXPECT_TRUE(drops.reparents.isEmpty());
  // The whole sheet follows the pointer: a, which was not touched, shifts by the same 120 and 40
  // pixels as the root.
  EXPECT_EQ(screenOf(*canvas, "a"), a + QPoint(120, 40));
}

TEST_F(MapCanvasTest, KeysZoomFitAndReset) {
  auto canvas = makeCanvas();
  // Must be on here, as otherwise viewAnimating would be false straight after the keys.
  canvas->setAnimationsEnabled(true);
  canvas->setDocument(test::richFixtureMap(), 0);
  QTest::keyClick(canvas.get(), Qt::Key_Equal, Qt::ControlModifier);
  QTest::keyClick(canvas.get(), Qt::Key_Equal, Qt::ControlModifier);
  EXPECT_TRUE(canvas->viewAnimating());
  QTRY_VERIFY_WITH_TIMEOUT(!canvas->viewAnimating(), 2000);
  // Two steps of 1.25 from scale 1 give 1.5625. The second key arrives while the first zoom is
  // still running, so it has to build on that zoom's target and not on the scale reached so far.
  EXPECT_NEAR(canvas->scale(), 1.5625, 1e-9);
  QTest::keyClick(canvas.get(), Qt::Key_0, Qt::ControlModifier);
  QTRY_VERIFY_WITH_TIMEOUT(!canvas->viewAnimating(), 2000);
  EXPECT_NEAR(canvas->scale(), 1, 1e-9);
  canvas->setAnimationsEnabled(false);
  QTest::keyClick(canvas.get(), Qt::Key_1, Qt::ControlModifier);
  EXPECT_FALSE(canvas->viewAnimating());
  // Fitting may shrink the sheet but must not enlarge it beyond 100 %.
  EXPECT_LE(canvas->scale(), 1.0);
  // Checks node centres, not whole boxes, against the viewport in screen points.
  for (const auto& [id, centre] : canvas->sheetLayout().positions.asKeyValueRange())
    EXPECT_TRUE(QRectF(canvas->rect()).contains(canvas->screenPointOf(centre))) << id.toStdString();
  // Twenty presses go past the lower bound, so the scale has to stop at 0.1 exactly and the button
  // that could do no more is disabled.
  for (int i = 0; i < 20; ++i) QTest::keyClick(canvas.get(), Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(canvas->scale(), 0.1);
  EXPECT_FALSE(canvas->zoomControls()->findChild<QToolButton*>("zoom_out")->isEnabled());
}

TEST_F(MapCanvasTest, TheViewComesBackWhenTheMapIsReopened) {
  test::TempDatabase temp;
  auto db = temp.open();
  schema::createSchema(*db);
  db->execute(
      "INSERT INTO maps (id, title, source_format, created_at, modified_at) VALUES ('m', 'Map', 'native', 1, 1)");
  // Declared before both canvases that receive its address, so it outlives them.
  SqlMapViewStateStore store(*db);
  QTransform left;
  {
    auto canvas = makeCanvas(&store);
    canvas->setDocument(twoChildren, 0);
    canvas->setViewTransform(zoomTransformAbout(canvas->viewTransform(), {300, 200}, 2.5));
    left = canvas->viewTransform();
    // Runs the event loop for longer than the debounce, so that the delayed save happens before
    // the closing brace destroys the canvas.
    QTest::qWait(SavedViewKeeper::debounceMs + 200);
  }
  auto reopened = makeCanvas(&store);
  reopened->setDocument(twoChildren, 0);
  // A first open shows the sheet at scale 1, so 2.5 can only have come from the store.
  EXPECT_DOUBLE_EQ(reopened->scale(), 2.5);
  EXPECT_NEAR(reopened->viewTransform().dx(), left.dx(), 1e-6);
  EXPECT_NEAR(reopened->viewTransform().dy(), left.dy(), 1e-6);
}

TEST_F(MapCanvasTest, TapsSelectAndBadgesOpenLinks) {
  auto canvas = makeCanvas();
  MapDocument map = twoChildren;
  map.nodes[1].link = "ftp://example.org/file";
  canvas->setDocument(map, 0);
  QSignalSpy messages(canvas.get(), &MapCanvas::messageRequested);
  QTest::mouseClick(canvas.get(), Qt::LeftButton, {}, screenOf(*canvas, "b"));
  EXPECT_EQ(canvas->selectedNodeId(), QString("b"));
  // A second tap on the selected node clears the selection.
  QTest::mouseClick(canvas.get(), Qt::LeftButton, {}, screenOf(*canvas, "b"));
  EXPECT_FALSE(canvas->selectedNodeId());
  const NodeView* a = canvas->nodeView("a");
  ASSERT_EQ(a->layout().badges.size(), 1);
  // Badge rectangles are relative to the node's own top left corner, so that corner is added to
  // get a scene point.
  const QPointF badge = a->layout().badges[0].rect.center() + a->rect().topLeft();
  QTest::mouseClick(canvas.get(), Qt::LeftButton, {}, canvas->screenPointOf(badge).toPoint());
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0][0].toString(), "That isn't a kind of link this app will open.");
  EXPECT_TRUE(launcher.launched.isEmpty());
}

TEST_F(MapCanvasTest, HoverReportsEnteringAndLeavingANodeAndAPressEndsIt) {
  auto canvas = makeCanvas();
  canvas->setDocument(twoChildren, 0);
  canvas->show();
  QSignalSpy hovered(canvas.get(), &MapCanvas::hoveredNodeChanged);
  const QPoint a = screenOf(*canvas, "a");
  QTest::mouseMove(canvas.get(), a);
  QTest::mouseMove(canvas.get(), a + QPoint(2, 1));  // within the node: nothing new
  QTest::mousePress(canvas.get(), Qt::LeftButton, {}, a);
  QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, a);
  QTest::mouseMove(canvas.get(), a + QPoint(1, 1));  // still the pressed node: no new entry
  // The press already ended the hover on a, so going straight to b reports b alone, with no second
  // leaving of a.
  QTest::mouseMove(canvas.get(), screenOf(*canvas, "b"));
  QTest::mouseMove(canvas.get(), QPoint(5, 5));
  QStringList reported;
  for (const QList<QVariant>& call : hovered) reported.append(call[0].toString());
  // Seven events give four reports: entering a, the press ending it, entering b, and leaving b for
  // the bare sheet.
  EXPECT_EQ(reported, QStringList({"a", "", "b", ""}));
  QEvent leave(QEvent::Leave);
  QTest::mouseMove(canvas.get(), screenOf(*canvas, "b"));
  // The pointer is put back on b first so that there is a hover to end; the leave event is then
  // sent by hand.
  QApplication::sendEvent(canvas.get(), &leave);
  EXPECT_EQ(hovered.last()[0].toString(), "");
}

TEST_F(MapCanvasTest, AReloadKeepsTheSelectedNodeInPlaceOnScreen) {
  auto canvas = makeCanvas();
  canvas->setDocument(twoChildren, 0);
  canvas->setSelectedNodeId(QStringLiteral("b"));
  const QPoint before = screenOf(*canvas, "b");
  MapDocument grown = twoChildren;
  for (int i = 0; i < 6; ++i)
    grown.nodes.append(fixtureNode(QStringLiteral("x%1").arg(i), QStringLiteral("r"), "More"));
  canvas->setDocument(grown, 0);
  // value() returns a default point for an id it lacks, so this shows that b is still laid out.
  EXPECT_NE(canvas->sheetLayout().positions.value("b"), QPointF());
  EXPECT_EQ(screenOf(*canvas, "b"), before);

  // On a sheet of stored points, the selected node moved by a write of its own stays put too.
  MapDocument stored = twoChildren;
  // Gives r (0, 0), a (200, -60) and b (200, 60).
  for (MapNode& node : stored.nodes) {
    node.positionX = node.id == "r" ? 0 : 200;
    node.positionY = node.id == "a" ? -60 : node.id == "b" ? 60 : 0;
  }
  canvas->setDocument(stored, 0);
  const QPointF placed = canvas->sheetLayout().positions.value("b");
  const QPoint shown = screenOf(*canvas, "b");
  stored.nodes[2].positionX = 260;
  canvas->setDocument(stored, 0);
  // b goes from x 200 to 260 in the scene while its screen point stays, so the view has to pan by
  // the same 60 units the other way.
  EXPECT_EQ(canvas->sheetLayout().positions.value("b"), placed + QPointF(60, 0));
  EXPECT_EQ(screenOf(*canvas, "b"), shown);
}

TEST_F(MapCanvasTest, PaintsOnlyTheNodesInView) {
  QList<MapNode> nodes{fixtureNode("r", std::nullopt, "Root")};
  // Builds a tree with four children to a node: n5 to n8 get (i - 1) / 4 = 1 and hang under n1.
  // For n1 to n4 the division gives n0, which does not exist, so the lines below put those under
  // r.
  for (int i = 1; i < 400; ++i)
    nodes.append(fixtureNode(QStringLiteral("n%1").arg(i), QStringLiteral("n%1").arg((i - 1) / 4), "Topic"));
  nodes[1].parentId = "r";
  for (int i = 2; i < 5; ++i) nodes[i].parentId = "r";
  auto canvas = makeCanvas();
  canvas->setDocument(test::documentOf(nodes), 0);
  canvas->show();
  // Every node whose drawing reaches into the viewport, and no other, is painted.
  const auto inView = [&] {
    int count = 0;
    // Takes the viewport back into scene coordinates, where the paint bounds are, so the count is
    // worked out apart from the canvas's own search.
    const QRectF visible = canvas->viewTransform().inverted().mapRect(QRectF(canvas->rect()));
    for (const MapNode& node : nodes)
      if (const NodeView* view = canvas->nodeView(node.id); view && view->paintBounds().intersects(visible)) ++count;
    return count;
  };
  // grab paints at once, which brings lastPaintedNodeCount up to date before it is read.
  canvas->grab();
  EXPECT_EQ(canvas->lastPaintedNodeCount(), inView());
  EXPECT_LT(canvas->lastPaintedNodeCount(), 200);
  canvas->fitToScreen();
  canvas->grab();
  EXPECT_EQ(canvas->lastPaintedNodeCount(), inView());
  EXPECT_GT(canvas->lastPaintedNodeCount(), 150);
}

TEST_F(MapCanvasTest, AnEmptySheetShowsTheHintAndFitDoesNothing) {
  auto canvas = makeCanvas();
  canvas->setDocument(test::documentOf({}), 0);
  const QTransform before = canvas->viewTransform();
  canvas->fitToScreen();
  // An id that is not on the sheet must leave the view alone, just as fitting nothing does.
  canvas->centreOn("nothing");
  EXPECT_EQ(canvas->viewTransform(), before);
  EXPECT_FALSE(canvas->grab().isNull());
}

TEST_F(MapCanvasTest, CtrlWheelZoomsAboutThePointerAndAPlainWheelPans) {
  auto canvas = makeCanvas();
  canvas->setDocument(twoChildren, 0);
  const QPointF pointer = screenOf(*canvas, "a");
  const QPointF under = canvas->scenePointOf(pointer);
  // The pixel delta is left empty, so the canvas has to work from the angle delta. One notch of
  // 120 counts as 60: the zoom factor is exp(60 / 200), about 1.35.
  QWheelEvent zoomIn(pointer, canvas->mapToGlobal(pointer), {}, QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                     Qt::NoScrollPhase, false);
  QApplication::sendEvent(canvas.get(), &zoomIn);
  EXPECT_NEAR(canvas->scale(), std::exp(60.0 / 200), 1e-9); // one notch up zooms in
  EXPECT_NEAR(canvas->screenPointOf(under).x(), pointer.x(), 1e-6);
  EXPECT_NEAR(canvas->screenPointOf(under).y(), pointer.y(), 1e-6);
  const QTransform before = canvas->viewTransform();
  QWheelEvent scroll(pointer, canvas->mapToGlobal(pointer), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
  QApplication::sendEvent(canvas.get(), &scroll);
  // The shift is 60 screen pixels although the sheet is now at about 1.35, so panning is not
  // multiplied by the scale.
  EXPECT_DOUBLE_EQ(canvas->viewTransform().dy(), before.dy() - 60); // one notch down scrolls down
  EXPECT_DOUBLE_EQ(canvas->scale(), scaleOf(before));
}

TEST_F(MapCanvasTest, OverlaysTakeTheirPlacesAndFollowTheSelection) {
  auto canvas = makeCanvas();
  canvas->setDocument(twoChildren, 0);
  auto* actionBar = new QWidget;
  actionBar->setObjectName("node_action_bar");
  actionBar->setMinimumHeight(48);
  auto* findBar = new QWidget;
  findBar->setMinimumHeight(40);
  canvas->setOverlay(CanvasOverlay::findBar, findBar);
  canvas->setOverlay(CanvasOverlay::nodeActionBar, actionBar);
  canvas->show();
  EXPECT_TRUE(actionBar->isHidden());
  EXPECT_EQ(findBar->geometry().top(), 16);
  EXPECT_EQ(findBar->geometry().width(), 680);
  canvas->setSelectedNodeId(QStringLiteral("a"));
  EXPECT_TRUE(actionBar->isVisible());
  // QRect's bottom() is top + height - 1, hence the + 1; the bar ends 16 above the lower edge, at
  // 684.
  EXPECT_EQ(actionBar->geometry().bottom() + 1, 700 - 16);
  EXPECT_EQ(canvas->insets().bottom, 16 + 64);
  // Escape clears the selection, and the action bar goes with it.
  QTest::keyClick(canvas.get(), Qt::Key_Escape);
  EXPECT_FALSE(canvas->selectedNodeId());
  EXPECT_TRUE(actionBar->isHidden());
  ASSERT_TRUE(canvas->zoomControls()->isVisible());
  EXPECT_FALSE(canvas->zoomControls()->isCompact());
  // The controls give way in steps as the height shrinks: full at 700, compact at 258, and gone at
  // 198.
  canvas->resize(1000, 92 + 16 + 150);
  EXPECT_TRUE(canvas->zoomControls()->isCompact());
  canvas->resize(1000, 92 + 16 + 90);
  EXPECT_FALSE(canvas->zoomControls()->isVisible());
}

TEST_F(MapCanvasTest, FindResultsOffTheSheetAreNarrowedAndTheCurrentOneIsCentred) {
  auto canvas = makeCanvas();
  canvas->setDocument(twoChildren, 0);
  QSignalSpy narrowed(canvas.get(), &MapCanvas::findResultsNarrowed);
  // "elsewhere" is no node of this map, so the canvas must report back the set without it and keep
  // a as the current result.
  canvas->setFindResults({QStringLiteral("a"), QStringLiteral("elsewhere")}, QStringLiteral("a"));
  QTRY_COMPARE(narrowed.size(), 1);
  EXPECT_EQ(narrowed[0][0].value<QSet<QString>>(), QSet<QString>{"a"});
  EXPECT_EQ(narrowed[0][1].value<std::optional<QString>>(), QString("a"));
  QTRY_COMPARE(screenOf(*canvas, "a"), QPoint(500, 350));
}

TEST_F(MapCanvasTest, ATrackpadPinchZoomsAboutItsCentreWithinTheBounds) {
  auto canvas = makeCanvas();
  canvas->setDocument(twoChildren, 0);
  const QPointF focus(300, 200);
  const QPointF under = canvas->scenePointOf(focus);
  // Thirty pinches ask for far more than the upper bound of 4. Those that arrive at the bound must
  // change neither the scale nor the scene point under the fingers.
  for (int i = 0; i < 30; ++i) {
    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, focus, focus,
                              canvas->mapToGlobal(focus), 0.5, {}, {});
    QApplication::sendEvent(canvas.get(), &pinch);
  }
  EXPECT_DOUBLE_EQ(canvas->scale(), 4.0);
  EXPECT_NEAR(canvas->screenPointOf(under).x(), focus.x(), 1e-6);
}

TEST_F(MapCanvasTest, AResizeThatHidesTheSelectedNodeCentresIt) {
  auto canvas = makeCanvas();
  canvas->setDocument(twoChildren, 0);
  canvas->show();
  canvas->setSelectedNodeId(QStringLiteral("b"));
  // Pans sideways only, by 700 minus b's present x, so b stands at x 700: inside a width of 1000
  // but outside the 600 set below.
  canvas->setViewTransform(pannedBy(canvas->viewTransform(), QPointF(700, 0) - QPointF(screenOf(*canvas, "b").x(), 0)));
  canvas->resize(1000, 700);
  EXPECT_EQ(screenOf(*canvas, "b").x(), 700); // unchanged size: nothing moves
  canvas->resize(600, 700);
  // Half of 600 x 700: the node is centred on both axes, not merely brought back inside the edge.
  EXPECT_EQ(screenOf(*canvas, "b"), QPoint(300, 350));
}

TEST_F(MapCanvasTest, ACutBranchIsLeftOutOfTheLayout) {
  auto canvas = makeCanvas();
  MapDocument map = twoChildren;
  map.nodes.append(fixtureNode("b1", QStringLiteral("b"), "Under b"));
  canvas->setDocument(map, 0);
  canvas->setCutBranchRootId(QStringLiteral("b"));
  EXPECT_FALSE(canvas->nodeView("b"));
  EXPECT_FALSE(canvas->nodeView("b1"));
  EXPECT_TRUE(canvas->nodeView("a"));
  // Clearing the cut lays the branch out again from the document the canvas already has, without
  // another setDocument.
  canvas->setCutBranchRootId(std::nullopt);
  EXPECT_TRUE(canvas->nodeView("b1"));

  // A parent id stored on the root that names the cut branch does not hide the sheet.
  map.nodes[0].parentId = QStringLiteral("b1");
  canvas->setDocument(map, 0);
  canvas->setCutBranchRootId(QStringLiteral("b"));
  EXPECT_FALSE(canvas->nodeView("b1"));
  EXPECT_TRUE(canvas->nodeView("a"));
  EXPECT_TRUE(canvas->nodeView(map.nodes[0].id));
}

} // namespace
} // namespace corvane
