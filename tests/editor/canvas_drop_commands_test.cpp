/*
 * Plays real mouse drags on a MapCanvas over a stored map and checks the rows and the undo list
 * they leave behind. The canvas holds the drop object as one of its services, so a release travels
 * from the widget through CanvasDropCommands into the history, and stored() shows what reached the
 * tables. The canvas works on the document it was last handed, so a test that changes rows between
 * drags must hand it over again first.
 */
#include "commands/commands_fixture.h"
#include "editor/canvas_drop_commands.h"
#include "model/node_measurer.h"
#include "pinned_fonts.h"
#include "platform/url_launcher.h"
#include "view/ui/canvas/map_canvas.h"

#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Opens nothing and reports failure, so a press on a node during a drag can't start a browser.
class IgnoredLinks : public UrlLauncher {
 public:
  bool launch(const QUrl&) override { return false; }
};

// The canvas on a real map: what a drop decides becomes one history entry that writes the rows.
class CanvasDropCommandsTest : public test::CommandsFixture {
 protected:
  CanvasDropCommandsTest()
      : drops(histories, QStringLiteral("m"), measurer, [this] {
          // Asks for the document on each call, so a drop is decided on the nodes as they are
          // then, not as they were when the fixture was built.
          const MapDocument shown = document();
          return CanvasDropCommands::ShownSheet{QStringLiteral("r"), shown.nodes};
        }) {
    canvas.setBaseFont(test::pinnedFont());
    canvas.setAnimationsEnabled(false);
    canvas.resize(1000, 700);
    canvas.setDocument(document(), 0);
    canvas.show();
  }

  // The node must be on the document the canvas shows, because its view is used without a null
  // check.
  QPoint screenOf(const QString& id) { return canvas.screenPointOf(canvas.nodeView(id)->rect().center()).toPoint(); }
  // Moves in quarters of the way, so a drag of 200 down passes 50, 100 and 150 and ends at 200,
  // the same point where the button is released.
  void dragFromTo(QPoint from, QPoint to) {
    QTest::mousePress(&canvas, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 4; ++i) QTest::mouseMove(&canvas, from + (to - from) * i / 4);
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, to);
  }

  // The order of these members matters: drops is built with measurer, and canvas takes the
  // addresses of drops and links, so the canvas must be built last and destroyed first.
  NodeMeasurer measurer{test::pinnedFont()};
  CanvasDropCommands drops;
  IgnoredLinks links;
  MapCanvas canvas{MapCanvasServices{nullptr, &drops, &links, nullptr}};
};

TEST_F(CanvasDropCommandsTest, DraggingANodeOntoAnotherReparentsItAsOneUndoEntry) {
  dragFromTo(screenOf("b"), screenOf("a") + QPoint(5, 5));
  EXPECT_EQ(stored("b").parentId.value_or(""), "a");
  ASSERT_EQ(history().undoList().size(), 1);
  EXPECT_EQ(history().undoList().first()->label(), "Reparent node");
  EXPECT_EQ(writeFailures.count(), 0);

  history().undo();
  EXPECT_EQ(stored("b").parentId.value_or(""), "r");
  EXPECT_FALSE(history().canUndo());
  EXPECT_TRUE(history().canRedo());
}

TEST_F(CanvasDropCommandsTest, DroppingOnEmptySpaceMovesTheNodeAsOneUndoEntry) {
  const MapNode before = stored("b");
  dragFromTo(screenOf("b"), screenOf("b") + QPoint(0, 200));
  const MapNode after = stored("b");
  EXPECT_EQ(after.parentId.value_or(""), "r");
  EXPECT_NE(after.positionY, before.positionY);
  ASSERT_EQ(history().undoList().size(), 1);
  EXPECT_EQ(history().undoList().first()->label(), "Move node");
  history().undo();
  EXPECT_EQ(stored("b").positionY, before.positionY);
}

// A damaged map whose root names the dragged node "a" as its parent.
TEST_F(CanvasDropCommandsTest, ARootParentIdNamingTheDraggedNodeLeavesTheRootAndSiblingsInPlace) {
  // Written as a change of the nodes table, so the document provider reads the map again.
  db().write("UPDATE nodes SET parent_id = 'a' WHERE id = 'r'", {}, {QStringLiteral("nodes"), sql::ChangeKind::update});
  canvas.setDocument(document(), 0);
  const QList<MapNode> shown = document().nodes;
  ASSERT_TRUE(std::any_of(shown.begin(), shown.end(), [](const MapNode& node) { return node.id == "r" && node.parentId == "a"; }));
  // Copies taken before the drag, since the rows are read again afterwards for the comparison.
  const MapNode root = stored("r"), sibling = stored("b"), before = stored("a");
  dragFromTo(screenOf("a"), screenOf("a") + QPoint(0, 200));
  ASSERT_EQ(history().undoList().size(), 1);
  EXPECT_EQ(history().undoList().first()->label(), "Move node");
  EXPECT_NE(stored("a").positionY, before.positionY);
  for (const MapNode& kept : {root, sibling}) {
    EXPECT_EQ(stored(kept.id).positionX, kept.positionX) << kept.id.toStdString();
    EXPECT_EQ(stored(kept.id).positionY, kept.positionY) << kept.id.toStdString();
  }
  history().undo();

  // The undo changed the rows, so the canvas needs the document again before screenOf can give the
  // places for a second drag.
  canvas.setDocument(document(), 0);
  dragFromTo(screenOf("a"), screenOf("b") + QPoint(5, 5));
  EXPECT_EQ(stored("a").parentId.value_or(""), "b");
  EXPECT_EQ(stored("r").parentId.value_or(""), "a");  // the stored row is left as it was
  EXPECT_EQ(writeFailures.count(), 0);
}

} // namespace
} // namespace corvane
