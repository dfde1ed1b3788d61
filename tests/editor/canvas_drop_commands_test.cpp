#include "commands/commands_fixture.h"
#include "editor/canvas_drop_commands.h"
#include "model/node_measurer.h"
#include "pinned_fonts.h"
#include "platform/url_launcher.h"
#include "view/ui/canvas/map_canvas.h"

#include <QTest>

#include <gtest/gtest.h>

namespace corvane {
namespace {

class IgnoredLinks : public UrlLauncher {
 public:
  bool launch(const QUrl&) override { return false; }
};

// The canvas on a real map: what a drop decides becomes one history entry that writes the rows.
class CanvasDropCommandsTest : public test::CommandsFixture {
 protected:
  CanvasDropCommandsTest()
      : drops(histories, QStringLiteral("m"), measurer, [this] {
          const MapDocument shown = document();
          return CanvasDropCommands::ShownSheet{QStringLiteral("r"), shown.nodes};
        }) {
    canvas.setBaseFont(test::pinnedFont());
    canvas.setAnimationsEnabled(false);
    canvas.resize(1000, 700);
    canvas.setDocument(document(), 0);
    canvas.show();
  }

  QPoint screenOf(const QString& id) { return canvas.screenPointOf(canvas.nodeView(id)->rect().center()).toPoint(); }
  void dragFromTo(QPoint from, QPoint to) {
    QTest::mousePress(&canvas, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 4; ++i) QTest::mouseMove(&canvas, from + (to - from) * i / 4);
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, to);
  }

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

} // namespace
} // namespace corvane
