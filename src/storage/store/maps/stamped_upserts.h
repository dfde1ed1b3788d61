#pragma once

#include "storage/schema/companion_statements.h"
#include "storage/schema/table_object.h"
#include "storage/store/stamped_writes.h"

#include <QList>
#include <QStringList>

#include <algorithm>

namespace corvane::store {

// The map a companion's row belongs to: its map_id, or for a maps row its own id.
template <class Companion>
QString mapIdOf(const Companion& row) {
  if constexpr (requires { row.mapId; })
    return row.mapId.value();
  else
    return row.id.value();
}

// The row's columns with the stamp of its write: author, counter, and the origin id it names, else
// its id. `keepsStoredOrigin` when it names none, so that an update keeps the origin id stored.
template <class Companion>
schema::ColumnMap stampedColumns(Companion row, const RowStamp& stamp, bool& keepsStoredOrigin) {
  keepsStoredOrigin = !row.originId.present();
  const std::optional<QString> named = keepsStoredOrigin ? std::nullopt : row.originId.value();
  row.originId = std::optional<QString>(named.value_or(row.id.value()));
  row.revAuthor = stamp.author;
  row.revCounter = stamp.counter;
  return row.columnMap();
}

// One stamped write that inserts every companion or, when its id exists, updates the present
// columns; the map is the first companion's. With `skipStamp` the rows keep the stamps they
// carry. Nothing for an empty list.
template <class Companion>
void upsertStamped(sql::Connection& db, const QList<Companion>& rows, bool skipStamp = false) {
  if (rows.isEmpty()) return;
  const schema::TableObject table(Companion::kTable);
  const QString name = table.actualTableName();
  QStringList ids;
  ids.reserve(rows.size());
  for (const auto& row : rows) ids << row.id.value();
  const auto writeRows = [&](const std::optional<RowStamp>& stamp) {
    // Rows of one write mostly share their column set; the statement text is built once per set.
    QStringList columns;
    bool keptOrigin = false;
    QString statement;
    for (const auto& row : rows) {
      bool keepsOrigin = false;
      const schema::ColumnMap values = stamp ? stampedColumns(row, *stamp, keepsOrigin) : row.columnMap();
      table.requireIntegrity(values, true);
      const bool sameColumns = std::equal(values.begin(), values.end(), columns.begin(), columns.end(),
                                          [](const schema::ColumnEntry& e, const QString& c) { return e.column == c; });
      if (!sameColumns || keepsOrigin != keptOrigin) {
        statement = schema::insertOrUpdateSql(table, values, keepsOrigin ? QStringList{QStringLiteral("origin_id")} : QStringList());
        keptOrigin = keepsOrigin;
        columns.clear();
        for (const auto& entry : values) columns << entry.column;
      }
      db.execute(statement, schema::columnArgs(values));
    }
    // Every row is an insert or an update of the table: one report stands for all of them.
    db.notifier().notify({{name, sql::ChangeKind::insert}});
  };
  // A map row's own write may set its participant or counter, which its stamp must follow: it is
  // stamped after it is written.
  if constexpr (requires(const Companion& row) { row.mapId; })
    writeStampedInPlace(db, name, mapIdOf(rows.first()), ids, writeRows, skipStamp);
  else
    writeStamped(db, name, mapIdOf(rows.first()), ids, [&] { writeRows(std::nullopt); }, skipStamp);
}

} // namespace corvane::store
