/*
 * Runs the editor's node actions against a real map store through a fake page and checks the
 * stored rows, the undo history and what the page was told. An action that has to ask first opens
 * a dialog on the page's widget and suspends; the test answers it with answerText() or
 * answerDelete(), which also let the action run to its end. Other actions are finished when the
 * call returns. Pages share the clipboard and the undo histories, which is how a cut on one map
 * reaches another.
 */
#include "commands/commands_fixture.h"
#include "editor/actions/paste_offer.h"
#include "editor/actions/ui/clipboard_actions.h"
#include "editor/actions/ui/structural_node_actions.h"
#include "app/log/log.h"
#include "fake_node_action_page.h"
#include "model/commands/delete_node_command.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace corvane {
// The realign's menu line is a debug line.
const char kBuildLogLevel[] = "debug";
} // namespace corvane

namespace corvane::test {
namespace {

// Resuming an action can post further events, so several passes are made. processEvents() leaves
// deferred deletions alone, so they are sent by hand; otherwise a closed dialog could still be
// found by name when the next one is answered.
void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The actions on a real map "m" (r with a and b, a with a1), shown by a page on its only sheet.
class NodeActionsTest : public CommandsFixture {
 protected:
  // Gives the node as the map's document has it now, as a copy that later edits do not change. A
  // missing id marks the test as failed and returns an empty node, so the test still runs on.
  MapNode shown(const QString& id, const QString& mapId = QStringLiteral("m")) {
    for (const MapNode& node : document(mapId).nodes)
      if (node.id == id) return node;
    ADD_FAILURE() << "no node " << id.toStdString();
    return {};
  }
  QDialog* deleteDialog() { return page.widget.findChild<QDialog*>(QStringLiteral("delete_node_dialog")); }
  // The assertion leaves just this helper, not the test calling it. A missing dialog therefore
  // fails here, and the caller's next checks still run.
  void answerDelete(const char* button) {
    QDialog* dialog = deleteDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton*>(QLatin1String(button))->click();
    settle();
  }
  // Confirms the open "Node text" dialog with `text`, or cancels it.
  void answerText(const std::optional<QString>& text) {
    auto* dialog = page.widget.findChild<QDialog*>(QStringLiteral("node_text_dialog"));
    ASSERT_NE(dialog, nullptr);
    // Replaces the whole text of the field, including what a rename has filled in beforehand.
    if (text) dialog->findChild<QPlainTextEdit*>(QStringLiteral("node_edit_field"))->setPlainText(*text);
    dialog->findChild<QPushButton*>(QLatin1String(text ? "node_edit_confirm" : "node_edit_cancel"))->click();
    settle();
  }
  QStringList nodeIds() {
    QStringList ids;
    for (const auto& row : rows("SELECT id FROM nodes ORDER BY id")) ids << std::get<QString>(row.value("id"));
    return ids;
  }
  // The order is by id and not by place among the siblings. New nodes get generated ids, so tests
  // find them by count or by taking out the known ones.
  QStringList childrenOf(const QString& id) {
    QStringList ids;
    for (const auto& row : rows("SELECT id FROM nodes WHERE parent_id = ? ORDER BY id", {id}))
      ids << std::get<QString>(row.value("id"));
    return ids;
  }

  EditorClipboard clipboard;
  // Declared after the clipboard because it keeps a reference to it.
  FakeNodeActionPage page{histories, clipboard, QStringLiteral("m")};
};

TEST_F(NodeActionsTest, AChildAddedUnderACollapsedNodeExpandsItAndOneUndoTakesBoth) {
  // Written straight to the table, so the undo history starts empty and the single entry checked
  // below comes from the action.
  db().execute("UPDATE nodes SET collapsed = 1 WHERE id = 'a'");
  QCoro::Task<> adding = addChildNode(page, shown("a"));
  answerText(QStringLiteral("  Idea \n"));
  EXPECT_TRUE(adding.isReady());
  QStringList children = childrenOf("a");
  // What is left after removing the known child is the new node, whose id cannot be known
  // beforehand.
  children.removeOne("a1");
  ASSERT_EQ(children.size(), 1);
  const MapNode child = stored(children.first());
  EXPECT_EQ(child.text, "Idea");
  EXPECT_TRUE(child.hasPosition());
  EXPECT_FALSE(stored("a").collapsed);
  // Adding the child and expanding its parent share one entry, so a single undo takes the child
  // away and collapses "a" again.
  ASSERT_EQ(history().undoList().size(), 1);
  EXPECT_EQ(history().undoList().first()->label(), "Add child node");

  history().undo();
  EXPECT_EQ(childrenOf("a"), QStringList({"a1"}));
  EXPECT_TRUE(stored("a").collapsed);
}

TEST_F(NodeActionsTest, ABlankChildIsANewNodeWhileACancelOrAClosedPageAddsNothing) {
  QCoro::Task<> cancelled = addChildNode(page, shown("b"));
  answerText(std::nullopt);
  QCoro::Task<> closed = addChildNode(page, shown("b"));
  // The page is hidden while its dialog is still open, which stands for a page closed meanwhile.
  // The dialog can still be confirmed, but its text must not reach the map.
  page.widget.hide();
  answerText(QStringLiteral("Lost"));
  page.widget.show();
  EXPECT_TRUE(cancelled.isReady() && closed.isReady());
  EXPECT_FALSE(history().canUndo());

  QCoro::Task<> blank = addChildNode(page, shown("b"));
  // A confirmed blank text still adds a node, under a default name. Renaming treats a blank answer
  // differently and keeps the old text.
  answerText(QStringLiteral(" \t "));
  ASSERT_EQ(childrenOf("b").size(), 1);
  EXPECT_EQ(stored(childrenOf("b").first()).text, "New node");
}

TEST_F(NodeActionsTest, RenamingPushesOnlyATextThatDiffersBeyondSurroundingSpaces) {
  struct Case {
    std::optional<QString> answer;
    const char* storedText;
  };
  // Only the last case changes the text. It has to stay last, because the checks after the loop
  // undo the entry it leaves behind.
  for (const Case& c : {Case{std::nullopt, "Text of b"}, Case{"Text of b", "Text of b"},
                        Case{"  Text of b \n", "Text of b"}, Case{"   ", "Text of b"}, Case{" Risks ", "Risks"}}) {
    SCOPED_TRACE(c.answer.value_or("(cancelled)").toStdString());
    // Each case starts with an empty history, so the expected count is 0 or 1 whatever came
    // before.
    history().clear();
    QCoro::Task<> renaming = renameNode(page, shown("b"));
    answerText(c.answer);
    EXPECT_EQ(stored("b").text, c.storedText);
    EXPECT_EQ(history().undoList().size(), stored("b").text == "Text of b" ? 0 : 1);
  }
  EXPECT_EQ(history().undoList().first()->label(), "Rename node");
  history().undo();
  EXPECT_EQ(stored("b").text, "Text of b");
}

TEST_F(NodeActionsTest, DeletingTheRootOfASheetRemovesItsTreeInOneEntryAndUndoBringsItBack) {
  QCoro::Task<> cancelled = deleteNode(page, shown("r"));
  ASSERT_NE(deleteDialog(), nullptr);
  EXPECT_EQ(deleteDialog()->windowTitle(), "Delete node?");
  EXPECT_EQ(deleteDialog()->findChild<QLabel*>("delete_node_text")->text(), "Delete \"Text of r\" and all children?");
  answerDelete("delete_node_cancel");
  EXPECT_TRUE(cancelled.isReady());
  // Cancelling leaves all four nodes and the selection as they were.
  EXPECT_EQ(count("nodes"), 4);
  EXPECT_EQ(page.selectedNodeId, "a");

  QCoro::Task<> confirmed = deleteNode(page, shown("r"));
  answerDelete("delete_node_confirm");
  EXPECT_TRUE(confirmed.isReady());
  EXPECT_EQ(count("nodes"), 0);
  ASSERT_EQ(history().undoList().size(), 1);
  EXPECT_EQ(history().undoList().first()->label(), "Delete node");
  // The whole tree goes in one part instead of one for each node, so one undo brings back all
  // four.
  EXPECT_EQ(history().undoList().first()->parts(), 1);
  // The page had "a" selected, which went with its root, so the selection must not keep its id.
  EXPECT_EQ(page.selectedNodeId, std::nullopt);
  EXPECT_TRUE(document().nodes.isEmpty());

  history().undo();
  EXPECT_EQ(count("nodes"), 4);
  EXPECT_EQ(childrenOf("r"), QStringList({"a", "b"}));
  EXPECT_EQ(childrenOf("a"), QStringList({"a1"}));
}

// Deleting "a" realigns what stays under its parent, unless one of those nodes was placed by hand.
TEST_F(NodeActionsTest, DeletingAChildRealignsItsSiblingsUnlessOneIsPlacedByHand) {
  // The second pass starts from the map that the undo at the end of the first one restored.
  for (const bool manual : {false, true}) {
    SCOPED_TRACE(manual ? "b placed by hand" : "b placed automatically");
    db().execute("UPDATE nodes SET position_manual = ? WHERE id = 'b'", {qint64(manual)});
    const MapNode before = stored("b");
    QCoro::Task<> deleting = deleteNode(page, shown("a"));
    answerDelete("delete_node_confirm");
    EXPECT_EQ(count("nodes", "id IN ('a', 'a1')"), 0);
    // Without "a", the remaining "b" is moved by the realign. Placed by hand, it keeps its
    // position, so the change must be the opposite of `manual`.
    EXPECT_EQ(stored("b").positionY != before.positionY, !manual);
    history().undo();
    EXPECT_EQ(count("nodes"), 4);
    EXPECT_EQ(stored("b").positionY, before.positionY);
  }
}

TEST_F(NodeActionsTest, TheRealignsUndoUndoesOnlyWhileItIsTheNewestEntry) {
  QTemporaryDir logDirectory;
  const QString logPath = logDirectory.filePath("actions.log");
  // The log goes to a file of this test's own, so that the line written by the menu action can be
  // read back.
  ASSERT_TRUE(Log::openSink(logPath));
  const MapNode before = stored("b");
  realignNodeChildren(page, shown("r"));
  // Lines may still be waiting to be written, so they are flushed before the file is opened.
  Log::flush();
  QFile log(logPath);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(log.readAll().contains("[realign] menu action node=r directChildren=2"));
  // The fake page writes the action's label in brackets after the message.
  EXPECT_EQ(page.messages, QStringList({"Branch realigned [Undo]"}));
  ASSERT_EQ(history().undoList().size(), 1);
  EXPECT_EQ(history().undoList().first()->label(), "Realign children");
  ASSERT_TRUE(page.messageAction);
  // Stands for pressing Undo in the message. The realign is still the newest entry, so it is
  // undone and the history is empty again.
  page.messageAction();
  EXPECT_FALSE(history().canUndo());
  EXPECT_EQ(stored("b").positionY, before.positionY);

  realignNodeChildren(page, shown("r"));
  toggleNodeCollapse(page, shown("a"));
  // This is the second realign's action, but the collapse now lies on top of it. Undoing would
  // take back the wrong change, so nothing happens and both entries stay.
  page.messageAction();
  ASSERT_EQ(history().undoList().size(), 2);
  EXPECT_TRUE(stored("a").collapsed);
}

TEST_F(NodeActionsTest, ACopyPastedTwiceGivesTwoCopiesWhoseInternalLinksPointIntoThemselves) {
  // Sets up a link inside the branch, from "a" to "a1". The next statement adds one leading out of
  // it, to "b", and a summary pointing back at "a".
  db().execute("UPDATE nodes SET link = 'node:a1' WHERE id = 'a'");
  db().execute(R"(UPDATE nodes SET link = 'node:b', summary_of_json = '["a"]' WHERE id = 'a1')");
  copyNode(page, shown("r"));
  EXPECT_FALSE(clipboard.heldValue()); // the sheet's root is never copied

  copyNode(page, shown("a"));
  EXPECT_EQ(clipboard.heldValue(), (ClipboardContent{ClipboardMode::copy, "m", "s", "a", "Text of a"}));
  // Copying keeps the selection, unlike cutting.
  EXPECT_EQ(page.selectedNodeId, "a");
  // A copy stays on the clipboard after a paste, so the second call works without copying again.
  pasteOntoNode(page, shown("b"));
  pasteOntoNode(page, shown("b"));

  ASSERT_EQ(history().undoList().size(), 2);
  EXPECT_EQ(history().undoList().last()->label(), "Paste copy");
  const QStringList copies = childrenOf("b");
  ASSERT_EQ(copies.size(), 2);
  for (const QString& copyId : copies) {
    SCOPED_TRACE(copyId.toStdString());
    const QStringList children = childrenOf(copyId);
    ASSERT_EQ(children.size(), 1);
    const MapNode root = stored(copyId);
    const MapNode child = stored(children.first());
    EXPECT_EQ(root.text, "Text of a");
    // Links within the branch are rewritten to the new ids, so each copy points at its own child
    // and its summary at its own root. The link to "b" leads outside the branch and is kept as it
    // is.
    EXPECT_EQ(root.link, "node:" + child.id);
    EXPECT_EQ(child.link, "node:b");
    EXPECT_EQ(child.summaryOf, QStringList({copyId}));
    EXPECT_TRUE(root.hasPosition() && child.hasPosition());
  }
  EXPECT_EQ(childrenOf("a"), QStringList({"a1"}));
  EXPECT_TRUE(clipboard.heldValue());
}

TEST_F(NodeActionsTest, ACutPastedWithinItsSheetMovesTheBranchUnderItsIdsInOneEntry) {
  cutNode(page, shown("a1"));
  EXPECT_EQ(clipboard.heldValue(), (ClipboardContent{ClipboardMode::cut, "m", "s", "a1", "Text of a1"}));
  // A cut clears the selection but changes nothing in the map; the branch moves only when it is
  // pasted.
  EXPECT_EQ(page.selectedNodeId, std::nullopt);
  EXPECT_FALSE(history().canUndo());

  pasteOntoNode(page, shown("b"));
  // A move within the sheet keeps the node's id, where a copy would get a new one.
  EXPECT_EQ(childrenOf("b"), QStringList({"a1"}));
  EXPECT_TRUE(childrenOf("a").isEmpty());
  ASSERT_EQ(history().undoList().size(), 1);
  EXPECT_TRUE(page.movePending);
  // The page empties the clipboard once the moved map arrives; until then nothing moves again.
  EXPECT_TRUE(clipboard.heldValue());
  // The clipboard still holds the cut, so the pending mark alone keeps this second paste from
  // moving the branch again.
  pasteOntoNode(page, shown("r"));
  EXPECT_EQ(history().undoList().size(), 1);

  history().undo();
  EXPECT_EQ(childrenOf("a"), QStringList({"a1"}));
  EXPECT_TRUE(childrenOf("b").isEmpty());
}

// A damaged map whose root names its own child "a" as parent: no branch walk takes the root along.
TEST_F(NodeActionsTest, ARootParentIdNamingAChildLeavesTheRootAndSiblingsInPlace) {
  // Now "r" and "a" name each other as parent. Collecting the children of "a" by parent id alone
  // would take in the root, and through it "b".
  db().execute("UPDATE nodes SET parent_id = 'a' WHERE id = 'r'");

  QCoro::Task<> deleting = deleteNode(page, shown("a"));
  answerDelete("delete_node_confirm");
  EXPECT_EQ(nodeIds(), QStringList({"b", "r"}));
  history().undo();
  EXPECT_EQ(nodeIds(), QStringList({"a", "a1", "b", "r"}));

  copyNode(page, shown("a"));
  pasteOntoNode(page, shown("b"));
  const QStringList copies = childrenOf("b");
  ASSERT_EQ(copies.size(), 1);
  // The copy has one child, the one made from "a1"; a copied root would show up as a second. With
  // the four nodes already there that makes six.
  EXPECT_EQ(childrenOf(copies.first()).size(), 1);
  EXPECT_EQ(count("nodes"), 6);
  history().undo();

  cutNode(page, shown("a"));
  ASSERT_TRUE(canPasteOnto(clipboard.heldValue(), false, shown("b"), sheetNodes(), "r"));
  pasteOntoNode(page, shown("b"));
  EXPECT_EQ(childrenOf("b"), QStringList({"a"}));
  // The query goes by parent_id alone, so it lists "r" under "a" as well, although the move did
  // not touch that row.
  EXPECT_EQ(childrenOf("a"), QStringList({"a1", "r"}));
  EXPECT_EQ(stored("r").parentId, "a"); // the stored row is left as it was
  EXPECT_EQ(count("nodes"), 4);
}

TEST_F(NodeActionsTest, PastingAfterTheCopiedRootWasDeletedSaysSoAndEmptiesTheClipboard) {
  copyNode(page, shown("a"));
  // Pushed directly and not through the page, so the clipboard still names a node that is gone.
  history().push(std::make_shared<DeleteNodeCommand>(store, stored("a")));
  pasteOntoNode(page, shown("b"));
  EXPECT_EQ(page.messages, QStringList({"That node no longer exists, so there is nothing to paste"}));
  EXPECT_FALSE(clipboard.heldValue());
  // The single entry is the deletion; a paste that finds nothing leaves no entry of its own.
  EXPECT_EQ(history().undoList().size(), 1);
  EXPECT_TRUE(childrenOf("b").isEmpty());
}

// A cut of "a" pasted onto the root of another map, with a relation inside the cut, one to the
// node left behind, a chat, an AI contribution and a boundary around a1 and b.
class CrossMapCutTest : public NodeActionsTest {
 protected:
  CrossMapCutTest() {
    addBranchExtras();
    // The second map starts with its root alone, so whatever else is found there later came from
    // the paste.
    insertMap("m2", "s2", {node("r2", std::nullopt, 0, 0, "m2", "s2")});
  }

  // What both maps hold, without the revision stamps and modified times that an undo moves on.
  QList<sql::SqlRow> content() {
    QList<sql::SqlRow> all;
    for (const char* table : {"nodes", "edges", "node_chat_messages", "ai_contributions", "boundaries"}) {
      for (sql::SqlRow row : rows(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(QLatin1String(table)))) {
        for (const char* stamp : {"rev_author", "rev_counter", "modified_at"}) row.remove(QLatin1String(stamp));
        // Names the table in each row, so a row cannot pass for one from another table.
        row.insert(QStringLiteral("table"), QString::fromLatin1(table));
        all.append(row);
      }
    }
    return all;
  }

  // Has the same histories and clipboard as the first page but shows the map "m2".
  FakeNodeActionPage otherPage{histories, clipboard, QStringLiteral("m2")};
};

TEST_F(CrossMapCutTest, MovesTheBranchWithWhatHangsOnItAndUndoRestoresBothMaps) {
  const QList<sql::SqlRow> before = content();
  cutNode(page, shown("a"));
  ASSERT_TRUE(canPasteOnto(clipboard.heldValue(), false, shown("r2", "m2"), document("m2").nodes, "r2"));
  pasteOntoNode(otherPage, shown("r2", "m2"));

  // The entry goes to the map that received the branch, though both maps changed. The source map
  // gets none, so the move can be undone only from "m2".
  ASSERT_EQ(history("m2").undoList().size(), 1);
  EXPECT_EQ(history("m2").undoList().first()->label(), "Paste cut");
  EXPECT_FALSE(history().canUndo());
  // A move between maps empties the clipboard at once and marks nothing as pending, unlike a move
  // within one sheet.
  EXPECT_FALSE(clipboard.heldValue());
  EXPECT_FALSE(otherPage.movePending);
  EXPECT_EQ(count("nodes", "id IN ('a', 'a1')"), 0);
  const QStringList pasted = childrenOf("r2");
  ASSERT_EQ(pasted.size(), 1);
  const QString newA = pasted.first();
  // value(0) gives an empty id when there is no child, so the checks below fail instead of the
  // access.
  const QString newA1 = childrenOf(newA).value(0);
  EXPECT_EQ(stored(newA).text, "Text of a");
  // The relation inside the branch moves along under the new ids. The one named "out" leads to a
  // node left behind and is dropped, as it would join two maps.
  EXPECT_EQ(count("edges", "map_id = 'm2' AND source_id = ? AND target_id = ?", {newA, newA1}), 1);
  EXPECT_EQ(count("edges", "id = 'out'"), 0);
  EXPECT_EQ(count("node_chat_messages", "map_id = 'm2' AND node_id = ?", {newA1}), 1);
  EXPECT_EQ(count("ai_contributions", "map_id = 'm2' AND node_id = ?", {newA}), 1);
  // The boundary stays in the first map and loses "a1", leaving "b" as its only node.
  EXPECT_EQ(std::get<QString>(value("SELECT node_ids_json FROM boundaries WHERE id = 'bd'")), R"(["b"])");
  // Both maps read their new state.
  EXPECT_EQ(document("m").nodes.size(), 2);
  EXPECT_EQ(document("m2").nodes.size(), 3);

  history("m2").undo();
  // Comparing whole rows also shows that the branch came back under its old ids, along with the
  // dropped relation and the boundary's full list.
  EXPECT_EQ(content(), before);
  EXPECT_EQ(document("m").nodes.size(), 4);
  EXPECT_EQ(document("m2").nodes.size(), 1);
}

} // namespace
} // namespace corvane::test
