/*
 * Opens the icon chooser over a real window and checks the list it returns, along with how its
 * cells, chips and status line follow the choice. run() starts the dialog, lets a callback click
 * in it and awaits the result, so each callback must end with Done, Cancel or the close button.
 * Cells toggle an icon in the grid, while chips stand for the chosen ones and remove theirs when
 * clicked.
 */
#include "editor/editors/ui/node_icons_editor.h"
#include "editor/editors/node_icons.h"
#include "editor/editors/ui/icon_cell.h"
#include "pinned_fonts.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace corvane {
namespace {

class NodeIconsEditorTest : public ::testing::Test {
 protected:
  NodeIconsEditorTest() {
    window.resize(900, 700);
    window.show();
  }

  std::optional<QStringList> run(const QStringList& icons, const std::function<void(NodeIconsEditor&)>& act) {
    QCoro::Task<std::optional<QStringList>> task = editNodeIcons(&window, icons);
    // Looked up at once, without waiting, so editNodeIcons must have created the dialog before it
    // first suspends.
    NodeIconsEditor* editor = window.findChild<NodeIconsEditor*>();
    EXPECT_NE(editor, nullptr);
    if (editor) act(*editor);
    std::optional<QStringList> result = test::awaitTask(std::move(task));
    // Deletes the closed dialog now, so the next run in the same test can't find the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
  }

  static IconCell* cell(NodeIconsEditor& editor, const QString& name) {
    return editor.findChild<IconCell*>(QStringLiteral("icon_cell_") + name);
  }
  // Removed chips may still be waiting for deletion, so that is done first; a null result then
  // means the chip is really gone.
  static QToolButton* chip(NodeIconsEditor& editor, const QString& name) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return editor.findChild<QToolButton*>(QStringLiteral("icon_chip_") + name);
  }
  static QString status(NodeIconsEditor& editor) { return editor.findChild<QLabel*>("node_icons_status")->text(); }
  static void press(NodeIconsEditor& editor, const char* name) {
    editor.findChild<QPushButton*>(QString::fromLatin1(name))->click();
  }

  QWidget window;
};

TEST_F(NodeIconsEditorTest, FiveChosenIconsDisableTheOthersUntilOneIsRemoved) {
  const QStringList five = {"star", "flag", "idea", "help", "priority_2"};
  const auto result = run(five, [&](NodeIconsEditor& editor) {
    EXPECT_EQ(status(editor), QStringLiteral("Selected (5/5) \u2014 tap to remove"));
    EXPECT_TRUE(cell(editor, "star")->isChecked());
    EXPECT_FALSE(cell(editor, "coffee")->isEnabled());
    // Sent as a mouse event to the disabled cell, which must ignore it; the list below stays the
    // same.
    QTest::mouseClick(cell(editor, "coffee"), Qt::LeftButton);
    EXPECT_EQ(editor.chosen(), five) << "a sixth icon is refused";

    // From here the list goes from five to star, idea, help, priority_2. Coffee is added at the
    // end and makes five again, so link is disabled, and removing idea leaves the four expected
    // below.
    chip(editor, "flag")->click();
    EXPECT_TRUE(cell(editor, "coffee")->isEnabled());
    EXPECT_FALSE(cell(editor, "flag")->isChecked());
    EXPECT_EQ(chip(editor, "flag"), nullptr);
    cell(editor, "coffee")->click();
    EXPECT_FALSE(cell(editor, "link")->isEnabled());
    cell(editor, "idea")->click(); // a chosen cell removes its icon
    press(editor, "node_icons_done");
  });
  EXPECT_EQ(result, QStringList({"star", "help", "priority_2", "coffee"}));
}

TEST_F(NodeIconsEditorTest, EveryCaptionIsDrawnWholeWithinTheDialogsWidth) {
  // The font is set for the whole application, so the old one is kept and put back at the end for
  // the tests that follow. A pinned font keeps the text widths the same on every machine.
  const QFont before = QApplication::font();
  QApplication::setFont(test::pinnedFont(10));
  run({}, [&](NodeIconsEditor& editor) {
    // The layout must have run, or the sizes measured below would not be the final ones.
    QApplication::processEvents();
    EXPECT_LE(editor.width(), 420);
    QWidget* viewport = editor.findChild<QScrollArea*>("node_icons_grid")->viewport();
    const QStringList offered = offeredIcons();
    ASSERT_EQ(offered.size(), 22);
    for (const QString& name : offered) {
      IconCell* shown = cell(editor, name);
      ASSERT_NE(shown, nullptr) << name.toStdString();
      // Measured in the font the cell derives for its caption, not the cell's own, since that is
      // what must fit into captionBox().
      const double caption = QFontMetricsF(IconCell::captionFont(shown->font())).horizontalAdvance(iconCaption(name));
      EXPECT_GE(shown->captionBox().width(), caption) << name.toStdString();
      // The cell's right edge in the viewport's coordinates; a larger value would mean the grid
      // has to scroll sideways.
      EXPECT_LE(shown->mapTo(viewport, QPoint(shown->width(), 0)).x(), viewport->width())
          << name.toStdString() << " lies beyond the grid's right edge";
    }
    press(editor, "node_icons_cancel");
  });
  QApplication::setFont(before);
}

TEST_F(NodeIconsEditorTest, DoneWithNoIconsReturnsAnEmptyListAndUnknownNamesAreKept) {
  EXPECT_EQ(run({"my_own"},
                [](NodeIconsEditor& editor) {
                  ASSERT_NE(chip(editor, "my_own"), nullptr);
                  // A name outside the vocabulary still gets a chip, labelled from its own words,
                  // and isn't dropped when another icon is added.
                  EXPECT_EQ(chip(editor, "my_own")->text(), "My own");
                  cell(editor, "star")->click();
                  press(editor, "node_icons_done");
                }),
            QStringList({"my_own", "star"}));
  EXPECT_EQ(run({"star"},
                [](NodeIconsEditor& editor) {
                  chip(editor, "star")->click();
                  EXPECT_EQ(status(editor), QStringLiteral("No icons \u2014 tap below to add (max 5)"));
                  press(editor, "node_icons_done");
                }),
            QStringList());
  EXPECT_EQ(run({"star"},
                [](NodeIconsEditor& editor) {
                  // The same removal as before, but Cancel discards it: the answer is an empty
                  // optional, not the empty list that Done gives.
                  chip(editor, "star")->click();
                  press(editor, "node_icons_cancel");
                }),
            std::nullopt);
  // Closing from the title counts as a cancel.
  EXPECT_EQ(run({}, [](NodeIconsEditor& editor) { editor.findChild<QToolButton*>("dialog_close")->click(); }),
            std::nullopt);
}

TEST_F(NodeIconsEditorTest, ACellPassesToItsNewColoursOverAMomentAfterATap) {
  run({}, [](NodeIconsEditor& editor) {
    IconCell* star = cell(editor, "star");
    // shownLook() is what the cell draws at this moment, stateLook() what its state asks for.
    // After a click the second changes at once and the first follows.
    const IconCell::Look plain = star->shownLook();
    star->click();
    const IconCell::Look chosen = star->stateLook();
    // If both looks were equal, the waits below would succeed without any fade.
    ASSERT_NE(chosen, plain);
    EXPECT_EQ(star->shownLook(), plain) << "the fade starts from the old look";
    EXPECT_TRUE(test::waitUntil([&] { return star->shownLook() == chosen; }));
    // Tapped again, it fades back to the plain look.
    star->click();
    EXPECT_TRUE(test::waitUntil([&] { return star->shownLook() == plain; }));
    press(editor, "node_icons_cancel");
  });
}

TEST_F(NodeIconsEditorTest, TheDividerOverTheGridAppearsOnceTheGridIsScrolled) {
  run({}, [](NodeIconsEditor& editor) {
    // The minimum height would otherwise keep the dialog from shrinking to 260.
    editor.setMinimumHeight(0);
    editor.resize(420, 260);
    // Lets the layout work out the new scroll range before it is read.
    QApplication::processEvents();
    QScrollBar* bar = editor.findChild<QScrollArea*>("node_icons_grid")->verticalScrollBar();
    // With a range of 0 the bar couldn't leave its start, and the divider would have no reason to
    // appear.
    ASSERT_GT(bar->maximum(), 0) << "the grid must be taller than its place";
    auto* divider = editor.findChild<QFrame*>("scroll_edge_divider");
    ASSERT_NE(divider, nullptr);
    // isHidden() tells whether the divider itself was hidden, regardless of whether its parents
    // are on screen.
    EXPECT_TRUE(divider->isHidden());
    bar->setValue(bar->maximum());
    EXPECT_FALSE(divider->isHidden());
    press(editor, "node_icons_cancel");
  });
}

} // namespace
} // namespace corvane
