/*
 * Pins down the schema that a migration of an empty database creates, both as the statements
 * issued and as the file behaves. The fixture migrates a new temporary database for each test and
 * records the CREATE statements on the way. The tests then compare that record with fixed texts,
 * with what the sqlcipher tool reads from the file, and with how inserts, constraints and deletes
 * act. A change to the schema therefore has to be matched in the lists and literals here.
 */
#include "storage/schema/schema_inspection.h"
#include "storage/schema/schema_upgrade.h"
#include "storage/sql/database_error.h"
#include "support/temp_database.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace corvane::schema {
namespace {

// Positions matter: each name is compared with the statement issued at the same index, and the
// tests pick out nodes as 2, provider_credentials as 9 and analysis_run_events as 16.
const QStringList kTableOrder = {"maps", "sheets", "nodes", "edges", "named_styles", "boundaries",
                                 "ai_contributions", "node_chat_messages", "map_chat_messages",
                                 "provider_credentials", "deletions", "sync_peers", "map_version_vectors",
                                 "map_view_states", "analysis_runs", "analysis_run_nodes", "analysis_run_events"};

// Holds 18 statements, 12 of them unique indexes. Neighbouring literals without a comma between
// them join into one statement, so a stray comma would change the count.
const QStringList kIndexStatements = {
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_maps_origin ON maps (origin_id)",
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_sheets_map_origin ON sheets (map_id, origin_id)",
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_nodes_map_origin ON nodes (map_id, origin_id)",
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_edges_map_origin ON edges (map_id, origin_id)",
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_named_styles_map_origin ON named_styles (map_id, origin_id)",
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_boundaries_map_origin ON boundaries (map_id, origin_id)",
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_ai_contributions_map_origin ON ai_contributions (map_id, origin_id)",
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_node_chat_messages_map_origin ON node_chat_messages (map_id, origin_id)",
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_map_chat_messages_map_origin ON map_chat_messages (map_id, origin_id)",
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_deletions_map_table_origin ON deletions (map_id, table_name, origin_id)",
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_sync_peers_map_peer ON sync_peers (map_id, peer_participant_id)",
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_map_version_vectors_map_participant ON map_version_vectors (map_id, "
    "participant_id)",
    "CREATE INDEX IF NOT EXISTS idx_nodes_parent ON nodes (parent_id)",
    "CREATE INDEX IF NOT EXISTS idx_node_chat_messages_map_node_created_at ON node_chat_messages (map_id, node_id, "
    "created_at)",
    "CREATE INDEX IF NOT EXISTS idx_map_chat_messages_map_created_at ON map_chat_messages (map_id, created_at)",
    "CREATE INDEX IF NOT EXISTS idx_analysis_runs_map_started ON analysis_runs (map_id, started_at_ms)",
    "CREATE INDEX IF NOT EXISTS idx_analysis_run_nodes_run_position ON analysis_run_nodes (run_id, position)",
    "CREATE INDEX IF NOT EXISTS idx_analysis_run_events_run_seq ON analysis_run_events (run_id, seq)",
};

class CreateSchemaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = temp.open();
    // The observer is in place only while the migration runs, so statements a test issues later do
    // not end up in the record.
    db->setStatementObserver([this](const QString& sql) {
      if (sql.startsWith(QStringLiteral("CREATE"))) created << sql;
    });
    sql::migrate(*db, kSchemaVersion, appSchemaStrategy({}));
    db->setStatementObserver(nullptr);
  }
  // Meant for a query that gives one row with one integer column: it takes the first entry of the
  // first row. A value of another type makes std::get throw.
  qint64 scalar(const QString& sql) {
    return std::get<qint64>(db->selectRows(sql).first().begin().value());
  }

  test::TempDatabase temp;
  std::unique_ptr<sql::Connection> db;
  QStringList created;
};

TEST_F(CreateSchemaTest, IssuesTheTableStatementsInListOrderThenTheIndexes) {
  // 17 tables and 18 indexes make 35. The assertion stops the test on a mismatch, because the
  // lines below index into the list.
  ASSERT_EQ(created.size(), 35);
  for (int i = 0; i < kTableOrder.size(); ++i)
    EXPECT_TRUE(created[i].startsWith(QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (").arg(kTableOrder[i])))
        << created[i].toStdString();
  // Everything after the 17 tables has to equal the index list, order included.
  EXPECT_EQ(created.mid(17), kIndexStatements);

  // Three tables are compared in full, between them covering a single text key, a key over two
  // columns and an autoincrement key. The nodes table is checked further down only for its
  // defaults, a check constraint and a cascading reference.
  EXPECT_EQ(created[0],
            "CREATE TABLE IF NOT EXISTS \"maps\" (\"id\" TEXT NOT NULL, \"title\" TEXT NOT NULL, \"source_format\" TEXT "
            "NOT NULL, \"created_at\" INTEGER NOT NULL, \"modified_at\" INTEGER NOT NULL, \"last_opened\" INTEGER NULL, "
            "\"properties_json\" TEXT NULL, \"origin_id\" TEXT NULL, \"rev_author\" TEXT NULL, \"rev_counter\" INTEGER "
            "NULL, \"ext_json\" TEXT NULL, \"participant_id\" TEXT NULL, \"rev_counter_next\" INTEGER NULL, "
            "\"shared_at\" INTEGER NULL, \"tombstone_horizon\" INTEGER NULL, PRIMARY KEY (\"id\"));");
  EXPECT_EQ(created[9],
            "CREATE TABLE IF NOT EXISTS \"provider_credentials\" (\"provider_id\" TEXT NOT NULL, \"credential_key\" "
            "TEXT NOT NULL, \"value\" TEXT NOT NULL, \"updated_at\" INTEGER NOT NULL, PRIMARY KEY (\"provider_id\", "
            "\"credential_key\"));");
  EXPECT_EQ(created[16],
            "CREATE TABLE IF NOT EXISTS \"analysis_run_events\" (\"seq\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
            "\"run_id\" TEXT NOT NULL, \"kind\" TEXT NOT NULL, \"payload_json\" TEXT NOT NULL, \"at_ms\" INTEGER NOT "
            "NULL);");
  EXPECT_TRUE(created[2].contains(
      "\"collapsed\" INTEGER NOT NULL DEFAULT 0 CHECK (\"collapsed\" IN (0, 1)), \"position_side\" TEXT NOT NULL "
      "DEFAULT 'bottomOrRight', "));
  EXPECT_TRUE(created[2].contains("\"sheet_id\" TEXT NOT NULL REFERENCES sheets (id) ON DELETE CASCADE, "));
  EXPECT_EQ(db->userVersion(), 14);
  // SQLite names the indexes it makes for primary keys sqlite_autoindex_ and so on, so they fall
  // outside this pattern and the count covers the declared ones.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%'"), 18);
}

// The file holds what was issued, as the command-line tool reads it back: the engine keeps each
// statement without "IF NOT EXISTS" and without the closing ";".
TEST_F(CreateSchemaTest, ADumpWithTheCommandLineToolMatchesTheIssuedStatements) {
  // The connection is closed first, so the tool reads a finished file that nothing else in the
  // test holds open.
  db.reset();
  QProcess tool;
  tool.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), temp.path()});
  ASSERT_TRUE(tool.waitForStarted());
  // The key has to be given before the first read of an encrypted file. Ordering by rowid returns
  // the entries in the order they were created. The name filter leaves out SQLite's own entries,
  // such as the sqlite_sequence table that AUTOINCREMENT brings with it.
  tool.write(QStringLiteral("PRAGMA key = \"%1\";\nSELECT sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
                            "ORDER BY rowid;\n")
                 .arg(test::TempDatabase::keyLiteral())
                 .toUtf8());
  // The end of input is what makes the tool exit; without it the wait below would run into its 30
  // second limit.
  tool.closeWriteChannel();
  ASSERT_TRUE(tool.waitForFinished(30000));
  QStringList dumped;
  for (const auto& line : QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n')))
    if (line.startsWith(QStringLiteral("CREATE"))) dumped << line;
  QStringList expected;
  for (QString sql : created) {
    sql.replace(QStringLiteral(" IF NOT EXISTS"), QString());
    // The table statements end with a semicolon and the index statements do not, so it is cut only
    // where present.
    if (sql.endsWith(QLatin1Char(';'))) sql.chop(1);
    expected << sql;
  }
  EXPECT_EQ(dumped, expected);
}

TEST_F(CreateSchemaTest, DefaultsChecksAndKeysHoldInTheFile) {
  // Neither the map nor the sheet named here exists, yet the insert succeeds: the declared
  // reference is not enforced on this connection. The columns left out show the defaults.
  db->execute("INSERT INTO nodes (id, map_id, sheet_id, created_at, modified_at) VALUES ('n1', 'm', 's', 1, 1)");
  const auto row = db->selectRows("SELECT * FROM nodes").first();
  EXPECT_EQ(row["node_text"], sql::SqlValue(QString()));
  EXPECT_EQ(row["collapsed"], sql::SqlValue(qint64(0)));
  EXPECT_EQ(row["position_side"], sql::SqlValue(QStringLiteral("bottomOrRight")));
  EXPECT_EQ(row["node_type"], sql::SqlValue(QStringLiteral("normal")));
  EXPECT_TRUE(sql::isNull(row["position_x"]));

  // The first two break check constraints, the third repeats an origin id within one map, and the
  // last repeats a run and node key. SQLite undoes a failed statement whole, so n2 does not remain
  // although only n3 clashes with it.
  for (const char* bad : {"UPDATE nodes SET collapsed = 2", "UPDATE nodes SET position_manual = 2",
                          "INSERT INTO nodes (id, map_id, sheet_id, created_at, modified_at, origin_id) VALUES ('n2', "
                          "'m', 's', 1, 1, 'o'), ('n3', 'm', 's', 1, 1, 'o')",
                          "INSERT INTO analysis_run_nodes (run_id, node_key, position, kind, title, level, status) "
                          "VALUES ('r', 'k', 0, 'unit', 't', 0, 'leaf'), ('r', 'k', 1, 'unit', 't', 0, 'leaf')"})
    EXPECT_THROW(db->execute(QString::fromLatin1(bad)), sql::DatabaseError) << bad;
  // Null origin ids coexist under the unique index; deleting a map cascades nothing.
  db->execute("INSERT INTO nodes (id, map_id, sheet_id, created_at, modified_at) VALUES ('n4', 'm', 's', 1, 1)");
  db->execute("INSERT INTO maps (id, title, source_format, created_at, modified_at) VALUES ('m', 't', 'native', 1, 1)");
  db->execute("DELETE FROM maps");
  // The two nodes are n1 and n4, both of which name the deleted map.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM nodes"), 2);

  for (int i = 0; i < 2; ++i)
    db->execute("INSERT INTO analysis_run_events (run_id, kind, payload_json, at_ms) VALUES ('r', 'marked', '{}', 0)");
  db->execute("DELETE FROM analysis_run_events");
  db->execute("INSERT INTO analysis_run_events (run_id, kind, payload_json, at_ms) VALUES ('r', 'marked', '{}', 0)");
  // The first two events took 1 and 2. AUTOINCREMENT remembers the highest number even after the
  // rows are deleted, so the next is 3; a plain integer key would have started again at 1.
  EXPECT_EQ(scalar("SELECT seq FROM analysis_run_events"), 3);
}

} // namespace
} // namespace corvane::schema
