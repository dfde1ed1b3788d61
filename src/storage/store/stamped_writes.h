#pragma once

#include "storage/sql/connection.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace corvane::store {

// Runs `write` and then, unless `skipStamp`, stamps the written rows with one revision of the map
// (stampRevisions), all in one transaction: both happen or neither does. The map's deletion
// records of the written rows go, since those rows are back. `table` must be one of the synced
// tables.
void writeStamped(sql::Connection& db, const QString& table, const QString& mapId, const QStringList& ids,
                  const std::function<void()>& write, bool skipStamp = false);

// The revision one stamped write gives each of its rows: the map's participant and the counter
// taken for the write (none when the map is not there).
struct RowStamp {
  std::optional<QString> author;
  std::optional<qint64> counter;
};

// As writeStamped, for a write that puts the stamp on its rows as it writes them, so that no row
// is written twice: `write` gets the stamp (none with `skipStamp`) and must set each row's author
// and counter to it and its origin id as stampRevisions would (the one it has, else its id). The
// counter is taken, and the version vector raised, as stampRevisions does.
void writeStampedInPlace(sql::Connection& db, const QString& table, const QString& mapId, const QStringList& ids,
                         const std::function<void(const std::optional<RowStamp>&)>& write, bool skipStamp = false);

// As writeStampedInPlace called once for each entry of `ids` in turn, each writing that one row,
// all in one transaction: each write takes its own counter, the map's next for the first and the
// one after for each next, so that every row, the map's counter and its version vector end as
// those writes would leave them. `write` gets the stamps in the order of `ids` and must put each
// on its row as writeStampedInPlace's does. An id may come more than once; its row keeps the last
// write. Nothing for an empty id list.
void writeEachStampedInPlace(sql::Connection& db, const QString& table, const QString& mapId, const QStringList& ids,
                             const std::function<void(const QList<RowStamp>&)>& write);

// Takes one revision counter of the map (giving it a participant id first when it has none) and
// stamps the rows `ids` of `table` with it: origin id (kept when set, else the row's id), author
// and counter; raises the map's own version-vector entry. Nothing for an empty id list.
void stampRevisions(sql::Connection& db, const QString& table, const QString& mapId, const QStringList& ids);

// Deletes the rows of `table` matching `where` (with `whereArgs`) and, for maps that are shared,
// takes one counter, leaves a tombstone per row and raises the version vector, all in one
// transaction. `where` is a fixed condition of the calling code ("id = ?", "id IN (?, ?)"); values
// always go into `whereArgs`, never into the text.
void deleteWithTombstones(sql::Connection& db, const QString& table, const QString& where,
                          const sql::SqlArgs& whereArgs);

} // namespace corvane::store
