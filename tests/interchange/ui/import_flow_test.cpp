#include "document_canon.h"
#include "file_helpers.h"
#include "home_screen_fixture.h"
#include "interchange/freeplane/freeplane_reader.h"
#include "interchange/freeplane/freeplane_writer.h"
#include "interchange/ui/import_from_home.h"
#include "model/unpositioned_placement.h"
#include "rich_map.h"
#include "scripted_file_picker.h"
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
    import_.database = &store;
    import_.filePicker = &picker;
    import_.importers = &registry;
    import_.importShareFile = [this](InterchangeHomeContext, QString path) -> QCoro::Task<> {
      shareImports << QFileInfo(path).fileName();
      co_return;
    };
    import_.chooseExistingMaps = [this](InterchangeHomeContext, QList<ArrivalEntry> entries) -> QCoro::Task<std::optional<QSet<QString>>> {
      offered = entries;
      co_return choice;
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

  QTemporaryDir folder;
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

} // namespace
} // namespace corvane
