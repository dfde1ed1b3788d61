/*
 * Opens a temporary database for each test, creates the schema and inserts the one map and sheet
 * that addNode refers to. The helpers then read back single rows and counts.
 */
#pragma once

#include "storage/schema/schema_upgrade.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

namespace corvane::store {

// A new application database with map m1 (never shared) and its sheet s1.
class StoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    db = temp.open();
    schema::createSchema(*db);
    db->execute("INSERT INTO maps (id, title, source_format, created_at, modified_at) VALUES ('m1', 'Map', 'native', 1, 1)");
    db->execute("INSERT INTO sheets (id, map_id, title, root_node_id) VALUES ('s1', 'm1', 'S', 'r1')");
  }
  void addNode(const QString& id) {
    // Leaves the origin and revision columns unset, so a value found there later came from
    // stamping.
    db->execute("INSERT INTO nodes (id, map_id, sheet_id, created_at, modified_at) VALUES (?, 'm1', 's1', 1, 1)", {id});
  }
  sql::SqlRow one(const QString& sql, const sql::SqlArgs& args = {}) {
    const auto rows = db->selectRows(sql, args);
    // Not fatal: with no rows the test is marked failed and goes on with an empty row.
    EXPECT_EQ(rows.size(), 1) << sql.toStdString();
    return rows.value(0);
  }
  qint64 count(const QString& table) {
    return std::get<qint64>(one(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(table))["n"]);
  }

  // Declared before db, so the connection is destroyed first and its database after it.
  test::TempDatabase temp;
  std::unique_ptr<sql::Connection> db;
};

} // namespace corvane::store
