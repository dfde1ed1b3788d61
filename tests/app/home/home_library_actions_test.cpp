/*
 * Drives the home screen as a user would, through its buttons, dialogs and menus, and then
 * compares three things: the database rows, the message shown and the listed titles. Creating a
 * map, from a name or a template, must also report it to the editor through `editorOpened`.
 * Failures are produced inside the database by triggers, so the screen's real write path runs up
 * to the refused statement. Work started by a click ends later, so settle() has to come between an
 * action and its checks.
 */
#include "home_screen_fixture.h"

#include "app/home/sorted_map_list.h"
#include "app/home/ui/home_dialogs.h"
#include "app/home/ui/template_picker.h"

#include "support/await_task.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace corvane::test {
namespace {

class HomeLibraryActionsTest : public HomeScreenFixture {
 protected:
  // The open one: closed dialogs wait for their deferred deletion.
  MapNameDialog* nameDialog() {
    for (auto* dialog : screen->findChildren<MapNameDialog*>()) {
      if (dialog->isVisible()) return dialog;
    }
    return nullptr;
  }
  AppDialog* deleteDialog() {
    for (auto* dialog : screen->findChildren<AppDialog*>(QStringLiteral("delete_map_dialog"))) {
      if (dialog->isVisible()) return dialog;
    }
    return nullptr;
  }
  TemplatePicker* openPicker() {
    for (auto* picker : screen->findChildren<TemplatePicker*>()) {
      if (picker->isVisible()) return picker;
    }
    return nullptr;
  }
  // Submits with the Return key. A failed ASSERT leaves only this helper, so the calling test goes
  // on after it; the same holds for answerDelete.
  void submitName(const QString& text) {
    MapNameDialog* dialog = nameDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->field()->setText(text);
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    settle();
  }
  // `button` is the object name of the button to press, not its label.
  void answerDelete(const char* button) {
    auto* dialog = deleteDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton*>(QLatin1String(button))->click();
    settle();
  }
  // From here on SQLite aborts each statement of this kind that touches a row of `maps`. The
  // operation is part of the trigger's name, so several refusals can stand side by side, and they
  // last for the rest of the test.
  void refuse(const char* operation) {
    db().execute(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON maps BEGIN SELECT RAISE(ABORT, 'refused'); END")
                     .arg(QLatin1String(operation)));
  }
};

TEST_F(HomeLibraryActionsTest, ANewMapTakesTheTrimmedNameForItsSheetAndRootAndOpens) {
  showScreen();
  find<QToolButton>("btn_new_map")->click();
  settle();
  ASSERT_NE(nameDialog(), nullptr);
  submitName("   ");
  ASSERT_NE(nameDialog(), nullptr) << "spaces only keep the dialog open";
  EXPECT_TRUE(nameDialog()->isVisible());
  EXPECT_EQ(mapCount(), 0);
  // Goes into the dialog that the blank name left open; the button is not pressed again.
  submitName("  Plan  ");
  EXPECT_EQ(mapCount(), 1);
  const auto map = rows("SELECT id, title, last_opened FROM maps").first();
  EXPECT_EQ(std::get<QString>(map["title"]), "Plan");
  EXPECT_TRUE(sql::isNull(map["last_opened"]));
  const auto sheet = rows("SELECT title, root_node_id FROM sheets").first();
  EXPECT_EQ(std::get<QString>(sheet["title"]), "Plan");
  const auto root = rows("SELECT id, node_text, parent_id, position_x FROM nodes").value(0);
  // The sheet and its root node refer to each other's map by id, so the stored root id must be
  // that of the one node written.
  EXPECT_EQ(std::get<QString>(root["id"]), std::get<QString>(sheet["root_node_id"]));
  EXPECT_EQ(std::get<QString>(root["node_text"]), "Plan");
  EXPECT_TRUE(sql::isNull(root["parent_id"]));
  EXPECT_TRUE(sql::isNull(root["position_x"]));
  ASSERT_EQ(editorOpened.size(), 1);
  EXPECT_EQ(editorOpened[0].second, "Plan");
  EXPECT_EQ(listedTitles(), QStringList({"Plan"}));
}

TEST_F(HomeLibraryActionsTest, CancellingTheNameDialogCreatesNothing) {
  showScreen();
  find<QToolButton>("btn_new_map")->click();
  settle();
  nameDialog()->findChild<QPushButton*>("map_name_cancel")->click();
  settle();
  EXPECT_EQ(mapCount(), 0);
  EXPECT_TRUE(editorOpened.isEmpty());
}

TEST_F(HomeLibraryActionsTest, RenameChangesTheRowAndSaysSoUnlessTheTitleIsTheSame) {
  addMap("m1", "Alpha", 100);
  addMap("m2", "Beta", 200);
  showScreen();
  // The order of the list now reveals modification times: Beta with 200 stands before Alpha with
  // 100 until the rename gives Alpha a newer time.
  awaitTask(mapSort.setSort(MapSort::lastChanged));
  settle();

  chooseOption("m1", "map_rename_");
  ASSERT_NE(nameDialog(), nullptr);
  EXPECT_EQ(nameDialog()->field()->selectedText(), "Alpha") << "typing replaces the whole title";
  // Trimmed, this is the title the map already has, so nothing is written: no message appears and
  // modified_at stays 100.
  submitName(" Alpha ");
  EXPECT_EQ(message(), "");
  EXPECT_EQ(std::get<qint64>(value("SELECT modified_at FROM maps WHERE id = 'm1'")), 100);

  chooseOption("m1", "map_rename_");
  submitName("Gamma");
  EXPECT_EQ(std::get<QString>(value("SELECT title FROM maps WHERE id = 'm1'")), "Gamma");
  EXPECT_EQ(message(), QString::fromUtf8("Renamed to “Gamma”"));
  EXPECT_EQ(listedTitles(), QStringList({"Gamma", "Beta"})) << "the renamed map changed last";
}

TEST_F(HomeLibraryActionsTest, DeleteAsksFirstAndNamesTheTitleItHad) {
  addMap("m1", "Alpha", 100);
  addMap("m2", "Beta", 200);
  showScreen();
  chooseOption("m1", "map_delete_");
  auto* dialog = deleteDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QLabel*>("delete_map_body")->text(),
            "This permanently removes the map and all of its nodes, edges, styles, and AI research notes.\n\n"
            "This action cannot be undone.");
  answerDelete("delete_map_cancel");
  EXPECT_EQ(mapCount(), 2);

  chooseOption("m1", "map_delete_");
  // Escape must count as a refusal, just like the cancel button.
  QTest::keyClick(deleteDialog(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(mapCount(), 2);

  chooseOption("m1", "map_delete_");
  answerDelete("delete_map_confirm");
  EXPECT_EQ(mapCount(), 1);
  // The map's sheets have to go with it.
  EXPECT_EQ(count("sheets", "map_id = 'm1'"), 0);
  EXPECT_EQ(message(), QString::fromUtf8("“Alpha” deleted"));
  EXPECT_EQ(listedTitles(), QStringList({"Beta"}));
}

TEST_F(HomeLibraryActionsTest, AFailedWriteSaysSoInOneSentenceAndKeepsTheLibrary) {
  // Added before the first refusal, because the INSERT trigger would stop this row as well. It
  // brings one sheet and no nodes, which explains the counts below.
  addMap("m1", "Alpha", 100);
  showScreen();

  refuse("INSERT");
  find<QToolButton>("btn_new_map")->click();
  settle();
  submitName("Plan");
  EXPECT_EQ(message(), "Could not create the map; nothing was saved.");
  EXPECT_EQ(mapCount(), 1);
  EXPECT_EQ(count("sheets"), 1) << "the map, its sheet and node are written together or not at all";
  EXPECT_EQ(count("nodes"), 0);
  EXPECT_TRUE(editorOpened.isEmpty());

  // The INSERT trigger is still in place but does not matter here, since a rename only updates.
  refuse("UPDATE");
  chooseOption("m1", "map_rename_");
  submitName("Gamma");
  EXPECT_EQ(message(), "Could not rename the map; it keeps its name.");
  EXPECT_EQ(std::get<QString>(value("SELECT title FROM maps")), "Alpha");

  refuse("DELETE");
  chooseOption("m1", "map_delete_");
  answerDelete("delete_map_confirm");
  EXPECT_EQ(message(), "Could not delete the map; it is still in the library.");
  EXPECT_EQ(count("sheets", "map_id = 'm1'"), 1) << "nothing of the map is removed";
  EXPECT_EQ(listedTitles(), QStringList({"Alpha"}));
}

TEST_F(HomeLibraryActionsTest, EachTemplateWritesItsNodesLaidOutAndOpensTheMap) {
  struct Case {
    const char* id;
    const char* title;
    qint64 nodes;
  };
  showScreen();
  for (const Case& c : {Case{"study", "Topic", 8}, Case{"tour", "How Corvane works", 12}, Case{"reading", "Book / paper", 8},
                        Case{"decision", "Decision", 13}}) {
    // Cleared on each round so that the size check below counts only the map made from this
    // template.
    editorOpened.clear();
    screen->openTemplatePicker();
    settle();
    auto* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    picker->findChild<QAbstractButton*>(QStringLiteral("template_") + c.id)->click();
    settle();
    // The four titles differ, so each finds exactly the map made in its round.
    const QString mapId = std::get<QString>(value("SELECT id FROM maps WHERE title = ?", {QString::fromUtf8(c.title)}));
    EXPECT_EQ(count("nodes", "map_id = ?", {mapId}), c.nodes) << c.id;
    // The two counts work together: the first says that one node has no position, the second that
    // this node has no parent. For "study" the other 7 of its 8 nodes are therefore placed.
    EXPECT_EQ(count("nodes", "map_id = ? AND position_x IS NULL", {mapId}), 1) << "only the root is unplaced";
    EXPECT_EQ(count("nodes", "map_id = ? AND parent_id IS NULL AND position_x IS NULL", {mapId}), 1);
    ASSERT_EQ(editorOpened.size(), 1);
    EXPECT_EQ(editorOpened[0].first, mapId);
    EXPECT_EQ(openPicker(), nullptr) << "the picker closed";
  }
  EXPECT_EQ(listedTitles().size(), 4);

  screen->openTemplatePicker();
  settle();
  openPicker()->findChild<QPushButton*>("template_cancel")->click();
  settle();
  // Still the four maps from the loop; cancelling the picker added none.
  EXPECT_EQ(mapCount(), 4);
}

TEST_F(HomeLibraryActionsTest, AFailedTemplateWriteKeepsThePickerOpen) {
  showScreen();
  refuse("INSERT");
  screen->openTemplatePicker();
  settle();
  // Kept across the failed write, so the check below is about this same picker and not one opened
  // anew.
  auto* picker = openPicker();
  picker->findChild<QAbstractButton*>("template_decision")->click();
  settle();
  EXPECT_EQ(message(), "Could not create the map from the template; nothing was saved.");
  EXPECT_TRUE(picker->isVisible());
  // Only inserts into `maps` are refused, yet no node may be left behind either.
  EXPECT_EQ(count("nodes"), 0);
  EXPECT_TRUE(editorOpened.isEmpty());
}

} // namespace
} // namespace corvane::test
