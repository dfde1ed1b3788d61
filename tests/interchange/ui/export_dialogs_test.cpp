/*
 * Drives the one-map export dialog and the backup export of several maps by clicking widgets found
 * by object name, then checks the written files, the message bar, the log and what the picker
 * recorded. One ExportServices value joins the store, two file services that share a scripted
 * picker, and the screen's messages; a test changes it before opening a dialog. Exports are
 * coroutines, so a test starts one, waits for a dialog to appear, answers it and then awaits the
 * task. Expected bytes come from writeFreeplaneSheet on the stored map, so the way to the file is
 * tested here and not the format.
 */
#include "app/log/log.h"
#include "file_helpers.h"
#include "home_screen_fixture.h"
#include "interchange/backup_files.h"
#include "interchange/file_save_service.h"
#include "interchange/folder_export_service.h"
#include "interchange/freeplane/freeplane_writer.h"
#include "interchange/ui/backup_export.h"
#include "interchange/ui/export_map_dialog.h"
#include "interchange/ui/replace_files_dialog.h"
#include "rich_map.h"
#include "scripted_file_picker.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoroTimer>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>

namespace corvane {
namespace {

using test::waitUntil;

using test::readFile;
using test::writeFile;

// The process's log file, opened once: only the first sink of a process counts.
QString logText() {
  // Statics are initialised in order on the first call, so the folder exists before the sink opens
  // in it and lives until the process ends. The text returned holds what earlier tests logged too,
  // so callers search it for a part.
  static QTemporaryDir folder;
  static const bool opened = Log::openSink(folder.filePath("export.log"));
  EXPECT_TRUE(opened);
  // Without the flush, lines still buffered would be absent from the file read next.
  Log::flush();
  return QString::fromUtf8(readFile(folder.filePath("export.log")));
}

// A map of the given sheets (titles), each with its root.
MapDocument mapWithSheets(const QString& id, const QString& title, const QStringList& sheetTitles) {
  MapDocument document;
  document.id = id;
  document.title = title;
  document.createdAt = document.modifiedAt = test::at(1'700'000'000);
  // Ids count from one and positions from zero: map "m1" with two sheets gets "m1-s1" at position
  // 0 and "m1-s2" at position 1, with roots "m1-s1-r" and "m1-s2-r". The tests look up radio
  // buttons by these ids.
  for (qsizetype i = 0; i < sheetTitles.size(); ++i) {
    const QString sheetId = id + "-s" + QString::number(i + 1);
    document.sheets.append({sheetId, id, sheetTitles[i], sheetId + "-r", i});
    MapNode root = test::makeNode(sheetId + "-r", id, sheetId, std::nullopt);
    root.text = sheetTitles[i] + " root";
    document.nodes.append(root);
  }
  return document;
}

// Finds a shown window by object name. Hidden ones are passed over, because a closed dialog can
// stay in Qt's list until it is deleted. The result is null when none matches or when the match is
// not a T.
template <typename T>
T* topLevel(const QString& name) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == name && widget->isVisible()) return qobject_cast<T*>(widget);
  }
  return nullptr;
}

class ExportDialogsTest : public test::HomeScreenFixture {
 protected:
  void SetUp() override {
    // Called for its side effect: the sink is open before the test body can log anything.
    logText();
    // The screen must exist before its messages can be handed to the services below.
    showScreen();
    services_.database = &store;
    services_.fileSave = &fileSave;
    services_.folderExport = &folderExport;
    services_.messages = &screen->messages();
  }

  // Loading is left to loadDialog, so that a test can look at the dialog before its map has
  // arrived.
  ExportMapDialog* openDialog(const QString& mapId, const QString& title) {
    dialog = new ExportMapDialog(services_, mapId, title, screen.get());
    dialog->show();
    return dialog;
  }
  void loadDialog() { test::awaitTask(dialog->load()); }
  QPushButton* confirm() const { return dialog->findChild<QPushButton*>("export_confirm"); }
  QCheckBox* understood() const { return dialog->findChild<QCheckBox*>("export_understood"); }
  QLabel* errorLine() const { return dialog->findChild<QLabel*>("export_error"); }
  // Presses the button and waits for one of three endings: the dialog is destroyed, it is hidden
  // after a success, or its button is enabled again after a failure or a cancel. The null check
  // comes first because confirm() goes through the dialog. The wait relies on the click disabling
  // the button before it returns.
  void exportNow() {
    confirm()->click();
    waitUntil([&] { return !dialog || !dialog->isVisible() || confirm()->isEnabled(); });
  }

  // A save dialog that the user takes a moment to answer.
  struct SlowPicker : test::ScriptedFilePicker {
    std::chrono::milliseconds saveDelay{0};
    // The parameters are taken by value so that they live in the coroutine's frame across the
    // sleep. The scripted picker is asked only after the sleep, so its record and its answer come
    // late as well.
    QCoro::Task<std::optional<QString>> saveLocation(QString title, QString name, QList<FileTypeGroup> groups,
                                                     QString start) override {
      co_await QCoro::sleepFor(saveDelay);
      auto answering = ScriptedFilePicker::saveLocation(title, name, groups, start);
      co_return co_await std::move(answering);
    }
  };

  // The picker is declared before the two services because both are constructed from it, and it is
  // destroyed after them.
  SlowPicker picker;
  FileSaveService fileSave{picker};
  FolderExportService folderExport{picker};
  ExportServices services_;
  // Becomes null by itself when the dialog is destroyed, which may happen through its parent, the
  // screen.
  QPointer<ExportMapDialog> dialog;
  QTemporaryDir out;
};

TEST_F(ExportDialogsTest, ExportsTheChosenSheetOnceLoadedAndTicked) {
  store.insertMapDocument(mapWithSheets("m1", "T", {"S1", "S2"}));
  openDialog("m1", "T");
  // Confirming needs both a loaded map and a ticked box; before loading even the box is disabled
  // and there are no sheets to choose from.
  EXPECT_FALSE(confirm()->isEnabled());
  EXPECT_FALSE(understood()->isEnabled());
  EXPECT_EQ(dialog->findChild<QRadioButton*>("export_sheet_m1-s1"), nullptr);
  loadDialog();
  ASSERT_NE(dialog->findChild<QRadioButton*>("export_sheet_m1-s2"), nullptr);
  // The first sheet is chosen from the start, so the test picks the second to show that the choice
  // reaches the file.
  EXPECT_TRUE(dialog->findChild<QRadioButton*>("export_sheet_m1-s1")->isChecked());
  EXPECT_FALSE(confirm()->isEnabled());
  understood()->click();
  EXPECT_TRUE(confirm()->isEnabled());
  dialog->findChild<QRadioButton*>("export_sheet_m1-s2")->click();
  settle();
  EXPECT_FALSE(dialog->findChild<QRadioButton*>("export_sheet_m1-s1")->isChecked());

  const QString path = out.filePath("chosen.mm");
  picker.nextSavePath = path;
  exportNow();
  EXPECT_FALSE(dialog->isVisible());
  // A map of several sheets gets the sheet's title in the suggested name, "T - S2.mm"; a map with
  // one sheet gets just "T.mm", as the next test shows.
  EXPECT_EQ(picker.suggestedNames, QStringList{"T - S2.mm"});
  EXPECT_EQ(readFile(path), writeFreeplaneSheet(store.loadMapDocument("m1"), "m1-s2").toUtf8());
  EXPECT_EQ(message(), QString("Exported \u201CT\u201D to ") + path);
}

// No nextSavePath is set, so the picker answers with no path, which stands for a user who cancels.
TEST_F(ExportDialogsTest, ACancelledSaveKeepsTheDialogOpenAndASecondExportWaits) {
  store.insertMapDocument(mapWithSheets("m1", "T", {"Only"}));
  openDialog("m1", "T");
  loadDialog();
  // With a single sheet there is nothing to choose, so no radio buttons are made.
  EXPECT_EQ(dialog->findChild<QRadioButton*>("export_sheet_m1-s1"), nullptr);
  understood()->click();
  // The second press meets the running export (its save dialog still open) and starts nothing.
  picker.saveDelay = std::chrono::milliseconds(200);
  // A QCoro task starts running when it is called, so by the next line the export has reached the
  // delayed save dialog and the controls are already disabled.
  QCoro::Task<> first = dialog->exportSheetAsFreeplane();
  EXPECT_FALSE(confirm()->isEnabled());
  EXPECT_FALSE(understood()->isEnabled());
  QCoro::Task<> second = dialog->exportSheetAsFreeplane();
  test::awaitTask(std::move(first));
  test::awaitTask(std::move(second));
  // One recorded name means the picker was asked once for two calls.
  EXPECT_EQ(picker.suggestedNames, QStringList{"T.mm"});
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(confirm()->isEnabled());
  // A cancel is not an error: the line stays hidden, the message bar stays empty and the button
  // can be pressed again.
  EXPECT_FALSE(errorLine()->isVisible());
  EXPECT_EQ(message(), QString());
}

TEST_F(ExportDialogsTest, ADialogClosedDuringTheExportSaysNothingAfterwards) {
  store.insertMapDocument(mapWithSheets("m1", "T", {"Only"}));
  openDialog("m1", "T");
  loadDialog();
  understood()->click();
  picker.saveDelay = std::chrono::milliseconds(100);
  picker.nextSavePath = out.filePath("T.mm");
  QCoro::Task<> running = dialog->exportSheetAsFreeplane();
  // Closes the dialog inside the picker's 100 ms delay. The picker still answers with a path
  // afterwards, yet no message may appear for a dialog the user has left.
  dialog->reject();
  test::awaitTask(std::move(running));
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(message(), QString());
}

TEST_F(ExportDialogsTest, AnUnwritablePathSaysNothingWasExportedAndLeavesNoFile) {
  store.insertMapDocument(mapWithSheets("m1", "T", {"Only"}));
  // "plain" is a file, so "plain/T.mm" has no folder to go into. This fails for every user,
  // whereas a folder without write permission would not stop an administrator.
  writeFile(out.filePath("plain"), "x");
  openDialog("m1", "T");
  loadDialog();
  understood()->click();
  picker.nextSavePath = out.filePath("plain/T.mm");
  exportNow();
  ASSERT_TRUE(dialog->isVisible());
  EXPECT_TRUE(errorLine()->isVisible());
  EXPECT_EQ(errorLine()->text(), "Could not write the file. Nothing was exported.");
  // Hidden entries are listed too, so a leftover temporary file would also make this fail.
  EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"plain"});
  EXPECT_TRUE(logText().contains("[export] writing the Freeplane file failed"));
  // The user may try again.
  picker.nextSavePath = out.filePath("T.mm");
  // The box is not ticked again: it keeps its state after a failure, and the button is enabled for
  // another try.
  exportNow();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(QFile::exists(out.filePath("T.mm")));
}

TEST_F(ExportDialogsTest, AnUnreadableMapSaysSoAndLogsIt) {
  // No map with this id was stored, so loading fails.
  openDialog("missing", "Gone");
  loadDialog();
  auto* line = dialog->findChild<QLabel*>("export_unreadable");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(), "This map could not be read, so there is nothing to export.");
  // The tick makes no difference here: without a map the button stays disabled.
  understood()->click();
  EXPECT_FALSE(confirm()->isEnabled());
  const QString log = logText();
  EXPECT_TRUE(log.contains("[export] the map could not be read map=missing err=")) << log.toStdString();
}

TEST_F(ExportDialogsTest, OnAndroidTheFileGoesToAFolderAfterTheReplaceQuestion) {
  // Replaced before the dialog is opened, so the Android branch runs on a desktop as well.
  services_.isAndroid = [] { return true; };
  store.insertMapDocument(mapWithSheets("m1", "T", {"Only"}));
  QTemporaryDir other;
  writeFile(out.filePath("T.mm"), "old");
  // Answers are used in order: the first choice is the folder that already holds T.mm, the second
  // comes after "another folder" is pressed.
  picker.folders = {out.path(), other.path()};
  openDialog("m1", "T");
  loadDialog();
  understood()->click();
  // exportNow would not do here: it waits for the export to end, and the export itself waits for
  // the replace question.
  confirm()->click();
  ASSERT_TRUE(waitUntil([] { return topLevel<ReplaceFilesDialog>("backup_replace_dialog") != nullptr; }));
  auto* question = topLevel<ReplaceFilesDialog>("backup_replace_dialog");
  QStringList texts;
  for (auto* label : question->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains("Replace 1 file?"));
  EXPECT_TRUE(texts.contains(out.path() + " already has a file of this name. Replacing it cannot be undone."));
  question->findChild<QPushButton*>("backup_replace_other")->click();
  ASSERT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));
  EXPECT_EQ(picker.folderLabels, QStringList({"Export here", "Export here"}));
  // Choosing another folder leaves the file in the first one as it was.
  EXPECT_EQ(readFile(out.filePath("T.mm")), "old");
  EXPECT_EQ(readFile(other.filePath("T.mm")), writeFreeplaneSheet(store.loadMapDocument("m1"), "m1-s1").toUtf8());
  EXPECT_EQ(message(), QString("Exported \u201CT\u201D to ") + other.path());
}

// Inherits the setup and helpers of the fixture above; GoogleTest does not run that fixture's
// tests again for it.
class BackupExportTest : public ExportDialogsTest {
 protected:
  // Starts the export of the maps, confirming the dialog once its box is ticked.
  QCoro::Task<> start(QList<QString> ids) {
    // The last member of the context is a callback, counted here, through which the export tells
    // the home screen to leave its selection.
    QCoro::Task<> run = exportSelectedMaps(services_, {screen.get(), &screen->messages(), [this] { ++leftSelection; }}, ids);
    // The ASSERT_ macros need a function that returns void, so this one uses EXPECT_ and a null
    // check.
    EXPECT_TRUE(waitUntil([] { return topLevel<BackupExportDialog>("backup_export_dialog") != nullptr; }));
    auto* confirmDialog = topLevel<BackupExportDialog>("backup_export_dialog");
    if (confirmDialog) {
      auto* choose = confirmDialog->findChild<QPushButton*>("backup_export_confirm");
      EXPECT_FALSE(choose->isEnabled());
      confirmDialog->findChild<QCheckBox*>("backup_export_understood")->click();
      EXPECT_TRUE(choose->isEnabled());
      choose->click();
    }
    // The task is still running when it is returned: the caller has to answer a replace question,
    // if one comes, and then await it.
    return run;
  }
  // Folders are not listed, only files, hidden ones included. The order counts case, so "T.mm"
  // comes before "t (2).mm".
  QStringList files(const QString& folder) const { return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name); }

  int leftSelection = 0;
};

TEST_F(BackupExportTest, EverySheetBecomesAFileUnderAUniqueName) {
  store.insertMapDocument(mapWithSheets("a", "T", {"Only"}));
  // "T" and "t" would be one file on a file system that ignores case, so the second map gets a
  // number: "t (2).mm".
  store.insertMapDocument(mapWithSheets("b", "t", {"Only"}));
  store.insertMapDocument(mapWithSheets("c", "Plan", {"S1", "S2"}));
  picker.nextFolder = out.path();
  test::awaitTask(start({"a", "b", "c"}));
  EXPECT_EQ(files(out.path()), QStringList({"Plan - S1.mm", "Plan - S2.mm", "T.mm", "t (2).mm"}));
  EXPECT_EQ(readFile(out.filePath("t (2).mm")), writeFreeplaneSheet(store.loadMapDocument("b"), "b-s1").toUtf8());
  // The message counts maps and not files: three maps with four sheets give four files and "3
  // maps".
  EXPECT_EQ(message(), "Exported 3 maps to " + out.path());
  EXPECT_EQ(leftSelection, 1);
}

TEST_F(BackupExportTest, ASecondExportWhileOneRunsStartsNothing) {
  store.insertMapDocument(mapWithSheets("a", "A", {"Only"}));
  QCoro::Task<> first = exportSelectedMaps(services_, {screen.get(), &screen->messages(), {}}, {"a"});
  ASSERT_TRUE(waitUntil([] { return topLevel<BackupExportDialog>("backup_export_dialog") != nullptr; }));
  // Has to finish by itself. A second dialog would leave this await without anyone to answer it.
  test::awaitTask(exportSelectedMaps(services_, {screen.get(), &screen->messages(), {}}, {"a"}));
  int shown = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) shown += widget->objectName() == "backup_export_dialog" && widget->isVisible();
  EXPECT_EQ(shown, 1);
  topLevel<BackupExportDialog>("backup_export_dialog")->findChild<QPushButton*>("backup_export_cancel")->click();
  test::awaitTask(std::move(first));
  // The running flag must be cleared after a cancel too, or every later export would be taken for
  // a second one.
  EXPECT_FALSE(*services_.backupRunning);
  EXPECT_EQ(message(), QString());
}

TEST_F(BackupExportTest, TheDialogSpeaksOfOneMap) {
  // The count alone decides the wording, so the dialog needs neither maps nor to be shown.
  BackupExportDialog one(1);
  bool titled = false, body = false;
  for (auto* label : one.findChildren<QLabel*>()) {
    titled = titled || label->text() == "Export 1 map to a folder";
    body = body || label->text().startsWith("Everything in the map that the files hold");
  }
  EXPECT_TRUE(titled);
  EXPECT_TRUE(body);
}

TEST_F(BackupExportTest, ExistingNamesAskFirstAndAnotherFolderCanBeChosen) {
  store.insertMapDocument(mapWithSheets("c", "Plan", {"S1", "S2"}));
  writeFile(out.filePath("Plan - S1.mm"), "old");
  writeFile(out.filePath("Plan - S2.mm"), "old");
  QTemporaryDir other;
  picker.folders = {out.path(), other.path()};
  QCoro::Task<> run = start({"c"});
  ASSERT_TRUE(waitUntil([] { return topLevel<ReplaceFilesDialog>("backup_replace_dialog") != nullptr; }));
  auto* question = topLevel<ReplaceFilesDialog>("backup_replace_dialog");
  QStringList texts;
  for (auto* label : question->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains("Replace 2 files?"));
  EXPECT_TRUE(texts.contains(out.path() + " already has files of these names. Replacing them cannot be undone."));
  EXPECT_TRUE(texts.contains("Plan - S1.mm"));
  EXPECT_TRUE(texts.contains("Plan - S2.mm"));
  // The second folder is empty, so the export goes on without asking again.
  question->findChild<QPushButton*>("backup_replace_other")->click();
  test::awaitTask(std::move(run));
  EXPECT_EQ(picker.folderLabels.size(), 2);
  EXPECT_EQ(readFile(out.filePath("Plan - S1.mm")), "old");
  EXPECT_EQ(files(other.path()), QStringList({"Plan - S1.mm", "Plan - S2.mm"}));
  EXPECT_EQ(message(), "Exported 1 map to " + other.path());
}

TEST_F(BackupExportTest, FilesThatCannotBeWrittenAreNamedAndTheirMapsNotCounted) {
  store.insertMapDocument(mapWithSheets("a", "A", {"Only"}));
  store.insertMapDocument(mapWithSheets("b", "B", {"Only"}));
  store.insertMapDocument(mapWithSheets("c", "C", {"Only"}));
  // A folder in the way of a file cannot be replaced by it, whoever runs the test.
  ASSERT_TRUE(QDir(out.path()).mkdir("B.mm"));
  picker.nextFolder = out.path();
  QCoro::Task<> run = start({"a", "b", "c"});
  // The folder named B.mm counts as an existing name and so raises the question, though it cannot
  // be overwritten.
  ASSERT_TRUE(waitUntil([] { return topLevel<ReplaceFilesDialog>("backup_replace_dialog") != nullptr; }));
  topLevel<ReplaceFilesDialog>("backup_replace_dialog")->findChild<QPushButton*>("backup_replace_confirm")->click();
  test::awaitTask(std::move(run));
  // The failure of B.mm does not stop the run: C.mm, which comes after it, is written. The folder
  // B.mm is absent from the list because only files are listed.
  EXPECT_EQ(files(out.path()), QStringList({"A.mm", "C.mm"}));
  EXPECT_EQ(message(), "Exported 2 maps to " + out.path() + ". Could not write B.mm.");
  EXPECT_TRUE(logText().contains("[backup] a file could not be written err="));
  // A run that wrote at least some files still leaves the selection.
  EXPECT_EQ(leftSelection, 1);
}

TEST_F(BackupExportTest, WhenNoFileCanBeWrittenNothingIsSaidToBeExported) {
  store.insertMapDocument(mapWithSheets("a", "A", {"Only"}));
  store.insertMapDocument(mapWithSheets("b", "B", {"Only"}));
  ASSERT_TRUE(QDir(out.path()).mkdir("A.mm"));
  ASSERT_TRUE(QDir(out.path()).mkdir("B.mm"));
  picker.nextFolder = out.path();
  QCoro::Task<> run = start({"a", "b"});
  ASSERT_TRUE(waitUntil([] { return topLevel<ReplaceFilesDialog>("backup_replace_dialog") != nullptr; }));
  topLevel<ReplaceFilesDialog>("backup_replace_dialog")->findChild<QPushButton*>("backup_replace_confirm")->click();
  test::awaitTask(std::move(run));
  // With no map complete the message drops its count and folder and names every file that failed.
  EXPECT_EQ(message(), "Nothing was exported. Could not write A.mm, B.mm.");
}

TEST_F(BackupExportTest, AMapThatCannotBeReadFailsTheRunBeforeAnythingIsWritten) {
  store.insertMapDocument(mapWithSheets("a", "A", {"Only"}));
  store.insertMapDocument(mapWithSheets("b", "B", {"Only"}));
  // Breaks the stored JSON of one node row group, so that map "b" can no longer be loaded while
  // "a" still can.
  db().execute("UPDATE nodes SET style_json = '{not json' WHERE map_id = 'b'");
  picker.nextFolder = out.path();
  test::awaitTask(start({"a", "b"}));
  EXPECT_TRUE(message().startsWith("Export failed: FormatException: ")) << message().toStdString();
  EXPECT_EQ(files(out.path()), QStringList());
  // Map "a" is readable and comes first, but all maps are read before the folder is asked for, so
  // the picker is never opened and no partial backup is left.
  EXPECT_EQ(picker.folderLabels, QStringList());
  // A failed run keeps the selection, so the user need not choose the maps again.
  EXPECT_EQ(leftSelection, 0);
  EXPECT_TRUE(logText().contains("[backup] the maps could not be read"));
}

} // namespace
} // namespace corvane
