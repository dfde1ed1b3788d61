/*
 * Checks how the node menus choose, enable and start their entries, with a fake that records the
 * calls in place of real actions. The inputs come from a small sheet, while the fake holds a list
 * of nodes in which one text has since changed, so a test can tell whether an action got the
 * current node or the one the menu was built with. Running a context menu gives a task that ends
 * when an entry is chosen or the menu goes away. Clicks and keys are therefore sent first, and the
 * recorded calls are read after the task or the event loop has caught up.
 */
#include "editor/screen/ui/node_action_bar.h"
#include "editor/screen/ui/node_context_menu.h"
#include "fake_node_actions.h"
#include "node_menu_fixture.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

namespace corvane {
namespace {

using test::FakeNodeActions;
using test::NodeMenuSheet;

struct NodeMenusTest : ::testing::Test {
  NodeMenusTest() {
    page.resize(900, 600);
    page.show();
    actions.sheetNodes = sheet.nodes();
    // Changed in the fake's list alone: inputs made from the sheet still carry the old text, so
    // "Idea, revised" in a recorded call proves that the node was looked up again.
    actions.sheetNodes[3].text = "Idea, revised";
  }

  NodeMenuSheet sheet;
  QWidget page;
  FakeNodeActions actions;
};

// The reason does two jobs: when empty, the entry is enabled and shows its subtitle; when set, the
// entry is disabled and the reason takes the subtitle's place. With "Ctrl+R" and a reason, the
// line is the reason alone.
TEST(MenuEntryItem, IsEnabledExactlyWithoutAReasonWhichReplacesTheSubtitle) {
  struct Case {
    QString subtitle;
    QString reason;
    bool enabled;
    QString line;
  };
  for (const Case& c : {Case{{}, {}, true, {}}, Case{"Ctrl+R", {}, true, "Ctrl+R"},
                        Case{"Ctrl+R", "AI is not available yet", false, "AI is not available yet"}}) {
    // Created without a parent, as the item takes it over; the parent check at the end of the loop
    // confirms this, so the label is deleted with the item.
    auto* trailing = new QLabel("⌘");
    MenuEntryItem item({"rename", QIcon(), "Rename", trailing, c.subtitle, c.reason, "node_rename"});
    EXPECT_EQ(item.isEnabled(), c.enabled);
    EXPECT_EQ(item.subtitleLine(), c.line);
    EXPECT_EQ(item.objectName(), "node_rename");
    EXPECT_EQ(item.sizeHint().height(), 48);
    EXPECT_EQ(trailing->parent(), &item);
  }
}

TEST_F(NodeMenusTest, ContextMenuNamesItsEntriesAndStartsTheChosenOneOnTheFreshNode) {
  NodeMenuInput input = sheet.inputFor(sheet.idea);
  // A busy offer keeps the entry in the menu but disabled, with this text as its subtitle line.
  input.extendFromCode =
      ExtendFromCodeOffer::busy("Codebase analysis is using the model. Stop it to extend from code.");
  // The menu deletes itself after a run, so it is held by a guarded pointer that turns null and
  // can be tested at the end.
  QPointer<NodeContextMenu> menu = new NodeContextMenu(input, &page);
  QSignalSpy opened(menu.data(), &EntryPopup::opened);
  QSignalSpy closed(menu.data(), &EntryPopup::closed);

  auto* code = menu->findChild<MenuEntryItem*>("node_extend_from_code");
  ASSERT_TRUE(code);
  EXPECT_FALSE(code->isEnabled());
  EXPECT_EQ(code->subtitleLine(), "Codebase analysis is using the model. Stop it to extend from code.");
  auto* share = menu->findChild<MenuEntryItem*>("node_share_subtree");
  ASSERT_TRUE(share);
  EXPECT_FALSE(share->isEnabled());
  // Entries can also be left out altogether: for this node there is no realign entry, whereas
  // sharing is present but disabled.
  EXPECT_FALSE(menu->findChild<MenuEntryItem*>("realign_children"));
  auto* papers = menu->findChild<MenuEntryItem*>("find_papers");
  EXPECT_EQ(papers->subtitleLine(), QString::fromUtf8("Article data is off — turn it on in Settings"));

  // The task runs up to its first wait right away, so the menu is already open when the next line
  // counts the signal.
  QCoro::Task<std::optional<QString>> run = menu->run(page.mapToGlobal(QPoint(120, 80)), actions);
  EXPECT_EQ(opened.size(), 1);
  EXPECT_TRUE(menu->isVisible());
  auto* rename = menu->findChild<MenuEntryItem*>("rename");
  EXPECT_EQ(rename->height(), 48);
  QTest::mouseClick(rename, Qt::LeftButton);
  // The click merely makes the choice; the action is recorded once the task has resumed, so the
  // test waits for it before reading the calls.
  ASSERT_TRUE(test::waitUntil([&] { return run.isReady(); }));
  EXPECT_EQ(closed.size(), 1);
  ASSERT_EQ(actions.calls.size(), 1);
  EXPECT_EQ(actions.calls[0].action, "rename");
  EXPECT_EQ(actions.calls[0].node.text, "Idea, revised");
  // Deletion comes later than the end of the task, hence a second wait.
  EXPECT_TRUE(test::waitUntil([&] { return menu.isNull(); }));
}

// Covers two ways to end without an action: Escape, and an entry clicked once the page is no
// longer visible. In both the task must still finish, and the shared check at the end finds no
// call.
TEST_F(NodeMenusTest, ContextMenuStartsNothingWhenDismissedOrWhenThePageWentAway) {
  {
    auto* menu = new NodeContextMenu(sheet.inputFor(sheet.root), &page);
    // On the root the context menu leaves cut and copy out, unlike the action bar, which shows
    // them disabled.
    EXPECT_FALSE(menu->findChild<MenuEntryItem*>("cut"));
    EXPECT_FALSE(menu->findChild<MenuEntryItem*>("copy"));
    QCoro::Task<std::optional<QString>> run = menu->run(QPoint(10, 10), actions);
    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return run.isReady(); }));
  }
  {
    auto* menu = new NodeContextMenu(sheet.inputFor(sheet.plan), &page);
    QCoro::Task<std::optional<QString>> run = menu->run(QPoint(10, 10), actions);
    // Hidden before the click, so a valid choice is made but there is no visible page left to act
    // on.
    page.hide();
    QTest::mouseClick(menu->findChild<MenuEntryItem*>("delete"), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return run.isReady(); }));
  }
  EXPECT_TRUE(actions.calls.isEmpty());
}

TEST_F(NodeMenusTest, ContextMenuIsDrivenByTheKeyboard) {
  auto* menu = new NodeContextMenu(sheet.inputFor(sheet.idea), &page);
  QCoro::Task<std::optional<QString>> run = menu->run(QPoint(10, 10), actions);
  // Sends the key to the focused entry, or to the menu itself while the focus is still outside it,
  // as on the first press. The result is the name of the widget focused afterwards, which lets
  // each step be checked in one line.
  const auto press = [&](Qt::Key key) {
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused && menu->isAncestorOf(focused) ? focused : menu, key);
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
  };
  EXPECT_EQ(press(Qt::Key_Down), "rename");
  EXPECT_EQ(press(Qt::Key_Down), "add_child");
  EXPECT_EQ(press(Qt::Key_Up), "rename");
  // Round the top to the last entry, then up past the disabled sharing and papers entries to the
  // chat, the research note and extending, which are there.
  EXPECT_EQ(press(Qt::Key_Up), "delete");
  EXPECT_EQ(press(Qt::Key_Up), "ai_chat");
  EXPECT_EQ(press(Qt::Key_Up), "ai_note");
  EXPECT_EQ(press(Qt::Key_Up), "ai_extend");
  EXPECT_EQ(press(Qt::Key_Up), "details");
  press(Qt::Key_Return);
  // The task yields the id of the chosen entry, here the one the last Up had reached.
  EXPECT_EQ(test::awaitTask(std::move(run)), std::optional<QString>("details"));
  ASSERT_EQ(actions.calls.size(), 1);
  EXPECT_EQ(actions.calls[0].action, "details");
}

// Uses its own page on the heap, since the fixture's page is a member and cannot be deleted. The
// page takes its child menu with it while the task is waiting; the task must then end with no
// choice instead of waiting forever.
TEST(NodeContextMenu, EndsQuietlyWhenItsPageIsDestroyedWhileOpen) {
  const NodeMenuSheet sheet;
  FakeNodeActions actions;
  actions.sheetNodes = sheet.nodes();
  auto* page = new QWidget;
  page->show();
  auto* menu = new NodeContextMenu(sheet.inputFor(sheet.idea), page);
  QCoro::Task<std::optional<QString>> run = menu->run(QPoint(10, 10), actions);
  delete page;
  EXPECT_EQ(test::awaitTask(std::move(run)), std::nullopt);
  EXPECT_TRUE(actions.calls.isEmpty());
}

TEST_F(NodeMenusTest, ActionBarSitsAboveTheInsetAndDisablesCutAndCopyOnTheRoot) {
  NodeActionBar bar(sheet.inputFor(sheet.root), actions, &page);
  bar.show();
  EXPECT_FALSE(bar.findChild<QToolButton*>("node-action-cut")->isEnabled());
  EXPECT_FALSE(bar.findChild<QToolButton*>("node-action-copy")->isEnabled());
  EXPECT_FALSE(bar.findChild<QToolButton*>("node-action-paste")->isEnabled());
  EXPECT_TRUE(bar.findChild<QToolButton*>("node-action-delete")->isEnabled());
  EXPECT_EQ(bar.findChild<QToolButton*>("node-action-manual-edits-menu")->toolTip(), "Manual edits");
  // The bottom of a QRect is its top plus height minus one, so one is added to get the real edge.
  // With a page 600 px high and a margin of 16, the edge is at 584; the inset of 40 below moves it
  // to 544.
  EXPECT_EQ(bar.pillGeometry().bottom() + 1, 600 - 16);
  EXPECT_EQ(bar.pillGeometry().height(), 56);
  EXPECT_NEAR(bar.pillGeometry().center().x(), 450, 1);

  bar.setBottomInset(40);
  EXPECT_EQ(bar.pillGeometry().bottom() + 1, 600 - 16 - 40);

  // On a narrow window the bar keeps 8 px on each side and scrolls its buttons.
  page.resize(320, 600);
  // With 8 px free on both sides, 320 leaves at most 304 for the bar.
  EXPECT_LE(bar.pillGeometry().width(), 320 - 16);
  EXPECT_GE(bar.pillGeometry().left(), 8);
  QScrollArea* scroller = bar.findChild<QScrollArea*>();
  // A maximum above zero means that some buttons do not fit, without which the wheel check below
  // would prove nothing.
  EXPECT_GT(scroller->horizontalScrollBar()->maximum(), 0);
  // An ordinary (vertical) wheel turn moves the buttons sideways.
  QWheelEvent wheel(QPointF(20, 20), scroller->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(scroller->viewport(), &wheel);
  // One wheel notch of -120 moves the buttons by 120 px, or to the end if there is less left to
  // scroll.
  EXPECT_EQ(scroller->horizontalScrollBar()->value(), std::min(120, scroller->horizontalScrollBar()->maximum()));
}

TEST_F(NodeMenusTest, ActionBarButtonsAndPopupsStartTheirActions) {
  NodeMenuInput input = sheet.inputFor(sheet.idea);
  // The note is what makes the popup entry further down read "Edit note manually".
  input.node.noteHtml = "<p>Ask Ana</p>";
  NodeActionBar bar(input, actions, &page);
  bar.show();
  QTest::mouseClick(bar.findChild<QToolButton*>("node-action-rename"), Qt::LeftButton);
  QTest::mouseClick(bar.findChild<QToolButton*>("node-action-deselect"), Qt::LeftButton);
  // Two clicks but one call: deselecting is counted separately by the fake and does not appear
  // among the calls.
  ASSERT_EQ(actions.calls.size(), 1);
  EXPECT_EQ(actions.calls[0].action, "rename");
  EXPECT_EQ(actions.deselected, 1);

  QTest::mouseClick(bar.findChild<QToolButton*>("node-action-manual-edits-menu"), Qt::LeftButton);
  EntryPopup* manual = bar.openPopup();
  ASSERT_TRUE(manual);
  EXPECT_EQ(manual->objectName(), "node-action-manual-edits-popup");
  auto* note = manual->findChild<MenuEntryItem*>("manual-edits-note-item");
  ASSERT_TRUE(note);
  EXPECT_EQ(note->label(), "Edit note manually");
  for (const char* key : {"manual-edits-link-item", "manual-edits-tags-item", "manual-edits-attributes-item",
                          "manual-edits-details-item"})
    EXPECT_TRUE(manual->findChild<MenuEntryItem*>(key)) << key;
  QTest::mouseClick(note, Qt::LeftButton);
  // An action chosen in a popup starts after the click has returned, so the test waits for the
  // second call; the rename button above needed no wait.
  ASSERT_TRUE(test::waitUntil([&] { return actions.calls.size() == 2; }));
  EXPECT_EQ(actions.calls[1].action, "note");
  EXPECT_EQ(actions.calls[1].node.text, "Idea, revised");

  QTest::mouseClick(bar.findChild<QToolButton*>("node-action-ai-menu"), Qt::LeftButton);
  EntryPopup* ai = bar.openPopup();
  ASSERT_TRUE(ai);
  // This input was given no extend-from-code offer, and without one the entry is absent, not
  // disabled.
  EXPECT_FALSE(ai->findChild<MenuEntryItem*>("node_extend_from_code"));
  auto* research = ai->findChild<MenuEntryItem*>("research");
  ASSERT_TRUE(research);
  EXPECT_TRUE(research->isEnabled());
  auto* aiNote = ai->findChild<MenuEntryItem*>("add_note_ai");
  ASSERT_TRUE(aiNote);
  EXPECT_TRUE(aiNote->isEnabled());
  QTest::keyClick(ai, Qt::Key_Escape);
  EXPECT_TRUE(test::waitUntil([&] { return !bar.openPopup(); }));
  // Still two calls, so closing the popup with Escape started nothing.
  EXPECT_EQ(actions.calls.size(), 2);
}

} // namespace
} // namespace corvane
