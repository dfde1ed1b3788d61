/*
 * Tests the sweep that removes rows whose map, sheet, node or run no longer exists. Each test
 * starts with one healthy map, adds broken rows by raw SQL, runs the sweep once, and checks the
 * counts it returns, the rows left and often the log lines. The log is shared by the whole
 * process, so the fixture notes its length at the start and newLog gives only what came after. The
 * last two tests use triggers to make the sweep fail and check that it leaves the rows as they
 * were.
 */
#include "app/log/log.h"
#include "storage/schema/dangling_sweep.h"
#include "storage/schema/schema_upgrade.h"
#include "storage/store/boundary_writes.h"
#include "support/temp_database.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane::schema {
namespace {

using Counts = QList<QPair<QString, qint64>>;

// The log of this test process, to see what the sweep reported.
QString logPath() {
  // Both statics are set up on the first call only, the folder before the log inside it. Later
  // tests go on writing to the same file.
  static QTemporaryDir dir;
  static const bool opened = Log::openSink(dir.filePath("test.log"));
  EXPECT_TRUE(opened);
  return dir.filePath("test.log");
}

// Rethrowing is the way to reach the error held in an exception_ptr. The result is empty when the
// sweep succeeded, and an error of another type passes through and fails the test.
QString failureText(const SweepOutcome& outcome) {
  try {
    if (outcome.failure) std::rethrow_exception(outcome.failure);
  } catch (const AppError& error) {
    return error.text();
  }
  return {};
}

// Flushing first brings buffered lines into the file. Empty parts are dropped so that the final
// line break does not count as a line, which the tests rely on when they compare sizes.
QStringList logLines() {
  Log::flush();
  QFile file(logPath());
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

class SweepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Called for its side effect of opening the log before anything worth checking is written.
    logPath();
    db = temp.open();
    createSchema(*db);
    // Taken after the schema is created, so lines from that step do not count as the sweep's.
    logStart = logLines().size();
    // One healthy map: sheet s1 with root r1 and child n1.
    exec("INSERT INTO maps (id, title, source_format, created_at, modified_at) VALUES ('m1', 'Map', 'native', 1, 1)");
    exec("INSERT INTO sheets (id, map_id, title, root_node_id) VALUES ('s1', 'm1', 'S', 'r1')");
    node("r1", "m1", "s1", nullptr);
    node("n1", "m1", "s1", "r1");
  }
  void exec(const QString& sql) { db->execute(sql); }
  // A null parent is stored as SQL NULL, which marks a node without a parent, and not as an empty
  // string that would name a missing one.
  void node(const char* id, const char* map, const char* sheet, const char* parent, const char* type = "normal") {
    db->execute("INSERT INTO nodes (id, map_id, sheet_id, parent_id, node_type, created_at, modified_at) "
                "VALUES (?, ?, ?, ?, ?, 1, 1)",
                {QString::fromLatin1(id), QString::fromLatin1(map), QString::fromLatin1(sheet),
                 parent ? sql::SqlValue(QString::fromLatin1(parent)) : sql::SqlValue(), QString::fromLatin1(type)});
  }
  // The sweep is handed the store's own boundary writes, so a changed boundary gets the revision
  // stamp and deletion record that a plain SQL statement would leave out.
  SweepOutcome sweep() { return sweepDanglingRows(*db, store::sweepBoundaryWrites(*db)); }
  // Sorting by id lets the tests compare with fixed lists whatever order the rows were stored in.
  // The table name goes straight into the SQL, so it has to be a literal.
  QStringList ids(const char* table) {
    QStringList result;
    for (const auto& row : db->selectRows(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(table)))
      result << std::get<QString>(row["id"]);
    return result;
  }
  QStringList newLog() { return logLines().mid(logStart); }

  test::TempDatabase temp;
  std::unique_ptr<sql::Connection> db;
  qsizetype logStart = 0;
};

TEST_F(SweepTest, ACleanDatabaseIsLeftAloneAndNothingIsLogged) {
  // The run names no sheet, and a missing reference of that kind must not count as dangling.
  exec("INSERT INTO analysis_runs (id, map_id, root_path, perspective, model_id, max_level, state, started_at_ms, "
       "updated_at_ms) VALUES ('run', 'm1', '/p', 'features', 'model', 2, 'running', 0, 0)");
  const auto outcome = sweep();
  EXPECT_TRUE(outcome.removedCounts.isEmpty());
  EXPECT_FALSE(outcome.failure);
  EXPECT_TRUE(newLog().isEmpty());
  EXPECT_EQ(ids("nodes"), (QStringList{"n1", "r1"}));
}

TEST_F(SweepTest, EverythingOfAMissingMapGoesInTheFirstPass) {
  exec("INSERT INTO sheets (id, map_id, title, root_node_id) VALUES ('s2', 'gone', 'S', 'r2')");
  node("r2", "gone", "s2", nullptr);
  exec("INSERT INTO edges (id, map_id, sheet_id, source_id, target_id) VALUES ('e2', 'gone', 's2', 'r2', 'r2')");
  exec("INSERT INTO named_styles (id, map_id, name, style_json) VALUES ('st', 'gone', 'n', '{}')");
  exec("INSERT INTO boundaries (id, map_id, sheet_id, node_ids_json) VALUES ('b2', 'gone', 's2', '[\"r2\"]')");
  exec("INSERT INTO map_view_states VALUES ('gone', 's2', 1.0, 0.0, 0.0, 1)");
  exec("INSERT INTO map_version_vectors VALUES ('gone', 'p', 3)");
  exec("INSERT INTO sync_peers VALUES ('sp', 'gone', 'p', 1, '{}')");
  const auto outcome = sweep();
  // Each of these rows names the missing map itself, so none has to wait for another to go first.
  // The counts are compared in order as well as in value, and their sum and number give rows=8
  // tables=8 in the log.
  EXPECT_EQ(outcome.removedCounts, (Counts{{"sheets", 1}, {"nodes", 1}, {"edges", 1}, {"named_styles", 1},
                                          {"boundaries", 1}, {"sync_peers", 1}, {"map_version_vectors", 1},
                                          {"map_view_states", 1}}));
  EXPECT_EQ(ids("nodes"), (QStringList{"n1", "r1"}));
  const QStringList log = newLog();
  ASSERT_EQ(log.size(), 1);
  EXPECT_TRUE(log[0].contains("W [db] removed dangling rows rows=8 tables=8 boundaryMembers=0")) << log[0].toStdString();
}

TEST_F(SweepTest, RowsBelowARemovedRowGoInTheNextPass) {
  // Only this node is broken at first, through its missing sheet. The message and contribution
  // below it name a map that exists, so they become dangling only once the node is gone.
  node("lost", "m1", "no-sheet", nullptr);
  exec("INSERT INTO node_chat_messages (id, map_id, node_id, role, content, created_at) VALUES ('c', 'm1', 'lost', "
       "'user', 'hi', 1)");
  exec("INSERT INTO ai_contributions (id, node_id, map_id, contribution_type, model_name, added_at) VALUES ('a', "
       "'lost', 'm1', 'note', 'm', 1)");
  exec("INSERT INTO analysis_runs (id, map_id, sheet_id, root_path, perspective, model_id, max_level, state, "
       "started_at_ms, updated_at_ms) VALUES ('run', 'gone', NULL, '/p', 'features', 'model', 2, 'running', 0, 0)");
  exec("INSERT INTO analysis_runs (id, map_id, sheet_id, root_path, perspective, model_id, max_level, state, "
       "started_at_ms, updated_at_ms) VALUES ('kept', 'm1', NULL, '/p', 'features', 'model', 2, 'running', 0, 0)");
  exec("INSERT INTO analysis_run_nodes (run_id, node_key, position, kind, title, level, status) VALUES ('run', 'k', "
       "0, 'unit', 't', 0, 'leaf')");
  exec("INSERT INTO analysis_run_events (run_id, kind, payload_json, at_ms) VALUES ('run', 'marked', '{}', 0)");
  const auto outcome = sweep();
  // The order shows the passes: the node and the run are removed first, then the rows that hung
  // from them. The run called kept stays because its map exists and its sheet is null.
  EXPECT_EQ(outcome.removedCounts, (Counts{{"nodes", 1}, {"analysis_runs", 1}, {"node_chat_messages", 1},
                                          {"ai_contributions", 1}, {"analysis_run_nodes", 1},
                                          {"analysis_run_events", 1}}));
  EXPECT_EQ(ids("analysis_runs"), QStringList{"kept"});
}

TEST_F(SweepTest, ABranchWithoutItsParentGoesWholeButFloatingNodesStay) {
  // Being below a removed node is enough to be taken along, but a floating node ends the branch.
  // So b and b1 go, which makes the count of 2, while f and everything under it stay.
  node("b", "m1", "s1", "missing");        // broken branch start
  node("b1", "m1", "s1", "b");             // taken in
  node("f", "m1", "s1", "b", "floating");  // floating child: stays
  node("f1", "m1", "s1", "f");             // below the floating node: stays
  node("lone", "m1", "s1", "missing", "floating");
  exec("INSERT INTO sheets (id, map_id, title, root_node_id) VALUES ('s3', 'm1', 'No root', 'absent')");
  node("x", "m1", "s3", "missing");  // its sheet has no root: stays
  const auto outcome = sweep();
  EXPECT_EQ(outcome.removedCounts, (Counts{{"nodes", 2}}));
  EXPECT_EQ(ids("nodes"), (QStringList{"f", "f1", "lone", "n1", "r1", "x"}));
}

TEST_F(SweepTest, BoundariesLosingMembersShrinkOrGo) {
  // This map has a share time and a participant, unlike m1. The boundary removed from it is
  // expected to leave a row in deletions, which the test looks for near its end.
  exec("INSERT INTO maps (id, title, source_format, created_at, modified_at, shared_at, participant_id) VALUES "
       "('m2', 'Other', 'native', 1, 1, 5, 'p2')");
  exec("INSERT INTO sheets (id, map_id, title, root_node_id) VALUES ('s2', 'm2', 'S', 'o1')");
  // The node belongs to the other map, yet the boundary in m1 that lists it keeps it: a member
  // counts as present if its node exists in any map.
  node("o1", "m2", "s2", nullptr);
  exec("INSERT INTO boundaries (id, map_id, sheet_id, node_ids_json, title) VALUES "
       "('shrinks', 'm1', 's1', '[\"n1\",\"ghost\",\"o1\",\"ghost\"]', 'kept title'), "
       "('goes', 'm2', 's2', '[\"ghost\"]', NULL), "
       "('unreadable', 'm1', 's1', 'not json', NULL)");
  // Members nested 100,000 deep are as unreadable: a member is written back with dump.
  db->execute("INSERT INTO boundaries (id, map_id, sheet_id, node_ids_json) VALUES ('deep', 'm1', 's1', ?)",
              {QString(100000, '[') + QString(100000, ']')});
  const auto outcome = sweep();
  // Repeated members are counted each time: two ghosts in the first boundary and one in the second
  // make 3. The first only shrinks, so the removed rows number 1.
  EXPECT_EQ(outcome.boundaryMembers, 3);
  EXPECT_EQ(outcome.removedCounts, (Counts{{"boundaries", 1}}));
  const auto shrunk = db->selectRows("SELECT * FROM boundaries WHERE id = 'shrinks'")[0];
  EXPECT_EQ(shrunk["node_ids_json"], sql::SqlValue(QStringLiteral("[\"n1\",\"o1\"]")));
  EXPECT_EQ(shrunk["title"], sql::SqlValue(QStringLiteral("kept title")));
  EXPECT_EQ(shrunk["rev_counter"], sql::SqlValue(qint64(1))) << "rewritten through the stamped store write";
  // The two boundaries whose members cannot be read stay in place, since nothing can be said about
  // which members are missing.
  EXPECT_EQ(ids("boundaries"), (QStringList{"deep", "shrinks", "unreadable"}));
  EXPECT_EQ(db->selectRows("SELECT * FROM deletions WHERE table_name = 'boundaries' AND origin_id = 'goes'").size(), 1);
  EXPECT_TRUE(newLog().last().contains("rows=1 tables=1 boundaryMembers=3"));
}

TEST_F(SweepTest, AFailedCountProofUndoesTheWholeSweep) {
  // The only dangling row. Removing it fires the trigger below, which adds a valid named_styles
  // row, so that table holds 1 row where the sweep expects 0.
  exec("INSERT INTO sheets (id, map_id, title, root_node_id) VALUES ('s2', 'gone', 'S', 'r2')");
  // Something beside the sweep writes while it deletes: the counts no longer add up.
  exec("CREATE TRIGGER meddle AFTER DELETE ON sheets BEGIN INSERT INTO named_styles (id, map_id, name, style_json) "
       "VALUES ('x', 'm1', 'n', '{}'); END");
  const auto outcome = sweep();
  EXPECT_EQ(failureText(outcome),
            "SweepInvariantViolation: named_styles has 1 rows after round 0, expected 0");
  // Both the sheet's removal and the row the trigger added are undone, which shows that they share
  // one transaction with the check.
  EXPECT_EQ(ids("sheets"), (QStringList{"s1", "s2"}));
  EXPECT_TRUE(ids("named_styles").isEmpty());
  EXPECT_TRUE(newLog().join('\n').contains("E [db] the v13 dangling-data sweep was skipped"));
}

TEST_F(SweepTest, AChainDeeperThanEightPassesIsGivenUp) {
  // Only c0 starts out broken, so each pass finds a single node to remove. The pointer from
  // qPrintable lasts until the end of the call, which is enough because node copies the text.
  for (int i = 0; i < 10; ++i) node(qPrintable(QStringLiteral("c%1").arg(i)), "m1", i == 0 ? "no-sheet" : "s1", nullptr);
  // Each removal strands the next node: a chain that needs ten passes.
  exec("CREATE TRIGGER strand AFTER DELETE ON nodes BEGIN UPDATE nodes SET sheet_id = 'no-sheet' WHERE id = 'c' || "
       "(CAST(substr(OLD.id, 2) AS INTEGER) + 1); END");
  const auto outcome = sweep();
  // Eight passes remove c0 to c7 and leave c8 dangling, so the sweep gives up. All ten nodes come
  // back, and with r1 and n1 that makes 12.
  EXPECT_EQ(failureText(outcome), "SweepInvariantViolation: rows were still dangling after 8 rounds");
  EXPECT_EQ(ids("nodes").size(), 12);
}

} // namespace
} // namespace corvane::schema
