#pragma once

#include "model/map_document.h"
#include "storage/store/app_database.h"
#include "storage/store/session/database_instance.h"
#include "storage/store/session/session_key_slot.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane::test {

// An unlocked application database in a temporary data directory, with its map store.
class MapStoreFixture : public ::testing::Test {
 protected:
  MapStoreFixture();

  sql::Connection& db() { return store.connection(); }
  QList<sql::SqlRow> rows(const QString& sql, const sql::SqlArgs& args = {}) { return db().selectRows(sql, args); }
  // The single value of a one-row, one-column query.
  sql::SqlValue value(const QString& sql, const sql::SqlArgs& args = {});
  qint64 count(const QString& table, const QString& where = QStringLiteral("1"), const sql::SqlArgs& args = {});
  // rev_counter_next of the map (0 when unset).
  qint64 counterOf(const QString& mapId);
  // The statements the store issues while `run` runs, as written.
  QStringList statementsOf(const std::function<void()>& run);

  QTemporaryDir directory;
  SessionKeySlot keys;
  DatabaseInstance instance;
  AppDatabase store;
};

// Whole seconds in UTC, as the database keeps date-times.
QDateTime at(qint64 seconds);

MapNode makeNode(const QString& id, const QString& mapId, const QString& sheetId, std::optional<QString> parentId);

// A map "m1" with three sheets, each with a root and two children (the first child without a
// position), one relation, one boundary; one named style and display options of its own.
MapDocument threeSheetDocument(const QString& mapId = QStringLiteral("m1"));

} // namespace corvane::test
