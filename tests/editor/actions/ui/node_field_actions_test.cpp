/*
 * Runs the actions that edit or show one node through their dialogs, then checks the stored
 * columns and the undo history. A test usually hands a started action to run, which finds the
 * dialog below page.widget, lets a callback fill it in and close it, and then waits for the task
 * to end. The analysis marks test awaits its tasks directly and supplies its own chooser. Values
 * are read back both as raw columns and as parsed nodes, so that what was stored can be told from
 * how it is read.
 */
#include "editor/actions/ui/node_field_actions.h"
#include "editor/actions/editor_clipboard.h"
#include "commands/commands_fixture.h"
#include "fake_node_action_page.h"
#include "editor/editors/ui/node_field_dialog.h"
#include "editor/editors/ui/node_properties_panel.h"
#include "editor/editors/ui/node_style_editor.h"
#include "model/node_measurer.h"
#include "pinned_fonts.h"
#include "recording_url_launcher.h"
#include "support/await_task.h"
#include "support/wait_until.h"
#include "view/ui/rich_text_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <functional>
#include <type_traits>

namespace corvane::test {
namespace {

// Dialog is either the default or named by the caller. The type_identity_t in run keeps the
// compiler from deducing it from the callback, which lets a plain lambda convert to the
// std::function.
class NodeFieldActionsTest : public CommandsFixture {
 protected:
  // Starts the action, lets `act` work on the dialog it opens and waits for the action's end.
  template <typename Dialog = NodeFieldDialog>
  void run(QCoro::Task<> action, const std::type_identity_t<std::function<void(Dialog&)>>& act) {
    // The task is already running here, since a QCoro task starts as soon as it is created, but
    // the dialog may appear later. The callback has to close the dialog, because the wait after it
    // lasts until the action ends.
    Dialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = page.widget.findChild<Dialog*>()) != nullptr; }));
    act(*dialog);
    awaitTask(std::move(action));
    // Deletes closed dialogs that are waiting for deleteLater. One that stayed a child of the page
    // could be found by the next run in place of the new dialog.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  static void press(QWidget& dialog, const char* name) {
    dialog.findChild<QPushButton*>(QString::fromLatin1(name))->click();
  }
  // Replaces the whole text and confirms, so it has to be the last thing a callback does with the
  // dialog.
  static void typeLines(NodeFieldDialog& dialog, const QString& text) {
    dialog.findChild<QPlainTextEdit*>("node_edit_field")->setPlainText(text);
    press(dialog, "node_edit_confirm");
  }
  // Reads the column past the node parser. NULL comes back as the text <null>, which keeps it
  // apart from an empty string; any other value must be text, or std::get throws.
  QString column(const QString& id, const char* name) {
    const sql::SqlValue value = nodeRow(id)[name];
    return sql::isNull(value) ? QStringLiteral("<null>") : std::get<QString>(value);
  }
  qint64 stamp(const QString& id) { return std::get<qint64>(nodeRow(id)["rev_counter"]); }

  NodeFieldActionsTest() { page.measuring = &measurer; }

  // The order matters: page is built from clipboard and points to measurer, so it is declared
  // after both and destroyed before them.
  EditorClipboard clipboard;
  NodeMeasurer measurer{pinnedFont()};
  FakeNodeActionPage page{histories, clipboard, QStringLiteral("m")};
};

TEST_F(NodeFieldActionsTest, NoteTagsAndStyleEditsAreStepsThatUndoBackToTheStoredColumns) {
  // The embedding is filled so that finding NULL after the note edit proves the edit cleared it.
  // The tag "p, q" has a comma so that it must survive the tags editor.
  db().execute(
      "UPDATE nodes SET note_html = '<p>old</p>', tags_json = '[\"x\",\"p, q\"]', embedding = x'0102' "
      "WHERE id = 'a'");
  const QString noteBefore = column("a", "note_html");
  const QString tagsBefore = column("a", "tags_json");
  const QString styleBefore = column("a", "style_json");
  const qint64 stampBefore = stamp("a");

  run(editNodeNoteAction(page, stored("a")), [](NodeFieldDialog& dialog) {
    QTextEdit* editor = dialog.findChild<RichTextField*>("node_edit_field")->editor();
    // Moving to the end first makes the typed words follow the old note instead of landing in
    // front of it.
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, " and new");
    press(dialog, "node_edit_confirm");
  });
  EXPECT_TRUE(column("a", "note_html").contains(" and new")) << column("a", "note_html").toStdString();
  EXPECT_TRUE(sql::isNull(nodeRow("a")["embedding"]));

  run(editNodeTagsAction(page, stored("a")), [](NodeFieldDialog& dialog) {
    QPlainTextEdit* field = dialog.findChild<QPlainTextEdit*>("node_edit_field");
    EXPECT_EQ(field->toPlainText(), "x, p, q");
    // The text becomes "x, p, q,\nfresh". The old tags x and "p, q" are matched whole, the empty
    // piece between comma and line break is dropped, and fresh is new.
    typeLines(dialog, field->toPlainText() + ",\nfresh");
  });
  EXPECT_EQ(stored("a").tags, QStringList({"x", "p, q", "fresh"}));

  MapNode before = stored("a");
  // Set only on the copy handed to the action; the stored row is not changed by this line.
  before.style.borderColor = QStringLiteral("#80FF0000");
  run<NodeStyleEditor>(editNodeStyleAction(page, before), [](NodeStyleEditor& editor) {
    EXPECT_TRUE(editor.shownAsDialog());
    editor.findChild<QToolButton*>("style_shape_oval")->click();
    press(editor, "node_style_apply");
  });
  EXPECT_EQ(stored("a").style.shape, NodeShape::oval);
  ASSERT_EQ(history().undoList().size(), 3);
  EXPECT_EQ(writeFailures.count(), 0);

  // Taken after the edits and before the undos, so the last comparison shows that undoing raises
  // the counter too and does not put the old number back.
  const qint64 stampEdited = stamp("a");
  EXPECT_GT(stampEdited, stampBefore);
  history().undo();
  history().undo();
  history().undo();
  EXPECT_EQ(column("a", "note_html"), noteBefore);
  EXPECT_EQ(column("a", "tags_json"), tagsBefore);
  EXPECT_EQ(column("a", "style_json"), styleBefore);
  EXPECT_TRUE(sql::isNull(nodeRow("a")["embedding"])) << "an undo does not bring an embedding back";
  EXPECT_GT(stamp("a"), stampEdited);
  // The other node's row must be untouched by all of this.
  EXPECT_EQ(column("b", "note_html"), "<null>");
}

TEST_F(NodeFieldActionsTest, TheValueWrittenIsDerivedFromTheEditorsText) {
  db().execute(
      "UPDATE nodes SET link = 'https://old.example', detail_html = '<p>d</p>', "
      "attributes_json = '[{\"key\":\"size\",\"value\":\"3\"},{\"key\":\"cvx.analysisKey\",\"value\":\"k\"}]' "
      "WHERE id = 'b'");
  run(editNodeLinkAction(page, stored("b")), [](NodeFieldDialog& dialog) {
    dialog.findChild<QLineEdit*>("node_edit_field")->setText("  https://new.example/a  ");
    press(dialog, "node_edit_confirm");
  });
  EXPECT_EQ(column("b", "link"), "https://new.example/a");
  run(editNodeLinkAction(page, stored("b")), [](NodeFieldDialog& dialog) {
    dialog.findChild<QLineEdit*>("node_edit_field")->setText("   ");
    press(dialog, "node_edit_confirm");
  });
  EXPECT_EQ(column("b", "link"), "<null>") << "a blank link removes it";

  run(editNodeDetailsAction(page, stored("b")), [](NodeFieldDialog& dialog) {
    QTextEdit* editor = dialog.findChild<RichTextField*>("node_edit_field")->editor();
    // Emptying the editor has to store NULL, not the markup of an empty document.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    press(dialog, "node_edit_confirm");
  });
  EXPECT_EQ(column("b", "detail_html"), "<null>") << "emptied details are removed";

  run(editNodeAttributesAction(page, stored("b")), [](NodeFieldDialog& dialog) {
    QPlainTextEdit* field = dialog.findChild<QPlainTextEdit*>("node_edit_field");
    EXPECT_EQ(field->toPlainText(), "size: 3") << "reserved attributes are not shown";
    typeLines(dialog, "size: 4\ncvx.analysisKey: typed\nflag");
  });
  // The typed value for the reserved key is ignored and the stored k stays, placed after the
  // visible entries.
  const NodeAttributeList expected = {{"size", "4"}, {"flag", ""}, {"cvx.analysisKey", "k"}};
  EXPECT_EQ(stored("b").attributes, expected);

  // Looks for any QDialog below the page, so it depends on the earlier dialogs having been deleted
  // by run.
  run<QDialog>(editNodeIconsAction(page, stored("b")), [](QDialog& editor) {
    editor.findChild<QAbstractButton*>("icon_cell_star")->click();
    press(editor, "node_icons_done");
  });
  EXPECT_EQ(stored("b").icons, QStringList({"star"}));
  // Two link edits, then details, attributes and icons, with one undo step for each.
  EXPECT_EQ(history().undoList().size(), 5);
}

TEST_F(NodeFieldActionsTest, CancelAHiddenPageOrAVanishedNodePushNothing) {
  run(editNodeTagsAction(page, stored("a")), [](NodeFieldDialog& dialog) { press(dialog, "node_edit_cancel"); });

  // The node went away while its editor was open (an undo of its creation, say).
  MapDocument withoutA = document();
  withoutA.nodes.removeIf([](const MapNode& n) { return n.id == "a"; });
  // The action starts while the node still exists, and only then is the document without it shown.
  // Confirming must therefore notice that the node is gone, although the dialog opened normally.
  QCoro::Task<> action = editNodeLinkAction(page, stored("a"));
  page.shownDocument = withoutA;
  run(std::move(action), [](NodeFieldDialog& dialog) {
    dialog.findChild<QLineEdit*>("node_edit_field")->setText("https://x.example");
    press(dialog, "node_edit_confirm");
  });
  page.shownDocument.reset();

  QCoro::Task<> hidden = editNodeTagsAction(page, stored("b"));
  run(std::move(hidden), [this](NodeFieldDialog& dialog) {
    // Hidden after the dialog has opened and before it is confirmed, so the text reaches an action
    // whose page is no longer visible.
    page.widget.hide();
    typeLines(dialog, "t");
  });
  EXPECT_FALSE(history().canUndo());
  EXPECT_EQ(column("a", "link"), "<null>");
}

TEST_F(NodeFieldActionsTest, TheStyleEditorIsABottomSheetBelow600Pixels) {
  // The two widths lie on either side of the limit: 599 gives the sheet and 600 already the
  // dialog. The resize comes before the action is created, as the action starts at once.
  for (const int width : {599, 600}) {
    page.widget.resize(width, 700);
    run<NodeStyleEditor>(editNodeStyleAction(page, stored("a")), [width](NodeStyleEditor& editor) {
      EXPECT_EQ(editor.shownAsDialog(), width >= 600) << width;
      editor.reject();
    });
  }
  EXPECT_FALSE(history().canUndo());
}

TEST_F(NodeFieldActionsTest, AnalysisMarksAreClearedThroughTheMarksDialog) {
  EXPECT_EQ(awaitTask(analysisMarksAction(page, stored("a"), false, {})), std::nullopt);
  EXPECT_TRUE(page.messages.isEmpty()) << "a node without marks does nothing";

  db().execute(
      "UPDATE nodes SET attributes_json = '[{\"key\":\"cvx.analysisKey\",\"value\":\"k\"},"
      "{\"key\":\"cvx.analysisIncomplete\",\"value\":\"true\"},{\"key\":\"owner\",\"value\":\"me\"}]' "
      "WHERE id = 'a'");
  // The row was changed by direct SQL, so the document of this map is invalidated before the next
  // action runs.
  documents.invalidate(QStringLiteral("m"));
  // The node now has marks but the chooser is empty, so the user gets a message instead of a
  // dialog.
  EXPECT_EQ(awaitTask(analysisMarksAction(page, stored("a"), false, {})), std::nullopt);
  EXPECT_EQ(page.messages, QStringList{analysisMarksUnavailableMessage()});

  AnalysisMarksRequest seen;
  // Builds a chooser that records the request and answers at once. The inner lambda never
  // suspends, so its captures are used only while the lambda object still exists.
  const auto choose = [&seen](AnalysisMarkAction choice) {
    return [&seen, choice](QWidget*, AnalysisMarksRequest request) -> QCoro::Task<std::optional<AnalysisMarkAction>> {
      seen = request;
      co_return choice;
    };
  };
  // Deleting is left to the caller: the choice is handed back and the history stays empty.
  EXPECT_EQ(awaitTask(analysisMarksAction(page, stored("a"), true, choose(AnalysisMarkAction::deleteNode))),
            AnalysisMarkAction::deleteNode);
  EXPECT_TRUE(seen.extendFromCodeReady);
  EXPECT_EQ(seen.title, "Text of a");
  EXPECT_FALSE(history().canUndo());

  EXPECT_EQ(awaitTask(analysisMarksAction(page, stored("a"), false, choose(AnalysisMarkAction::clear))), std::nullopt);
  // Clearing removes the incomplete mark but keeps the analysis key and the ordinary owner entry.
  // It is handled within the action, so nothing is returned and one undo step is added.
  const NodeAttributeList expected = {{"cvx.analysisKey", "k"}, {"owner", "me"}};
  EXPECT_EQ(stored("a").attributes, expected);
  EXPECT_EQ(history().undoList().size(), 1);
}

TEST_F(NodeFieldActionsTest, TheAiBadgeOpensThePropertiesWithTheNodesContributions) {
  db().execute(
      "INSERT INTO ai_contributions (id, node_id, map_id, contribution_type, model_name, added_at) "
      "VALUES ('c1', 'a', 'm', 'note', 'badge-model', 1700000000)");
  RecordingUrlLauncher links;
  run<NodePropertiesPanel>(showNodePropertiesAction(page, stored("a"), links, true), [](NodePropertiesPanel& panel) {
    EXPECT_FALSE(panel.isCompact());
    auto* row = panel.findChild<QLabel*>("ai_contribution_source");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->text().startsWith("badge-model"));
    // Closes the panel so that the task awaited in run can end; viewing the properties must leave
    // no undo step.
    panel.reject();
  });
  EXPECT_FALSE(history().canUndo());
}

} // namespace
} // namespace corvane::test
