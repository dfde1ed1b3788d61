#include "document_canon.h"
#include "interchange/backup_sheets.h"
#include "interchange/freeplane/freeplane_reader.h"
#include "interchange/freeplane/freeplane_writer.h"
#include "interchange/import_reading.h"
#include "rich_map.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::canonicalDocument;

// The rich map as its backup brings it back: the relation to another sheet is not a legal row
// and is not written; one node was made before 1970.
MapDocument richMapWithOldNode() {
  MapDocument document = test::richThreeSheetMap();
  // A negative count of milliseconds, 3,653 days before 1970.
  document.nodes[1].createdAt = test::utcAt(-315'619'200'000);
  return document;
}

QList<PickedImportFile> backupFiles(const MapDocument& document) {
  QList<PickedImportFile> files;
  // The files follow the order of the sheets: files[0] is Second, files[1] is Third and files[2]
  // is First.
  for (const MapSheet& sheet : document.sheets)
    files.append({sheet.title + QStringLiteral(".mm"), writeFreeplaneSheet(document, sheet.id).toUtf8()});
  return files;
}

// Works on its own copy. Relation e4 runs from n3 on s1 to root2 on s2; the writer leaves it out,
// so the expected document must lack it too.
MapDocument withoutCrossSheetRelation(MapDocument document) {
  document.relations.removeIf([](const MapRelation& relation) { return relation.id == u"e4"; });
  return document;
}

TEST(BackupReimportTest, EveryFieldOfTheRichMapComesBackButIdsAndSheetNumbers) {
  const MapDocument original = richMapWithOldNode();
  QList<ImportedDocument> sheets;
  for (const PickedImportFile& file : backupFiles(original)) sheets.append(readFreeplaneDocument(file.bytes, file.name));
  const MapDocument merged = mergeBackupSheets(sheets);
  EXPECT_EQ(merged.id, original.id);
  QStringList titles;
  for (const MapSheet& sheet : merged.sheets) titles.append(sheet.title);
  EXPECT_EQ(titles, QStringList({"Second", "Third", "First"}));
  // Both sides go through canonicalDocument, since ids and sheet numbers are not expected to come
  // back as they were.
  const MapDocument expected = canonicalDocument(withoutCrossSheetRelation(original));
  const MapDocument actual = canonicalDocument(merged);
  ASSERT_EQ(actual.nodes.size(), 11);
  // Four relations less e4.
  ASSERT_EQ(actual.relations.size(), 3);
  // The lists are compared one by one first, so a failure names the part that differs; the last
  // line covers the whole document.
  EXPECT_EQ(actual.nodes, expected.nodes);
  EXPECT_EQ(actual.relations, expected.relations);
  EXPECT_EQ(actual.boundaries, expected.boundaries);
  EXPECT_EQ(actual.namedStyles, expected.namedStyles);
  EXPECT_EQ(actual, expected);
}

TEST(BackupReimportTest, ChosenSheetsAreGroupedByMapAndCountedOnce) {
  const MapDocument original = richMapWithOldNode();
  const QList<PickedImportFile> files = backupFiles(original);
  const PickedImportFile plain{"plain.mm", "<map><node TEXT=\"Plain\"/></map>"};
  const PickedImportFile broken{"broken.mm", "<map><node"};
  const PickedImportFile text{"notes.txt", "hello"};
  NodeMeasurer measurer;
  const ImporterRegistry registry = ImporterRegistry::standard();

  // The sheets come out of order, files[0] comes twice and other files stand between them. The
  // backup must still form one map of three sheets, listed first because one of its files was
  // chosen first.
  const auto all = readChosenFiles({files[2], plain, files[0], broken, files[1], files[0], text}, registry, measurer);
  ASSERT_EQ(all.maps.size(), 2);
  EXPECT_EQ(all.maps[0].document.id, "m1");
  EXPECT_TRUE(all.maps[0].complete);
  EXPECT_EQ(all.maps[0].document.sheets.size(), 3);
  EXPECT_EQ(all.maps[1].document.title, "Plain");
  // A file that fails does not stop the others. Failures keep the order of the chosen files.
  ASSERT_EQ(all.failed.size(), 2);
  EXPECT_EQ(all.failed[0].name, "broken.mm");
  EXPECT_TRUE(all.failed[0].message.contains(QStringLiteral("Premature end of document")));
  EXPECT_EQ(all.failed[1].name, "notes.txt");

  // One sheet of three still gives a map, but one marked as incomplete.
  const auto some = readChosenFiles({files[1]}, registry, measurer);
  ASSERT_EQ(some.maps.size(), 1);
  EXPECT_FALSE(some.maps[0].complete);
  EXPECT_EQ(some.maps[0].document.sheets.size(), 1);
}

TEST(BackupReimportTest, LinksToOtherSheetsFollowTheirNodes) {
  const MapDocument original = richMapWithOldNode();
  NodeMeasurer measurer;
  const auto read = readChosenFiles(backupFiles(original), ImporterRegistry::standard(), measurer);
  const MapDocument& document = read.maps[0].document;
  // Finds nodes by text because the import may give them new ids. The text must exist in the
  // document, since the search result is used without a check.
  const auto byText = [&](const QString& text) {
    return *std::find_if(document.nodes.begin(), document.nodes.end(), [&](const MapNode& node) { return node.text == text; });
  };
  // The link was "node:root2" in the original; it must now name whatever id that root has been
  // given.
  EXPECT_EQ(byText("Diamond").link, "node:" + byText("Second root").id);
}

TEST(ImportReadingTest, RegistryPicksByTheLastExtensionInAnyCase) {
  const ImporterRegistry registry = ImporterRegistry::standard();
  // A name without a dot counts as its own extension, so "mm" matches, while "mm.txt" is judged by
  // its last part alone.
  for (const char* name : {"Plan.MM", "mm", "x.y.mm"}) EXPECT_NE(registry.forExtension(name), nullptr) << name;
  for (const char* name : {"notes.txt", "mm.txt", ""}) EXPECT_EQ(registry.forExtension(name), nullptr) << name;
}

// Reads whatever document it was given, as the workbook reader would.
class StandInWorkbookImporter final : public Importer {
 public:
  explicit StandInWorkbookImporter(MapDocument workbook) : workbook_(std::move(workbook)) {}
  bool accepts(const QString& extension) const override { return extension == u"xmind"; }
  // Ignores the bytes and the name, which is why the test below can pass "?" as the file's
  // content.
  ImportedDocument readDocument(const QByteArray&, const QString&) const override { return {workbook_, std::nullopt, false, {}}; }

 private:
  MapDocument workbook_;
};

TEST(ImportReadingTest, WorkbooksOfSeveralSheetsBecomeOneMapEachWithFlattenedStyles) {
  MapDocument workbook = test::richThreeSheetMap();
  // Refers to the named style by its title. The import must copy that style's values onto the
  // node, as checked at the end.
  workbook.nodes[0].localisedStyleRef = "Important";
  // Outer spaces go and the inner space, line feed and space shrink to one space, which gives the
  // map title "Plan again".
  workbook.nodes[0].text = "  Plan \n again ";
  std::vector<std::unique_ptr<Importer>> importers;
  importers.push_back(std::make_unique<StandInWorkbookImporter>(workbook));
  const ImporterRegistry registry(std::move(importers));
  NodeMeasurer measurer;
  const auto read = readChosenFiles({{"book.xmind", "?"}}, registry, measurer);
  ASSERT_EQ(read.maps.size(), 3);
  QStringList titles;
  QSet<QString> mapIds;
  for (const ReadMap& map : read.maps) {
    titles.append(map.document.title);
    mapIds.insert(map.document.id);
    EXPECT_EQ(map.document.sheets.size(), 1);
    EXPECT_EQ(map.document.sheets[0].displayOrder, 0);
    // Each map gets both named styles, re-labelled with its own map id, whether or not its sheet
    // uses them.
    EXPECT_EQ(map.document.namedStyles.size(), 2);
    for (const MapNode& node : map.document.nodes) {
      EXPECT_EQ(node.mapId, map.document.id);
      EXPECT_EQ(node.sheetId, map.document.sheets[0].id);
    }
    for (const NamedStyle& style : map.document.namedStyles) EXPECT_EQ(style.mapId, map.document.id);
  }
  // The titles come from the text of the root nodes, not from the sheet titles such as "Second".
  EXPECT_EQ(titles, QStringList({"Second root", "Third root", "Plan again"}));
  // Three different ids, none of them the workbook's own "m1".
  EXPECT_EQ(mapIds.size(), 3);
  EXPECT_FALSE(mapIds.contains("m1"));
  const MapNode& flattened = read.maps[2].document.nodes[0];
  EXPECT_TRUE(flattened.style.bold);
  EXPECT_EQ(flattened.style.color, "#CC0000");
}

} // namespace
} // namespace corvane
