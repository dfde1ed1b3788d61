#include "analysis/runs/actions/lens_map_document.h"
#include "maps/map_store_fixture.h"
#include "model/reserved_attributes.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

const QDateTime kStart = QDateTime::fromString("2026-03-04T05:06:07.089Z", Qt::ISODateWithMs);

LensMapParts shopParts() {
  return LensMapParts{.lens = AnalysisLens::datamodel,
                      .mapId = "map-1",
                      .time = kStart,
                      .projectName = "shop",
                      .rootNodeId = "root-1",
                      .runId = "run-1",
                      .sheetId = "sheet-1"};
}

TEST(LensMapDocumentTest, ANewAnalysisMapHasOneLensSheetAndTheProjectsRoot) {
  const MapDocument document = buildLensMapDocument(shopParts());
  EXPECT_EQ(document.id, "map-1");
  EXPECT_EQ(document.title, "shop \u2014 Data model");
  EXPECT_EQ(document.sourceFormat, SourceFormat::native);
  EXPECT_EQ(document.createdAt, kStart);
  EXPECT_EQ(document.modifiedAt, kStart);
  EXPECT_EQ(document.displayOptions.edgeColorConfiguration,
            QStringList({"#D32F2F", "#1976D2", "#2E7D32", "#F57C00", "#7B1FA2", "#00838F", "#C2185B", "#5D4037", "#0288D1",
                         "#689F38", "#E64A19", "#512DA8"}));
  EXPECT_EQ(document.displayOptions.withEdgeColors({}), MapDisplayOptions());
  EXPECT_TRUE(document.relations.isEmpty());
  EXPECT_TRUE(document.boundaries.isEmpty());
  EXPECT_TRUE(document.namedStyles.isEmpty());
  ASSERT_EQ(document.sheets.size(), 1);
  EXPECT_EQ(document.sheets.first(), (MapSheet{"sheet-1", "map-1", "Data model", "root-1", 0}));

  ASSERT_EQ(document.nodes.size(), 1);
  const MapNode& root = document.nodes.first();
  MapNode expected;
  expected.id = "root-1";
  expected.mapId = "map-1";
  expected.sheetId = "sheet-1";
  expected.text = "shop";
  expected.createdAt = kStart;
  expected.modifiedAt = kStart;
  expected.attributes = {{"cvx.analysisKey", "root"}, {"cvx.analysisRunId", "run-1"}, {"cvx.analysisRunAt", "2026-03-04T05:06:07.089Z"}};
  EXPECT_EQ(root, expected);
}

TEST(LensMapDocumentTest, ARunCoversALensOnlyOnAPresentSheet) {
  AnalysisRun run;
  run.perspective = "datamodel";
  run.sheetId = "s1";
  EXPECT_TRUE(runCoversLens(run, AnalysisLens::datamodel, {"s0", "s1"}));
  EXPECT_FALSE(runCoversLens(run, AnalysisLens::datamodel, {"s0"}));
  EXPECT_FALSE(runCoversLens(run, AnalysisLens::features, {"s1"}));
  run.sheetId.reset();
  EXPECT_FALSE(runCoversLens(run, AnalysisLens::datamodel, {"s1"}));
  EXPECT_EQ(lensTakenNote(AnalysisLens::datamodel), "This map already has a sheet for Data model. Analyse that one again instead.");
}

class LensSheetTest : public MapStoreFixture {};

TEST_F(LensSheetTest, ALensSheetJoinsTheMapAsAStampedRow) {
  store.insertMapDocument(threeSheetDocument("m1"));
  const qint64 counter = counterOf("m1");
  createLensSheet(store, MapSheet{"new-sheet", "m1", "Tech stack", "new-root", 3});
  const QList<sql::SqlRow> sheet = rows("SELECT title, root_node_id, display_order, rev_counter, origin_id FROM sheets WHERE id = ?",
                                        {QStringLiteral("new-sheet")});
  ASSERT_EQ(sheet.size(), 1);
  EXPECT_EQ(sheet.first().value("title"), sql::SqlValue(QStringLiteral("Tech stack")));
  EXPECT_EQ(sheet.first().value("display_order"), sql::SqlValue(qint64(3)));
  EXPECT_EQ(sheet.first().value("rev_counter"), sql::SqlValue(counter));
  EXPECT_EQ(sheet.first().value("origin_id"), sql::SqlValue(QStringLiteral("new-sheet")));
  EXPECT_GT(counterOf("m1"), counter);
}

} // namespace
} // namespace corvane::test
