/*
 * Reads what belongs to one map for sharing: whole rows of a schema table, and its deletion
 * records as ShareTombstone values. The map id is bound as a parameter in both queries, and a
 * tombstone column of an unexpected type reads as an empty string or 0 instead of failing.
 */
#include "sharing/map_rows.h"

#include "storage/schema/table_definitions.h"
#include "storage/store/app_database.h"

namespace corvane {

namespace {

QString textOf(const sql::SqlValue& value) {
  const auto* text = std::get_if<QString>(&value);
  return text ? *text : QString();
}

qint64 integerOf(const sql::SqlValue& value) {
  const auto* number = std::get_if<qint64>(&value);
  return number ? *number : 0;
}

} // namespace

QList<sql::SqlRow> selectMapRows(AppDatabase& database, const schema::TableDefinition& table, const QString& mapId) {
  // The table name comes from the fixed schema, never from outside.
  const QString key = &table == &schema::kMapsTable ? QStringLiteral("id") : QStringLiteral("map_id");
  return database.selectRows(QStringLiteral("SELECT * FROM ") + schema::toQString(table.name) + QStringLiteral(" WHERE ") +
                                 key + QStringLiteral(" = ?"),
                             {mapId});
}

std::vector<ShareTombstone> readMapTombstones(AppDatabase& database, const QString& mapId) {
  const auto rows = database.selectRows(
      QStringLiteral("SELECT table_name, origin_id, rev_author, rev_counter, deleted_at FROM deletions WHERE map_id = ?"),
      {mapId});
  std::vector<ShareTombstone> tombstones;
  tombstones.reserve(size_t(rows.size()));
  for (const sql::SqlRow& row : rows) {
    // deleted_at counts whole seconds since the epoch and is read as UTC.
    tombstones.push_back({textOf(row.value(QStringLiteral("table_name"))),
                          textOf(row.value(QStringLiteral("origin_id"))),
                          {textOf(row.value(QStringLiteral("rev_author"))), integerOf(row.value(QStringLiteral("rev_counter")))},
                          QDateTime::fromSecsSinceEpoch(integerOf(row.value(QStringLiteral("deleted_at"))), Qt::UTC)});
  }
  return tombstones;
}

} // namespace corvane
