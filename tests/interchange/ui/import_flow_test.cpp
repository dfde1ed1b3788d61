/*
 * Runs imports from the home screen end to end: a scripted file choice goes through
 * importFromHome, and the tests check the message, the stored rows and the cached documents. The
 * first fixture answers the question about already stored maps from a member; the second puts the
 * real dialog back and clicks it. Backup files are made with writeFreeplaneSheet, one for each
 * sheet, so an imported map can be compared with the stored one. Documents are brought into a
 * canonical form before such comparisons, because the reader gives rows new ids. The picker's
 * files, the prepared choice and the counters live in the fixture and carry over between runs of
 * one test.
 */
#include "document_canon.h"
#include "file_helpers.h"
#include "home_screen_fixture.h"
#include "interchange/freeplane/freeplane_reader.h"
#include "interchange/freeplane/freeplane_writer.h"
#include "interchange/ui/existing_maps_dialog.h"
#include "interchange/ui/import_from_home.h"
#include "model/commands/rename_node_command.h"
#include "model/commands/undo_histories.h"
#include "model/unpositioned_placement.h"
#include "rich_map.h"
#include "scripted_file_picker.h"
#include "storage/store/coroutine_waiters.h"
#include "storage/store/maps/map_document_provider.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace corvane {
namespace {

using test::awaitTask;
using test::canonicalDocument;
using test::writeFile;

// Each level is one node inside the one before: chainFile(2) gives a map element holding a node
// that holds a node. Used to go past the reader's nesting limit.
QByteArray chainFile(int levels) {
  QByteArray text = "<map>";
  for (int i = 0; i < levels; ++i) text += "<node TEXT=\"n\">";
  for (int i = 0; i < levels; ++i) text += "</node>";
  return text + "</map>";
}

class ImportFlowTest : public test::HomeScreenFixture {
 protected:
  void SetUp() override {
    showScreen();
    import_.histories = &histories;
    import_.filePicker = &picker;
    import_.importers = &registry;
    // The lambda is kept in import_ while its coroutine runs, which matters because a suspended
    // coroutine reaches its captures through the lambda object. The path comes by value for the
    // same reason.
    import_.importShareFile = [this](InterchangeHomeContext, QString path) -> QCoro::Task<> {
      shareImports << QFileInfo(path).fileName();
      co_return;
    };
    import_.chooseExistingMaps = [this](InterchangeHomeContext, QList<ArrivalEntry> entries) -> QCoro::Task<std::optional<QSet<QString>>> {
      // Set only when the import asks, so an empty value shows that no question was put. It is not
      // cleared between runs.
      offered = entries;
      // A copy: co_return of the member would move it away after the first import.
      const std::optional<QSet<QString>> chosen = choice;
      co_return chosen;
    };
  }

  // The callback counts and also reloads the list, so a test can check both how often a refresh
  // happened and what the list then shows.
  InterchangeHomeContext home() {
    return {screen.get(), &screen->messages(), {}, [this] {
              ++refreshed;
              screen->refreshList();
            }};
  }
  // The same name gives the same path, so files meant to be chosen together need different names.
  QString file(const QString& name, const QByteArray& bytes) {
    writeFile(folder.filePath(name), bytes);
    return folder.filePath(name);
  }
  // Makes two nodes, a root and a child. The text goes into the XML as it is, so it must not
  // contain characters such as & or quotes.
  QString mm(const QString& name, const QString& rootText) {
    return file(name, QStringLiteral("<map><node TEXT=\"%1\"><node TEXT=\"child\"/></node></map>").arg(rootText).toUtf8());
  }
  // The backup files of every sheet of the map as the store holds it.
  QStringList backupOf(const MapDocument& document, const QString& prefix = QStringLiteral("backup")) {
    QStringList paths;
    // A map of three sheets gives backup0.mm, backup1.mm and backup2.mm in the order of its sheet
    // list. Backups of two maps in one run need different prefixes, or they would share paths.
    for (qsizetype i = 0; i < document.sheets.size(); ++i)
      paths << file(prefix + QString::number(i) + ".mm", writeFreeplaneSheet(document, document.sheets[i].id).toUtf8());
    return paths;
  }
  // Waits for the import to end, so it suits imports that need no click. Tests with a real dialog
  // start importFromHome themselves.
  void run(const QStringList& paths) {
    picker.nextFiles = paths;
    awaitTask(importFromHome(import_, home()));
  }

  // A chat message and an AI contribution on the map's first node.
  void addChatAndAiHistory(const QString& mapId) {
    // Both rows refer to a node of the map, so its id is read from the store.
    const QString node = store.loadMapDocument(mapId).nodes.first().id;
    db().execute("INSERT INTO node_chat_messages (id, map_id, node_id, role, content, created_at) VALUES (?, ?, ?, 'user', 'hello', 5)",
                 {"chat-" + mapId, mapId, node});
    db().execute("INSERT INTO ai_contributions (id, node_id, map_id, contribution_type, model_name, added_at) VALUES (?, ?, ?, 'extend', 'model', 5)",
                 {"ai-" + mapId, node, mapId});
  }
  // One call of addChatAndAiHistory makes this 2: a chat message and a contribution.
  qint64 chatsAndAiRows(const QString& mapId) {
    return count("node_chat_messages", "map_id = ?", {mapId}) + count("ai_contributions", "map_id = ?", {mapId});
  }

  // The order matters: histories is constructed from documents, and both use the store.
  QTemporaryDir folder;
  MapDocumentProvider documents{store};
  UndoHistories histories{store, documents};
  test::ScriptedFilePicker picker;
  ImporterRegistry registry = ImporterRegistry::standard();
  ImportServices import_;
  QStringList shareImports;
  // Has three meanings: no value is a cancelled question, an empty set keeps every stored map, and
  // ids name the maps to replace. The default keeps them all.
  std::optional<QSet<QString>> choice = QSet<QString>();
  std::optional<QList<ArrivalEntry>> offered;
  int refreshed = 0;
};

TEST_F(ImportFlowTest, ChoosingNothingShowsNothing) {
  run({});
  // The picker did open; choosing no files is a normal end and leaves no message.
  EXPECT_EQ(picker.opened, 1);
  EXPECT_EQ(message(), "");
  EXPECT_EQ(picker.lastGroups.size(), 2);
  EXPECT_EQ(picker.lastGroups[0].label, "Mind maps");
  EXPECT_EQ(picker.lastGroups[0].extensions, QStringList({"mm", "xmind", "cvshare"}));
  EXPECT_EQ(picker.lastGroups[1].label, "Shared map (encrypted)");
}

TEST_F(ImportFlowTest, MessagesSayWhatEachChoiceOfFilesDid) {
  const QString plan = mm("plan.mm", "Plan");
  const QString notes = file("notes.txt", "hello");
  // One level for each nested node: 514 are more than the reader accepts, and the message gives
  // that limit as the reason.
  const QString deep = file("deep.mm", chainFile(514));
  // Both elements are left open, so the file is not well-formed XML.
  const QString damaged = file("damaged.mm", "<map><node TEXT=\"a\">");
  const QString two = mm("two.mm", "Two");
  struct Case {
    QStringList paths;
    QString message;
    qint64 mapsAdded;
  };
  // The rows show the rule for the wording: one failed file is given with its reason, several only
  // by name, and a failure beside a success follows the count. "plan.mm" adds a map each time it
  // is chosen, because it is not matched with the map it made before.
  const Case cases[] = {
      {{notes}, "Unsupported format: notes.txt", 0},
      {{notes, plan}, "Added 1 map. Import failed for notes.txt.", 1},
      {{plan}, "Imported \"Plan\"", 1},
      {{plan}, "Imported \"Plan\"", 1},
      {{plan, two}, "Added 2 maps.", 2},
      {{deep}, "Import failed for deep.mm: " + nestingLimitMessage(), 0},
      {{damaged, notes}, "Import failed for damaged.mm, notes.txt.", 0},
  };
  for (const Case& c : cases) {
    // The rows share one store, so each is judged by the difference it makes and not by the total.
    const qint64 before = mapCount();
    run(c.paths);
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(mapCount() - before, c.mapsAdded) << c.message.toStdString();
  }
}

TEST_F(ImportFlowTest, ShareFilesGoOneByOneToTheShareImportThenTheOthersAreImported) {
  run({file("a.cvshare", "x"), mm("plan.mm", "Plan"), file("B.CVSHARE", "y")});
  // The share files keep their order although plan.mm stands between them, and the extension is
  // matched without regard to case.
  EXPECT_EQ(shareImports, QStringList({"a.cvshare", "B.CVSHARE"}));
  EXPECT_EQ(message(), "Imported \"Plan\"");
  // Two share files and one import of the others make three refreshes; the replaced share import
  // does not refresh by itself.
  EXPECT_EQ(refreshed, 3);

  import_.importShareFile = refuseShareFile;
  run({file("c.cvshare", "z")});
  EXPECT_EQ(message(), "Opening share files is not available yet.");
  // Still the one map from the first run: the refused share file added nothing.
  EXPECT_EQ(mapCount(), 1);
}

TEST_F(ImportFlowTest, ASecondImportWhileOneRunsStartsNothing) {
  CoroutineWaiters release;
  // This share import hangs until it is released, which keeps the whole import running for as long
  // as the test needs.
  import_.importShareFile = [&release](InterchangeHomeContext, QString) -> QCoro::Task<> { co_await release.wait(); };
  picker.nextFiles = {file("a.cvshare", "x")};
  QCoro::Task<> first = importFromHome(import_, home());
  // Ends at once without opening the picker, so the count below stays at 1.
  awaitTask(importFromHome(import_, home()));
  EXPECT_EQ(picker.opened, 1);
  release.wakeAll();
  awaitTask(std::move(first));
  // The first import has ended and given up its claim, so the picker opens again.
  run({});
  EXPECT_EQ(picker.opened, 2);
}

TEST_F(ImportFlowTest, AFileOverTheSizeLimitIsNotRead) {
  // The file is one byte over the limit. It holds no map at all, yet the message speaks of its
  // size, so the size is looked at before the content.
  QFile big(folder.filePath("big.mm"));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  ASSERT_TRUE(big.resize(maxImportFileBytes + 1));  // sparse: nothing is written to the disk
  big.close();
  run({big.fileName()});
  EXPECT_EQ(message(), "Import failed for big.mm: The file is larger than 256 MiB");
}

TEST_F(ImportFlowTest, ABackupImportedAsANewMapEqualsTheStoredOriginal) {
  MapDocument rich = test::richThreeSheetMap();
  rich.relations.removeIf([](const MapRelation& relation) { return relation.id == u"e4"; });
  // A time before the epoch has to survive the way through the file as well.
  rich.nodes[1].createdAt = test::utcAt(-315'619'200'000);
  store.insertMapDocument(rich);
  // Loaded back so that the comparison starts from what the store holds and not from what was put
  // in.
  const MapDocument stored = store.loadMapDocument("m1");
  const QStringList files = backupOf(stored);
  // With the map gone the files meet no stored one and are added without a question. The map comes
  // back under its old id, which the backup therefore carries.
  store.deleteMap("m1");

  run(files);
  EXPECT_EQ(message(), "Added 1 map.");
  const MapDocument imported = canonicalDocument(store.loadMapDocument("m1"));
  // The import places the nodes the backup left unplaced, as every import does.
  NodeMeasurer measurer(screen->font());
  const MapDocument original = canonicalDocument(placeUnpositionedDocumentNodes(stored, measurer));
  // Guards the test itself: if placement changed nothing, the comparison below could not tell
  // whether the import placed any node.
  ASSERT_NE(original, canonicalDocument(stored));
  // The size is checked first because the loop indexes both lists. The parts are compared one by
  // one so that a failure points at its place; the last comparison covers the whole document.
  ASSERT_EQ(imported.nodes.size(), original.nodes.size());
  for (qsizetype i = 0; i < original.nodes.size(); ++i)
    EXPECT_EQ(jsonText(imported.nodes[i].toJson()).toStdString(), jsonText(original.nodes[i].toJson()).toStdString());
  EXPECT_EQ(imported.relations, original.relations);
  EXPECT_EQ(imported.boundaries, original.boundaries);
  EXPECT_EQ(imported.namedStyles, original.namedStyles);
  EXPECT_EQ(imported.sheets, original.sheets);
  EXPECT_EQ(imported, original);

  // The same backup again is up to date and asks nothing.
  run(files);
  EXPECT_EQ(message(), "\u201CPlan\u201D is already up to date.");
  EXPECT_FALSE(offered);
}

TEST_F(ImportFlowTest, StoredMapsAreKeptOrReplacedAsChosen) {
  MapDocument rich = test::richThreeSheetMap();
  rich.relations.removeIf([](const MapRelation& relation) { return relation.id == u"e4"; });
  store.insertMapDocument(rich);
  MapDocument newer = store.loadMapDocument("m1");
  // The modified time decides which copy counts as newer, so the changed text alone would not do.
  newer.modifiedAt = newer.modifiedAt.addSecs(60);
  newer.nodes[0].text = "Changed in the file";
  const QStringList files = backupOf(newer);

  // One file of three sheets: a stored map is not replaced by part of itself, so it arrives as
  // incomplete.
  run({files[0]});
  ASSERT_TRUE(offered);
  EXPECT_EQ(offered->first().arrival, MapArrival::incomplete);
  EXPECT_EQ(message(), "Kept 1 map.");

  // With all three sheets present the same backup counts as newer. The choice is still the empty
  // set, so the map is kept.
  run(files);
  EXPECT_EQ(offered->first().arrival, MapArrival::fileNewer);
  EXPECT_EQ(offered->first().storedModifiedAt, store.loadMapDocument("m1").modifiedAt);
  EXPECT_EQ(message(), "Kept 1 map.");
  EXPECT_EQ(store.loadMapDocument("m1").title, "Plan");

  choice = QSet<QString>{"m1"};
  run(files);
  EXPECT_EQ(message(), "Updated 1 map.");
  const MapDocument replaced = store.loadMapDocument("m1");
  EXPECT_EQ(replaced.sheets.size(), 3);
  // Searched by text, because the imported nodes have new ids.
  EXPECT_TRUE(std::any_of(replaced.nodes.begin(), replaced.nodes.end(), [](const MapNode& node) { return node.text == "Changed in the file"; }));

  choice.reset();
  // The stored map took the file's time in the last run. Without another 60 seconds the backup
  // would be up to date and the question, which this step cancels, would not be asked.
  newer.modifiedAt = newer.modifiedAt.addSecs(60);
  run(backupOf(newer, "again"));
  EXPECT_EQ(message(), "Updated 1 map.");  // a cancelled choice writes nothing and says nothing new
}

TEST_F(ImportFlowTest, AMapChangedHereAfterItsBackupIsOfferedAsNewerHere) {
  store.insertMapDocument(test::richThreeSheetMap());
  MapDocument older = store.loadMapDocument("m1");
  // One second is enough to make the stored map the newer one.
  older.modifiedAt = older.modifiedAt.addSecs(-1);
  run(backupOf(older));
  ASSERT_TRUE(offered);
  EXPECT_EQ(offered->first().arrival, MapArrival::hereNewer);
  EXPECT_EQ(message(), "Kept 1 map.");
}

TEST_F(ImportFlowTest, OneSheetOfAnUnstoredBackupIsAddedAlone) {
  const QStringList files = backupOf(test::richThreeSheetMap());
  // The same file is chosen twice and still gives one sheet. An incomplete backup raises a
  // question only when the map is already stored; here it is not, so the sheet is added alone.
  run({files[1], files[1]});
  const MapDocument added = store.loadMapDocument("m1");
  EXPECT_EQ(added.sheets.size(), 1);
  EXPECT_EQ(added.sheets[0].title, "Third");
  EXPECT_FALSE(offered);
}

TEST_F(ImportFlowTest, AFailingWriteKeepsTheMapsBeforeItAndNothingOfItsOwn) {
  // Lets the map row of the second file go in and then refuses its root node, so the failure comes
  // in the middle of writing that map.
  db().execute("CREATE TRIGGER refuse BEFORE INSERT ON nodes WHEN NEW.node_text = 'Two' BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  run({mm("one.mm", "One"), mm("two.mm", "Two"), mm("three.mm", "Three")});
  EXPECT_TRUE(message().startsWith("Import failed: ")) << message().toStdString();
  EXPECT_TRUE(message().contains("disk full")) << message().toStdString();
  // Each map is written as a whole or not at all: "One" stays, "Two" leaves no map row behind, and
  // "Three" is not reached.
  EXPECT_EQ(mapCount(), 1);
  // The root and the child of "One".
  EXPECT_EQ(count("nodes"), 2);
  settle();
  EXPECT_EQ(listedTitles(), QStringList({"One"}));
}

TEST_F(ImportFlowTest, AReplaceThatFailsLeavesTheOldMapWholeAndTheNextImportWorks) {
  store.insertMapDocument(test::richThreeSheetMap());
  // A second map that the import does not concern, to show that a replace touches only its own
  // rows.
  store.insertMapDocument(test::threeSheetDocument("other"));
  addChatAndAiHistory("m1");
  addChatAndAiHistory("other");
  const MapDocument before = canonicalDocument(store.loadMapDocument("m1"));
  const MapDocument other = canonicalDocument(store.loadMapDocument("other"));
  MapDocument newer = store.loadMapDocument("m1");
  newer.modifiedAt = newer.modifiedAt.addSecs(60);
  const QStringList files = backupOf(newer);
  choice = QSet<QString>{"m1"};

  // Refuses every new node, so the replace cannot complete whatever it has removed by then.
  db().execute("CREATE TRIGGER refuse BEFORE INSERT ON nodes BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  run(files);
  EXPECT_TRUE(message().startsWith("Import failed: ")) << message().toStdString();
  EXPECT_TRUE(message().contains("disk full")) << message().toStdString();
  // The old rows are intact, chat and contributions included, so removing the old map and writing
  // the new one succeed or fail together.
  EXPECT_EQ(canonicalDocument(store.loadMapDocument("m1")), before);
  EXPECT_EQ(chatsAndAiRows("m1"), 2);

  db().execute("DROP TRIGGER refuse");
  // The same files work once the cause is gone, so the failed run left nothing behind that blocks
  // the next.
  run(files);
  EXPECT_EQ(message(), "Updated 1 map.");
  // A replace drops the chat and contributions of the old nodes, since those nodes no longer
  // exist; the other map keeps both of its rows.
  EXPECT_EQ(chatsAndAiRows("m1"), 0);
  EXPECT_EQ(chatsAndAiRows("other"), 2);
  EXPECT_EQ(canonicalDocument(store.loadMapDocument("other")), other);
}

TEST_F(ImportFlowTest, AfterAReplaceUndoAndRedoOfTheMapDoNothing) {
  store.insertMapDocument(test::richThreeSheetMap());
  const MapDocument stored = store.loadMapDocument("m1");
  // The reference is kept across the import, so the checks at the end ask the very history that
  // held the old commands.
  UndoHistory& history = histories.history("m1");
  history.push(std::make_shared<RenameNodeCommand>(store, stored.nodes[0], QStringLiteral("First rename")));
  // The node is loaded again because the command before has already renamed it.
  history.push(std::make_shared<RenameNodeCommand>(store, store.loadMapDocument("m1").nodes[0], QStringLiteral("AI rename")));
  // Has to follow the push directly: last() is the AI rename only until the next command is
  // pushed.
  histories.aiChangeMarkers().setPending("m1", history.undoList().last(), {});
  history.push(std::make_shared<RenameNodeCommand>(store, store.loadMapDocument("m1").nodes[1], QStringLiteral("Last rename")));
  // Leaves two commands to undo and one to redo, so that the import has both lists to clear.
  history.undo();
  ASSERT_TRUE(history.canUndo() && history.canRedo());

  MapDocument file = store.loadMapDocument("m1");
  file.modifiedAt = file.modifiedAt.addSecs(60);
  file.nodes[0].text = "From the file";
  choice = QSet<QString>{"m1"};
  run(backupOf(file));
  ASSERT_EQ(message(), "Updated 1 map.");

  const MapDocument replaced = canonicalDocument(store.loadMapDocument("m1"));
  // The old commands refer to nodes that the replace removed, so neither list may keep any of
  // them, nor may the marker of the pending AI change.
  EXPECT_FALSE(history.canUndo());
  EXPECT_FALSE(history.canRedo());
  EXPECT_EQ(histories.aiChangeMarkers().pendingBatch("m1"), nullptr);
  // Both calls meet an empty history and must leave the imported map as it is.
  undoMapEdit(histories, "m1");
  history.redo();
  EXPECT_EQ(canonicalDocument(store.loadMapDocument("m1")), replaced);
  // The provider must serve the imported document too, not the one it held before.
  EXPECT_EQ(documents.document("m1").nodes.size(), replaced.nodes.size());
}

// The map of the given id with its first two sheets.
MapDocument twoSheetDocument(const QString& mapId) {
  MapDocument document = test::threeSheetDocument(mapId);
  // Sheet ids in this document count from zero, so "-s2" is the third. Its nodes, relations and
  // boundaries go with it, or they would refer to a sheet that is not there.
  const QString third = mapId + "-s2";
  document.sheets.removeIf([&](const MapSheet& sheet) { return sheet.id == third; });
  document.nodes.removeIf([&](const MapNode& node) { return node.sheetId == third; });
  document.relations.removeIf([&](const MapRelation& relation) { return relation.sheetId == third; });
  document.boundaries.removeIf([&](const MapBoundary& boundary) { return boundary.sheetId == third; });
  return document;
}

// The import as the user meets it: the real "Update maps" dialog over the home screen.
class UpdateMapsDialogTest : public ImportFlowTest {
 protected:
  void SetUp() override {
    // The base setup installs the scripted answer, so the real dialog can be put in only after it.
    ImportFlowTest::SetUp();
    import_.chooseExistingMaps = chooseExistingMaps;
    // Dates in the medium form of US English: "Nov 14, 2023".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }
  // The default locale belongs to the whole process, so it must not stay in place for later tests.
  void TearDown() override { QLocale::setDefault(QLocale::system()); }
  // A dialog that is closed but not yet deleted counts as none. The helpers below use the result
  // unchecked, so they may be called only while the dialog is shown.
  ExistingMapsDialog* dialog() const {
    auto* shown = screen->findChild<ExistingMapsDialog*>("update_maps_dialog");
    return shown && shown->isVisible() ? shown : nullptr;
  }
  // Null when the row has no such button, which is how a test sees that a map offers no choice.
  QToolButton* segment(const QString& mapId, const QString& label) const {
    auto* row = dialog()->findChild<ExistingMapRow*>("update_maps_row_" + mapId);
    if (!row) return nullptr;
    for (auto* button : row->findChildren<QToolButton*>())
      if (button->text() == label) return button;
    return nullptr;
  }
  // Asks whether the note would show within the dialog, whatever the state of the windows around
  // it.
  bool lossShown() const { return dialog()->findChild<QWidget*>("update_maps_loss")->isVisibleTo(dialog()); }
  QString rowText(const QString& mapId, const QString& key) const {
    auto* row = dialog()->findChild<ExistingMapRow*>("update_maps_row_" + mapId);
    auto* label = row ? row->findChild<QLabel*>(key) : nullptr;
    if (!label) return {};
    // The dates are read from the label's accessible name, the other texts from the label itself.
    return key == "update_maps_dates" ? label->accessibleName() : label->text();
  }
  void clearStore() {
    for (const sql::SqlRow& row : rows("SELECT id FROM maps")) store.deleteMap(std::get<QString>(row.value("id")));
  }
  // The stored map's backup, written as the export writes it, modified `shift` seconds apart.
  QStringList backupShifted(const QString& mapId, qint64 shift, const QString& prefix) {
    // Only the copy is changed, so the stored map keeps its time. A negative shift gives a backup
    // older than the map here.
    MapDocument copy = store.loadMapDocument(mapId);
    copy.modifiedAt = copy.modifiedAt.addSecs(shift);
    return backupOf(copy, prefix);
  }
};

TEST_F(UpdateMapsDialogTest, TheDialogShowsEachCaseAndWritesOnlyWhatWasChosen) {
  struct Case {
    const char* name;
    std::function<QStringList()> prepare;  // fills the store, gives the chosen files
    std::function<void()> answer;          // checks the dialog and leaves it
    QString message;
    qint64 maps;                           // stored afterwards
  };
  const auto press = [this](const QString& key) { dialog()->findChild<QPushButton*>(key)->click(); };
  // Builds the expected date in local time, such as "Nov 14, 2023, 22:13", so the test holds in
  // any time zone.
  const auto here = [](const MapDocument& document) {
    const QDateTime local = document.modifiedAt.toLocalTime();
    return QLocale().toString(local.date(), "MMM d, yyyy") + ", " + local.toString("HH:mm");
  };
  // Filled while a case is prepared and read while it is answered, since the dates are known only
  // once the map is stored.
  MapDocument storedHere;
  QString fileWhen;
  const Case cases[] = {
      {"one of two sheets",
       [&] {
         store.insertMapDocument(twoSheetDocument("m1"));
         // Just the first of two files. Although it is 60 seconds newer, the map cannot be
         // replaced by it.
         return QStringList{backupShifted("m1", 60, "half").first()};
       },
       [&] {
         EXPECT_EQ(rowText("m1", "update_maps_status"), "Not all sheets of this map were chosen \u2014 the map here is kept");
         // An incomplete map gets no buttons, so there is nothing to choose and nothing to lose.
         EXPECT_EQ(segment("m1", "Keep mine"), nullptr);
         EXPECT_FALSE(lossShown());
         press("update_maps_apply");
       },
       "Kept 1 map.", 1},
      {"changed here after the export",
       [&] {
         store.insertMapDocument(twoSheetDocument("m1"));
         storedHere = store.loadMapDocument("m1");
         MapDocument older = storedHere;
         older.modifiedAt = older.modifiedAt.addSecs(-3600);
         fileWhen = here(older);
         return backupOf(older, "older");
       },
       [&] {
         EXPECT_EQ(rowText("m1", "update_maps_dates"), "Here: " + here(storedHere) + " (newer)  \u00B7  File: " + fileWhen);
         // The newer copy is chosen from the start; here that is the stored map, so the loss note
         // is not needed.
         EXPECT_TRUE(segment("m1", "Keep mine")->isChecked());
         EXPECT_FALSE(segment("m1", "Use file")->isChecked());
         EXPECT_FALSE(lossShown());
         press("update_maps_apply");
       },
       "Kept 1 map.", 1},
      {"Use file shows the loss note, Keep mine on every row hides it",
       [&] {
         store.insertMapDocument(twoSheetDocument("m1"));
         store.insertMapDocument(twoSheetDocument("m2"));
         // Gives one file that is newer, one that is older and one new map, with different
         // prefixes so that the two backups do not overwrite each other.
         return backupShifted("m1", 60, "first") + backupShifted("m2", -60, "second") + QStringList{mm("new.mm", "New")};
       },
       [&] {
         // The new map has a row as well, though only the two stored ones can be kept or replaced.
         EXPECT_EQ(dialog()->findChildren<ExistingMapRow*>().size(), 3);
         EXPECT_TRUE(rowText("m1", "update_maps_dates").endsWith(" (newer)"));
         EXPECT_TRUE(segment("m1", "Use file")->isChecked());
         // The note shows as long as at least one row uses its file: m1 does so from the start,
         // hiding it takes "Keep mine" there, and m2 brings it back.
         EXPECT_TRUE(lossShown());
         segment("m1", "Keep mine")->click();
         EXPECT_FALSE(lossShown());
         segment("m2", "Use file")->click();
         EXPECT_TRUE(lossShown());
         segment("m2", "Use file")->click();  // the chosen segment stays chosen
         EXPECT_TRUE(segment("m2", "Use file")->isChecked());
         segment("m2", "Keep mine")->click();
         EXPECT_FALSE(segment("m2", "Use file")->isChecked());
         EXPECT_FALSE(lossShown());
         press("update_maps_apply");
       },
       "Added 1 map, kept 2 maps.", 3},
      {"Cancel writes nothing, new maps included",
       [&] {
         store.insertMapDocument(twoSheetDocument("m1"));
         // The new map is included to show that cancelling drops the whole import and not only the
         // replacement.
         return backupShifted("m1", 60, "cancel") + QStringList{mm("new.mm", "New")};
       },
       [&] { press("update_maps_cancel"); }, "before", 1},
      {"Close writes nothing",
       [&] {
         store.insertMapDocument(twoSheetDocument("m1"));
         return backupShifted("m1", 60, "close") + QStringList{mm("new.mm", "New")};
       },
       [&] { dialog()->findChild<QToolButton*>("dialog_close")->click(); }, "before", 1},
      {"Escape writes nothing",
       [&] {
         store.insertMapDocument(twoSheetDocument("m1"));
         return backupShifted("m1", 60, "escape") + QStringList{mm("new.mm", "New")};
       },
       [&] { QTest::keyClick(dialog(), Qt::Key_Escape); }, "before", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearStore();
    // A known message is put up first, so the cases that expect "before" show that leaving the
    // dialog says nothing.
    showMessageBar(screen->messages(), "before");
    picker.nextFiles = c.prepare();
    // Taken after the case has filled the store. No case here replaces m1, so it must be equal at
    // the end of each one.
    const MapDocument before = canonicalDocument(store.loadMapDocument("m1"));
    // Not run(): that would wait for the import to end while the dialog still waits for an answer.
    QCoro::Task<> importing = importFromHome(import_, home());
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    const auto labels = dialog()->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* label) { return label->text() == "Update maps"; }));
    c.answer();
    awaitTask(std::move(importing));
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(mapCount(), c.maps);
    EXPECT_EQ(canonicalDocument(store.loadMapDocument("m1")), before);
  }
}

TEST_F(UpdateMapsDialogTest, UseFileReplacesTheMapWithTheFilesCopyAndNothingElse) {
  store.insertMapDocument(test::threeSheetDocument("m1"));
  store.insertMapDocument(test::threeSheetDocument("other"));
  addChatAndAiHistory("m1");
  addChatAndAiHistory("other");
  const MapDocument other = canonicalDocument(store.loadMapDocument("other"));
  // Loads the map into the provider before the import; without this the last check could not
  // notice a copy that was not renewed.
  ASSERT_EQ(documents.document("m1").nodes.size(), 9);  // the editor's cached copy

  MapDocument file = store.loadMapDocument("m1");
  file.modifiedAt = file.modifiedAt.addSecs(60);
  file.nodes[0].text = "From the file";
  // Something is removed, changed and renamed in the file, so a replace that merged with the old
  // rows would be noticed.
  file.nodes.removeIf([](const MapNode& node) { return node.id == "m1-s1-c-second"; });
  file.relations.removeIf([](const MapRelation& relation) { return relation.sheetId == "m1-s1"; });
  file.boundaries.removeIf([](const MapBoundary& boundary) { return boundary.sheetId == "m1-s1"; });
  file.namedStyles.first().name = "Loud";
  picker.nextFiles = backupOf(file);
  QCoro::Task<> importing = importFromHome(import_, home());
  ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
  EXPECT_TRUE(segment("m1", "Use file")->isChecked());
  EXPECT_TRUE(lossShown());
  dialog()->findChild<QPushButton*>("update_maps_apply")->click();
  awaitTask(std::move(importing));

  EXPECT_EQ(message(), "Updated 1 map.");
  NodeMeasurer measurer(screen->font());
  // The import places nodes that the file leaves without a position, so the expected document goes
  // through the same step with the screen's font.
  const MapDocument expected = canonicalDocument(placeUnpositionedDocumentNodes(file, measurer));
  const MapDocument replaced = canonicalDocument(store.loadMapDocument("m1"));
  EXPECT_EQ(replaced.sheets, expected.sheets);
  EXPECT_EQ(replaced.nodes, expected.nodes);
  EXPECT_EQ(replaced.relations, expected.relations);
  EXPECT_EQ(replaced.namedStyles, expected.namedStyles);
  EXPECT_EQ(replaced.boundaries, expected.boundaries);
  EXPECT_EQ(chatsAndAiRows("m1"), 0);
  EXPECT_EQ(chatsAndAiRows("other"), 2);
  EXPECT_EQ(canonicalDocument(store.loadMapDocument("other")), other);
  // The reader gave the rows new ids; the map kept its own.
  EXPECT_EQ(count("nodes", "id = 'm1-s0-a-root'"), 0);
  // Nine nodes before, less the one removed from the file.
  EXPECT_EQ(count("nodes", "map_id = 'm1'"), 8);
  // Opening the map shows the file's copy, not the one cached before.
  EXPECT_EQ(canonicalDocument(documents.document("m1")), replaced);
}

} // namespace
} // namespace corvane
