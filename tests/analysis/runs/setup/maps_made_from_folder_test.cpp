/*
 * Tests which earlier maps are found for a chosen project folder, and the texts that describe
 * them. Runs are written to the journal with a root path and start time, mapsMadeFromFolder turns
 * them into entries sorted by newest run, and each entry's overview then feeds lensesWithoutSheet
 * and existingMapDetail. Reverting is done by changing the run's state directly in the database,
 * so a new lookup is needed to see its effect.
 */
#include "analysis/runs/setup/existing_analysis_texts.h"
#include "analysis/runs/setup/maps_made_from_folder.h"
#include "journal_fixture.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// Adds three more map documents for the tests to hang runs on. The tests also use "m1", which is
// not inserted by this constructor.
class MapsMadeFromFolderTest : public JournalFixture {
 protected:
  MapsMadeFromFolderTest() {
    for (const char* id : {"m2", "m3", "m4"}) store.insertMapDocument(threeSheetDocument(id));
  }

  // Writes one run for a sheet of a map. The sheet id is built from the map id, so map "m1" with
  // sheet 1 gives "m1-s1"; runs of one map need different sheet numbers to count as different
  // sheets.
  void addRun(const QString& id, const QString& mapId, const QString& root, qint64 startedMs, int sheet = 0,
              const QString& lens = QStringLiteral("architecture")) {
    AnalysisRun run = runOf(id, startedMs, mapId + QStringLiteral("-s%1").arg(sheet));
    run.mapId = mapId;
    run.rootPath = root;
    run.perspective = lens;
    journal.createRun(run, rootNode());
  }

  // Changes the map row itself, not a run, which lets a test tell the two apart as the source of
  // an entry's title.
  void setTitle(const QString& mapId, const QString& title) {
    db().execute(QStringLiteral("UPDATE maps SET title = ? WHERE id = ?"), {title, mapId});
  }

  static QStringList idsOf(const QList<FolderMapEntry>& entries) {
    QStringList ids;
    for (const FolderMapEntry& entry : entries) ids << entry.overview.mapId;
    return ids;
  }
};

// Paths are compared after cleaning, so a trailing slash and "/work/./lib/../project" all mean
// /work/project. The newest matching runs are m4 at 7000, m1 at 5000 and m2 at 3000, which gives
// the order; m3 is the newest of all at 9000 but belongs to another folder.
TEST_F(MapsMadeFromFolderTest, EachMapOnceInTheOrderOfItsNewestRunOfTheFolder) {
  addRun("a1", "m1", "/work/project", 1'000);
  addRun("a2", "m1", "/work/project", 5'000, 1, "features");
  addRun("b1", "m2", "/work/project/", 3'000);
  addRun("c1", "m3", "/work/other", 9'000);
  addRun("d1", "m4", "/work/./lib/../project", 7'000);
  setTitle("m1", "Shop");

  const QList<FolderMapEntry> maps = mapsMadeFromFolder(store, QStringLiteral("/work/project"), std::nullopt);
  EXPECT_EQ(idsOf(maps), QStringList({"m4", "m1", "m2"}));
  ASSERT_EQ(maps.size(), 3);
  EXPECT_EQ(maps[1].title, "Shop") << "the title is the map row's";
  EXPECT_EQ(maps[1].overview.latestRun.id, "a2");
  // Both runs of m1 collapse into one entry, yet each sheet keeps its lens: architecture on sheet
  // 0 and features on sheet 1.
  EXPECT_EQ(maps[1].overview.lensBySheet.size(), 2);
  EXPECT_EQ(idsOf(mapsMadeFromFolder(store, QStringLiteral("/work/project//"), std::nullopt)), QStringList({"m4", "m1", "m2"}));
  EXPECT_EQ(idsOf(mapsMadeFromFolder(store, QStringLiteral("/work"), std::nullopt)), QStringList()) << "a parent is another folder";
}

// The third argument is a second path to match besides the chosen one. The lookup does not follow
// links by itself: without that path the map made under /work/project is not found, and with it
// both maps come back, still newest first.
TEST_F(MapsMadeFromFolderTest, TheRealPathOfALinkFindsTheMapsOfTheFolderItLeadsTo) {
  addRun("a1", "m1", "/work/project", 1'000);
  addRun("b1", "m2", "/links/project", 2'000);
  EXPECT_EQ(idsOf(mapsMadeFromFolder(store, QStringLiteral("/links/project"), std::nullopt)), QStringList({"m2"}));
  EXPECT_EQ(idsOf(mapsMadeFromFolder(store, QStringLiteral("/links/project"), QStringLiteral("/work/project"))),
            QStringList({"m2", "m1"}));
}

TEST_F(MapsMadeFromFolderTest, AMapWithoutRunsOrWithoutAMatchingRunIsLeftOut) {
  EXPECT_TRUE(mapsMadeFromFolder(store, QStringLiteral("/work/project"), std::nullopt).isEmpty());
  // The name merely begins with the wanted path, so a plain prefix comparison would wrongly take
  // it for the same folder.
  addRun("c1", "m3", "/work/project-old", 1'000);
  EXPECT_TRUE(mapsMadeFromFolder(store, QStringLiteral("/work/project"), std::nullopt).isEmpty());
}

// Two views of the same runs are told apart: lensBySheet holds live sheets, while
// lensesWithoutSheet also counts lenses whose sheet was reverted. Architecture is therefore not
// offered again after a1 is reverted, and the result stays datamodel and techstack even when both
// runs are.
TEST_F(MapsMadeFromFolderTest, LensesOfLiveAndOfOnlyRevertedSheetsAreTaken) {
  addRun("a1", "m1", "/work/project", 1'000, 0, "architecture");
  addRun("a2", "m1", "/work/project", 2'000, 1, "features");
  db().execute(QStringLiteral("UPDATE analysis_runs SET state = 'reverted' WHERE id = 'a1'"));
  const QList<FolderMapEntry> maps = mapsMadeFromFolder(store, QStringLiteral("/work/project"), std::nullopt);
  ASSERT_EQ(maps.size(), 1);
  EXPECT_EQ(lensesWithoutSheet(maps[0].overview), QList<AnalysisLens>({AnalysisLens::datamodel, AnalysisLens::techstack}));

  db().execute(QStringLiteral("UPDATE analysis_runs SET state = 'reverted'"));
  const MapAnalysisOverview allReverted = mapsMadeFromFolder(store, QStringLiteral("/work/project"), std::nullopt)[0].overview;
  EXPECT_TRUE(allReverted.lensBySheet.isEmpty());
  EXPECT_EQ(lensesWithoutSheet(allReverted), QList<AnalysisLens>({AnalysisLens::datamodel, AnalysisLens::techstack}))
      << "a lens whose sheet was reverted still has its sheet";

  // An overview with no runs at all lacks every lens, which also fixes the order in which they are
  // listed.
  EXPECT_EQ(lensesWithoutSheet(MapAnalysisOverview{}),
            QList<AnalysisLens>({AnalysisLens::architecture, AnalysisLens::features, AnalysisLens::datamodel, AnalysisLens::techstack}));
}

TEST_F(MapsMadeFromFolderTest, TheDetailLineNamesTheLiveLensesInSheetOrderAndTheNewestRunsDate) {
  // Noon UTC is still March 5 in any zone from UTC-12 up to just under UTC+12, so the expected
  // date holds there even if it is worked out in local time.
  const qint64 march5Noon = 1'741'176'000'000;  // 2025-03-05 12:00 UTC
  // Features sits on sheet 0 although architecture comes first in the usual lens order, so the
  // expected text shows that sheet order decides.
  addRun("a1", "m1", "/work/project", march5Noon - 2'000, 0, "features");
  addRun("a2", "m1", "/work/project", march5Noon - 1'000, 1, "architecture");
  addRun("a3", "m1", "/work/project", march5Noon, 2, "datamodel");
  db().execute(QStringLiteral("UPDATE analysis_runs SET state = 'reverted' WHERE id = 'a3'"));
  setTitle("m1", "Shop");
  // A fixed locale keeps the date format independent of the machine's own settings.
  const QLocale us(QLocale::English, QLocale::UnitedStates);
  const FolderMapEntry map = mapsMadeFromFolder(store, QStringLiteral("/work/project"), std::nullopt)[0];
  const struct {
    int further;
    const char* detail;
  } cases[] = {
      {0, "\u201CShop\u201D \u00B7 Features, Architecture \u00B7 Mar 5, 2025"},
      {1, "\u201CShop\u201D \u00B7 Features, Architecture \u00B7 Mar 5, 2025 \u00B7 1 more map of it"},
      {2, "\u201CShop\u201D \u00B7 Features, Architecture \u00B7 Mar 5, 2025 \u00B7 2 more maps of it"},
  };
  // The count is passed in by the caller and not taken from the entry: 0 leaves the last part out,
  // 1 uses the singular and 2 the plural.
  for (const auto& c : cases) EXPECT_EQ(existingMapDetail(map, c.further, us), QString::fromUtf8(c.detail));

  db().execute(QStringLiteral("UPDATE analysis_runs SET state = 'reverted'"));
  const FolderMapEntry reverted = mapsMadeFromFolder(store, QStringLiteral("/work/project"), std::nullopt)[0];
  // With no live lens left, the word "reverted" takes the place of the lens names; title and date
  // stay.
  EXPECT_EQ(existingMapDetail(reverted, 0, us), QString::fromUtf8("\u201CShop\u201D \u00B7 reverted \u00B7 Mar 5, 2025"));
}

TEST(ExistingAnalysisTextsTest, AddLensLabelsAndTheNoteOnSmallerProjects) {
  EXPECT_EQ(addLensLabel(AnalysisLens::features), "Analyse the Features lens");
  EXPECT_EQ(smallerProjectsNote(5), "And 5 smaller projects, not listed: choose the folder of one to analyse it on its own.");
  EXPECT_EQ(smallerProjectsNote(1), "And 1 smaller project, not listed: choose the folder of one to analyse it on its own.");
  // Numbers are grouped by thousands, so 1200 appears as "1,200".
  EXPECT_EQ(smallerProjectsNote(1'200), "And 1,200 smaller projects, not listed: choose the folder of one to analyse it on its own.");
}

} // namespace
} // namespace corvane::test
