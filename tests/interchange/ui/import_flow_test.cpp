#include "document_canon.h"
#include "file_helpers.h"
#include "home_screen_fixture.h"
#include "interchange/freeplane/freeplane_reader.h"
#include "interchange/freeplane/freeplane_writer.h"
#include "interchange/ui/import_from_home.h"
#include "model/commands/rename_node_command.h"
#include "model/commands/undo_histories.h"
#include "model/unpositioned_placement.h"
#include "rich_map.h"
#include "scripted_file_picker.h"
#include "storage/store/coroutine_waiters.h"
#include "storage/store/maps/map_document_provider.h"
#include "support/await_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace corvane {
namespace {

using test::awaitTask;
using test::canonicalDocument;
using test::writeFile;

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
    import_.importShareFile = [this](InterchangeHomeContext, QString path) -> QCoro::Task<> {
      shareImports << QFileInfo(path).fileName();
      co_return;
    };
    import_.chooseExistingMaps = [this](InterchangeHomeContext, QList<ArrivalEntry> entries) -> QCoro::Task<std::optional<QSet<QString>>> {
      offered = entries;
      // A copy: co_return of the member would move it away after the first import.
      const std::optional<QSet<QString>> chosen = choice;
      co_return chosen;
    };
  }

  InterchangeHomeContext home() {
    return {screen.get(), &screen->messages(), {}, [this] {
              ++refreshed;
              screen->refreshList();
            }};
  }
  QString file(const QString& name, const QByteArray& bytes) {
    writeFile(folder.filePath(name), bytes);
    return folder.filePath(name);
  }
  QString mm(const QString& name, const QString& rootText) {
    return file(name, QStringLiteral("<map><node TEXT=\"%1\"><node TEXT=\"child\"/></node></map>").arg(rootText).toUtf8());
  }
  // The backup files of every sheet of the map as the store holds it.
  QStringList backupOf(const MapDocument& document, const QString& prefix = QStringLiteral("backup")) {
    QStringList paths;
    for (qsizetype i = 0; i < document.sheets.size(); ++i)
      paths << file(prefix + QString::number(i) + ".mm", writeFreeplaneSheet(document, document.sheets[i].id).toUtf8());
    return paths;
  }
  void run(const QStringList& paths) {
    picker.nextFiles = paths;
    awaitTask(importFromHome(import_, home()));
  }

  // A chat message and an AI contribution on the map's first node.
  void addChatAndAiHistory(const QString& mapId) {
    const QString node = store.loadMapDocument(mapId).nodes.first().id;
    db().execute("INSERT INTO node_chat_messages (id, map_id, node_id, role, content, created_at) VALUES (?, ?, ?, 'user', 'hello', 5)",
                 {"chat-" + mapId, mapId, node});
    db().execute("INSERT INTO ai_contributions (id, node_id, map_id, contribution_type, model_name, added_at) VALUES (?, ?, ?, 'extend', 'model', 5)",
                 {"ai-" + mapId, node, mapId});
  }
  qint64 chatsAndAiRows(const QString& mapId) {
    return count("node_chat_messages", "map_id = ?", {mapId}) + count("ai_contributions", "map_id = ?", {mapId});
  }

  QTemporaryDir folder;
  MapDocumentProvider documents{store};
  UndoHistories histories{store, documents};
  test::ScriptedFilePicker picker;
  ImporterRegistry registry = ImporterRegistry::standard();
  ImportServices import_;
  QStringList shareImports;
  std::optional<QSet<QString>> choice = QSet<QString>();
  std::optional<QList<ArrivalEntry>> offered;
  int refreshed = 0;
};

TEST_F(ImportFlowTest, ChoosingNothingShowsNothing) {
  run({});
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
  const QString deep = file("deep.mm", chainFile(514));
  const QString damaged = file("damaged.mm", "<map><node TEXT=\"a\">");
  const QString two = mm("two.mm", "Two");
  struct Case {
    QStringList paths;
    QString message;
    qint64 mapsAdded;
  };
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
    const qint64 before = mapCount();
    run(c.paths);
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(mapCount() - before, c.mapsAdded) << c.message.toStdString();
  }
}

TEST_F(ImportFlowTest, ShareFilesGoOneByOneToTheShareImportThenTheOthersAreImported) {
  run({file("a.cvshare", "x"), mm("plan.mm", "Plan"), file("B.CVSHARE", "y")});
  EXPECT_EQ(shareImports, QStringList({"a.cvshare", "B.CVSHARE"}));
  EXPECT_EQ(message(), "Imported \"Plan\"");
  EXPECT_EQ(refreshed, 3);

  import_.importShareFile = refuseShareFile;
  run({file("c.cvshare", "z")});
  EXPECT_EQ(message(), "Opening share files is not available yet.");
  EXPECT_EQ(mapCount(), 1);
}

TEST_F(ImportFlowTest, ASecondImportWhileOneRunsStartsNothing) {
  CoroutineWaiters release;
  import_.importShareFile = [&release](InterchangeHomeContext, QString) -> QCoro::Task<> { co_await release.wait(); };
  picker.nextFiles = {file("a.cvshare", "x")};
  QCoro::Task<> first = importFromHome(import_, home());
  awaitTask(importFromHome(import_, home()));
  EXPECT_EQ(picker.opened, 1);
  release.wakeAll();
  awaitTask(std::move(first));
  run({});
  EXPECT_EQ(picker.opened, 2);
}

TEST_F(ImportFlowTest, AFileOverTheSizeLimitIsNotRead) {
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
  rich.nodes[1].createdAt = test::utcAt(-315'619'200'000);
  store.insertMapDocument(rich);
  const MapDocument stored = store.loadMapDocument("m1");
  const QStringList files = backupOf(stored);
  store.deleteMap("m1");

  run(files);
  EXPECT_EQ(message(), "Added 1 map.");
  const MapDocument imported = canonicalDocument(store.loadMapDocument("m1"));
  // The import places the nodes the backup left unplaced, as every import does.
  NodeMeasurer measurer(screen->font());
  const MapDocument original = canonicalDocument(placeUnpositionedDocumentNodes(stored, measurer));
  ASSERT_NE(original, canonicalDocument(stored));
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
  newer.modifiedAt = newer.modifiedAt.addSecs(60);
  newer.nodes[0].text = "Changed in the file";
  const QStringList files = backupOf(newer);

  run({files[0]});
  ASSERT_TRUE(offered);
  EXPECT_EQ(offered->first().arrival, MapArrival::incomplete);
  EXPECT_EQ(message(), "Kept 1 map.");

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
  EXPECT_TRUE(std::any_of(replaced.nodes.begin(), replaced.nodes.end(), [](const MapNode& node) { return node.text == "Changed in the file"; }));

  choice.reset();
  newer.modifiedAt = newer.modifiedAt.addSecs(60);
  run(backupOf(newer, "again"));
  EXPECT_EQ(message(), "Updated 1 map.");  // a cancelled choice writes nothing and says nothing new
}

TEST_F(ImportFlowTest, AMapChangedHereAfterItsBackupIsOfferedAsNewerHere) {
  store.insertMapDocument(test::richThreeSheetMap());
  MapDocument older = store.loadMapDocument("m1");
  older.modifiedAt = older.modifiedAt.addSecs(-1);
  run(backupOf(older));
  ASSERT_TRUE(offered);
  EXPECT_EQ(offered->first().arrival, MapArrival::hereNewer);
  EXPECT_EQ(message(), "Kept 1 map.");
}

TEST_F(ImportFlowTest, OneSheetOfAnUnstoredBackupIsAddedAlone) {
  const QStringList files = backupOf(test::richThreeSheetMap());
  run({files[1], files[1]});
  const MapDocument added = store.loadMapDocument("m1");
  EXPECT_EQ(added.sheets.size(), 1);
  EXPECT_EQ(added.sheets[0].title, "Third");
  EXPECT_FALSE(offered);
}

TEST_F(ImportFlowTest, AFailingWriteKeepsTheMapsBeforeItAndNothingOfItsOwn) {
  db().execute("CREATE TRIGGER refuse BEFORE INSERT ON nodes WHEN NEW.node_text = 'Two' BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  run({mm("one.mm", "One"), mm("two.mm", "Two"), mm("three.mm", "Three")});
  EXPECT_TRUE(message().startsWith("Import failed: ")) << message().toStdString();
  EXPECT_TRUE(message().contains("disk full")) << message().toStdString();
  EXPECT_EQ(mapCount(), 1);
  EXPECT_EQ(count("nodes"), 2);
  settle();
  EXPECT_EQ(listedTitles(), QStringList({"One"}));
}

TEST_F(ImportFlowTest, AReplaceThatFailsLeavesTheOldMapWholeAndTheNextImportWorks) {
  store.insertMapDocument(test::richThreeSheetMap());
  store.insertMapDocument(test::threeSheetDocument("other"));
  addChatAndAiHistory("m1");
  addChatAndAiHistory("other");
  const MapDocument before = canonicalDocument(store.loadMapDocument("m1"));
  const MapDocument other = canonicalDocument(store.loadMapDocument("other"));
  MapDocument newer = store.loadMapDocument("m1");
  newer.modifiedAt = newer.modifiedAt.addSecs(60);
  const QStringList files = backupOf(newer);
  choice = QSet<QString>{"m1"};

  db().execute("CREATE TRIGGER refuse BEFORE INSERT ON nodes BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  run(files);
  EXPECT_TRUE(message().startsWith("Import failed: ")) << message().toStdString();
  EXPECT_TRUE(message().contains("disk full")) << message().toStdString();
  EXPECT_EQ(canonicalDocument(store.loadMapDocument("m1")), before);
  EXPECT_EQ(chatsAndAiRows("m1"), 2);

  db().execute("DROP TRIGGER refuse");
  run(files);
  EXPECT_EQ(message(), "Updated 1 map.");
  EXPECT_EQ(chatsAndAiRows("m1"), 0);
  EXPECT_EQ(chatsAndAiRows("other"), 2);
  EXPECT_EQ(canonicalDocument(store.loadMapDocument("other")), other);
}

TEST_F(ImportFlowTest, AfterAReplaceUndoAndRedoOfTheMapDoNothing) {
  store.insertMapDocument(test::richThreeSheetMap());
  const MapDocument stored = store.loadMapDocument("m1");
  UndoHistory& history = histories.history("m1");
  history.push(std::make_shared<RenameNodeCommand>(store, stored.nodes[0], QStringLiteral("First rename")));
  history.push(std::make_shared<RenameNodeCommand>(store, store.loadMapDocument("m1").nodes[0], QStringLiteral("AI rename")));
  histories.aiChangeMarkers().setPending("m1", history.undoList().last(), {});
  history.push(std::make_shared<RenameNodeCommand>(store, store.loadMapDocument("m1").nodes[1], QStringLiteral("Last rename")));
  history.undo();
  ASSERT_TRUE(history.canUndo() && history.canRedo());

  MapDocument file = store.loadMapDocument("m1");
  file.modifiedAt = file.modifiedAt.addSecs(60);
  file.nodes[0].text = "From the file";
  choice = QSet<QString>{"m1"};
  run(backupOf(file));
  ASSERT_EQ(message(), "Updated 1 map.");

  const MapDocument replaced = canonicalDocument(store.loadMapDocument("m1"));
  EXPECT_FALSE(history.canUndo());
  EXPECT_FALSE(history.canRedo());
  EXPECT_EQ(histories.aiChangeMarkers().pendingBatch("m1"), nullptr);
  undoMapEdit(histories, "m1");
  history.redo();
  EXPECT_EQ(canonicalDocument(store.loadMapDocument("m1")), replaced);
  EXPECT_EQ(documents.document("m1").nodes.size(), replaced.nodes.size());
}

} // namespace
} // namespace corvane
