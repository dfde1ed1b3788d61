/*
 * Upgrades databases built at older schema versions and compares them with one created directly at
 * the current version. The fixture keeps both side by side: the test fills the old one, migrate()
 * brings it up to date, and shape, rows and version are then checked. Further tests cover the
 * back-fill of revision data, a failure half-way, the order of the statements issued, and
 * databases that are newer or already current.
 */
#include "schema_fixtures.h"
#include "storage/schema/schema_inspection.h"
#include "storage/schema/schema_upgrade.h"
#include "storage/store/boundary_writes.h"
#include "support/temp_database.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace corvane::schema {
namespace {

using test::allRows;
using test::buildSchemaAtVersion;
using test::schemaShape;

// The parameter is the starting version and exists only in TEST_P. The TEST_F cases share the
// fixture but must not call GetParam().
class UpgradeSchemaTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // This database goes through the migration at once and serves as the reference. The other one
    // is only opened, so that each test can choose its starting version.
    fresh = freshTemp.open();
    sql::migrate(*fresh, kSchemaVersion, appSchemaStrategy({}));
    db = temp.open();
  }
  void migrate() { sql::migrate(*db, kSchemaVersion, appSchemaStrategy(store::sweepBoundaryWrites(*db))); }
  // Uses only columns that exist at version 1, so the same rows fit every starting version. Keep
  // it that way when adding rows.
  void seedMapRows() {
    db->execute("INSERT INTO maps (id, title, source_format, created_at, modified_at) VALUES ('m1', 'Map', 'native', 1, 1)");
    db->execute("INSERT INTO sheets (id, map_id, title, root_node_id) VALUES ('s1', 'm1', 'Sheet', 'r1')");
    db->execute("INSERT INTO nodes (id, map_id, sheet_id, created_at, modified_at) VALUES ('r1', 'm1', 's1', 1, 1)");
    db->execute("INSERT INTO nodes (id, map_id, sheet_id, parent_id, created_at, modified_at) "
                "VALUES ('n1', 'm1', 's1', 'r1', 1, 1)");
    db->execute("INSERT INTO edges (id, map_id, sheet_id, source_id, target_id) VALUES ('e1', 'm1', 's1', 'r1', 'n1')");
    db->execute("INSERT INTO boundaries (id, map_id, sheet_id, node_ids_json) VALUES ('b1', 'm1', 's1', '[\"n1\"]')");
    // A sheet whose map is gone: the sweep's business when the database is older than 13.
    db->execute("INSERT INTO sheets (id, map_id, title, root_node_id) VALUES ('s-gone', 'gone', 'Lost', 'x')");
  }
  // Reads the first value of the first row, so the statement has to return one row with one
  // integer column.
  qint64 count(const char* sql) { return std::get<qint64>(db->selectRows(QString::fromLatin1(sql))[0].begin().value()); }

  // Members are destroyed in reverse order, so the connections close before their temporary
  // databases go. Keep them declared after these.
  test::TempDatabase freshTemp, temp;
  std::unique_ptr<sql::Connection> fresh, db;
};

TEST_P(UpgradeSchemaTest, AnOlderDatabaseReachesTheNewShapeWithItsRowsAndUpgradingAgainChangesNothing) {
  const int version = GetParam();
  buildSchemaAtVersion(*db, version);
  seedMapRows();
  migrate();
  EXPECT_EQ(db->userVersion(), 14);
  EXPECT_EQ(schemaShape(*db), schemaShape(*fresh));
  EXPECT_EQ(count("SELECT COUNT(*) FROM nodes"), 2);
  // The sweep belongs to the step to version 13: starting at 12 it removes the stray sheet,
  // starting at 13 it no longer runs and the sheet stays.
  EXPECT_EQ(count("SELECT COUNT(*) FROM sheets WHERE id = 's-gone'"), version < 13 ? 0 : 1);

  const QStringList before = allRows(*db);
  const test::SchemaShape shapeBefore = schemaShape(*db);
  // Calls the steps directly with the old version, because migrate() would do nothing on a
  // database that is already current. Each step thus meets its own result and has to leave it
  // unchanged.
  upgradeSchema(*db, version, kSchemaVersion, store::sweepBoundaryWrites(*db));
  EXPECT_EQ(allRows(*db), before);
  EXPECT_EQ(schemaShape(*db), shapeBefore);
}

INSTANTIATE_TEST_SUITE_P(Versions, UpgradeSchemaTest, ::testing::Values(1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13));

TEST_F(UpgradeSchemaTest, RowsFromBeforeTheRevisionStepAreTheirOwnOriginAtCounterOne) {
  buildSchemaAtVersion(*db, 1);
  seedMapRows();
  migrate();
  const auto map = db->selectRows("SELECT participant_id, rev_counter_next, origin_id, rev_author, rev_counter FROM maps")[0];
  const QString participant = std::get<QString>(map["participant_id"]);
  EXPECT_EQ(participant.size(), 36);
  // The rows already there all take counter 1, so the map hands out 2 next and its version vector
  // stands at 1.
  EXPECT_EQ(map["rev_counter_next"], sql::SqlValue(qint64(2)));
  EXPECT_EQ(map["origin_id"], sql::SqlValue(QStringLiteral("m1")));
  EXPECT_EQ(map["rev_author"], sql::SqlValue(participant));
  // The stray sheet would fail the author check, as it has no map to take a participant from. It
  // passes because the sweep has removed it by now.
  for (const char* table : {"sheets", "nodes", "edges", "boundaries"}) {
    const auto rows = db->selectRows(QStringLiteral("SELECT id, origin_id, rev_author, rev_counter FROM %1").arg(table));
    for (const auto& row : rows) {
      EXPECT_EQ(row["origin_id"], row["id"]) << table;
      EXPECT_EQ(row["rev_author"], sql::SqlValue(participant)) << table;
      EXPECT_EQ(row["rev_counter"], sql::SqlValue(qint64(1))) << table;
    }
  }
  const auto vectors = db->selectRows("SELECT map_id, participant_id, max_counter FROM map_version_vectors");
  ASSERT_EQ(vectors.size(), 1);
  EXPECT_EQ(vectors[0]["max_counter"], sql::SqlValue(qint64(1)));
}

TEST_F(UpgradeSchemaTest, ARowWithoutItsMapGetsAnOriginButNoAuthor) {
  // Version 9 is the last one without the revision columns.
  buildSchemaAtVersion(*db, 9);
  db->execute("INSERT INTO sheets (id, map_id, title, root_node_id) VALUES ('s1', 'gone', 'Lost', 'x')");
  // Runs this step alone; a full migration would sweep the row away before it could be checked.
  addRevisionColumns(*db);
  const auto row = db->selectRows("SELECT origin_id, rev_author, rev_counter FROM sheets")[0];
  EXPECT_EQ(row["origin_id"], sql::SqlValue(QStringLiteral("s1")));
  EXPECT_TRUE(sql::isNull(row["rev_author"]));
  EXPECT_TRUE(sql::isNull(row["rev_counter"]));
}

TEST_F(UpgradeSchemaTest, AColumnAddedByAnUpgradeStandsAtTheEnd) {
  // Version 11 lacks position_manual, which a new database has in the middle of the table. SQLite
  // appends added columns, so here it comes last.
  buildSchemaAtVersion(*db, 11);
  migrate();
  QStringList columns;
  db->forEachRow("PRAGMA table_info(nodes)", {}, [&](const sql::Statement& c) { columns << c.text(1); });
  EXPECT_EQ(columns.last(), QStringLiteral("position_manual"));
}

TEST_F(UpgradeSchemaTest, AnUpgradeThatFailedPartWayCompletesAtTheNextOpen) {
  buildSchemaAtVersion(*db, 4);
  seedMapRows();
  // A trigger that refuses updates of maps makes the revision back-fill fail half-way.
  db->execute("CREATE TRIGGER refuse BEFORE UPDATE ON maps BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_ANY_THROW(migrate());
  // The version is still the old one, so the next open starts the upgrade from 4 again.
  EXPECT_EQ(db->userVersion(), 4);
  db->execute("DROP TRIGGER refuse");
  migrate();
  EXPECT_EQ(schemaShape(*db), schemaShape(*fresh));
  // Exactly one entry for the single map: the second attempt leaves no duplicate.
  EXPECT_EQ(count("SELECT COUNT(*) FROM map_version_vectors"), 1);
}

// Names spliced into statements come from the schema's own lists and are quoted identifiers; from
// version 12 the analysis tables and the indexes come before the sweep.
TEST_F(UpgradeSchemaTest, StepsQuoteTheirTableNamesAndSweepLast) {
  buildSchemaAtVersion(*db, 1);
  seedMapRows();
  QStringList issued;
  // Set after the fixture rows are written, so that only statements of the upgrade are collected.
  db->setStatementObserver([&](const QString& sql) { issued << sql; });
  migrate();
  // The observer holds a reference to the local list, while the connection outlives this function;
  // it has to be removed before the list goes.
  db->setStatementObserver(nullptr);
  // The quotation mark must follow at once: ALTER TABLE "maps" matches, ALTER TABLE maps does not.
  const QRegularExpression quoted(R"re(^(ALTER TABLE |DELETE FROM |PRAGMA table_info\()")re");
  int spliced = 0;
  for (const auto& sql : issued) {
    if (sql.startsWith("ALTER TABLE") || sql.startsWith("DELETE FROM") || sql.startsWith("PRAGMA table_info")) {
      EXPECT_TRUE(sql.contains(quoted)) << sql.toStdString();
      ++spliced;
    }
  }
  // Without a lower limit the loop would also pass if no such statement had been issued.
  EXPECT_GT(spliced, 20);
  auto firstIndex = [&](const QString& prefix) {
    // The list search needs the pattern to match a whole entry, hence the trailing wildcard. The
    // prefix is escaped because it may hold characters such as the question mark.
    return issued.indexOf(QRegularExpression(QRegularExpression::escape(prefix) + ".*"));
  };
  const auto analysis = firstIndex("CREATE TABLE IF NOT EXISTS \"analysis_run_events\"");
  const auto indexes = firstIndex("CREATE UNIQUE INDEX IF NOT EXISTS idx_maps_origin");
  // This statement is issued only because the fixture rows include a sheet without a map.
  const auto sweepDelete = firstIndex("DELETE FROM \"sheets\" WHERE rowid = ?");
  // A search without a result gives -1. As the first index is at least 0 and each later one must
  // be greater, the chain also proves that all three statements were found.
  ASSERT_GE(analysis, 0);
  EXPECT_LT(analysis, indexes);
  EXPECT_LT(indexes, sweepDelete);
}

TEST_F(UpgradeSchemaTest, ANewerDatabaseIsRefusedWithItsVersionKept) {
  buildSchemaAtVersion(*db, 13);
  // One above the current version 14. The refusal must not lower the number, or the next open
  // would take the database for an older one.
  db->setUserVersion(15);
  EXPECT_THROW(migrate(), sql::NewerDatabaseError);
  EXPECT_EQ(db->userVersion(), 15);
}

TEST_F(UpgradeSchemaTest, ADatabaseAtTheCurrentVersionIsLeftAlone) {
  // The dropped index acts as a probe: had the upgrade steps run again, they would have created it
  // anew.
  fresh->execute("DROP INDEX idx_maps_origin");
  sql::migrate(*fresh, kSchemaVersion, appSchemaStrategy({}));
  EXPECT_TRUE(fresh->selectRows("SELECT 1 FROM sqlite_master WHERE name = 'idx_maps_origin'").isEmpty());
}

} // namespace
} // namespace corvane::schema
