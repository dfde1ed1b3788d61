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
  writeStamped(
      db, name, mapIdOf(rows.first()), ids,
      [&] {
        // Rows of one write mostly share their column set; the statement text is built once per set.
        QStringList columns;
        QString statement;
        for (const auto& row : rows) {
          const schema::ColumnMap values = row.columnMap();
          table.requireIntegrity(values, true);
          const bool sameColumns = std::equal(values.begin(), values.end(), columns.begin(), columns.end(),
                                              [](const schema::ColumnEntry& e, const QString& c) { return e.column == c; });
          if (!sameColumns) {
            statement = schema::insertOrUpdateSql(table, values);
            columns.clear();
            for (const auto& entry : values) columns << entry.column;
          }
          db.execute(statement, schema::columnArgs(values));
        }
        // Every row is an insert or an update of the table: one report stands for all of them.
        db.notifier().notify({{name, sql::ChangeKind::insert}});
      },
      skipStamp);
}

} // namespace corvane::store
