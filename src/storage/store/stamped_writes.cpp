#include "storage/store/stamped_writes.h"

#include "app/log/errors.h"
#include "storage/schema/table_definitions.h"
#include "storage/schema/table_statements.h"
#include "storage/store/id_chunks.h"

#include <QDateTime>
#include <QUuid>

#include <algorithm>

namespace corvane::store {

namespace {

using sql::ChangeKind;

// The table's name as an identifier; only the synced tables carry revision stamps.
QString syncedTable(const QString& table) {
  const bool synced = std::any_of(schema::kSyncedTables.begin(), schema::kSyncedTables.end(),
                                  [&](const schema::TableDefinition* t) { return schema::toQString(t->name) == table; });
  if (!synced) throw ArgumentError(QStringLiteral("not a synced table"));
  return schema::quotedIdentifier(table);
}

const QString kVectorRaise = QStringLiteral(
    " ON CONFLICT(map_id, participant_id) DO UPDATE SET max_counter = MAX(max_counter, excluded.max_counter)");

// Gives the map a participant id when it has none and takes its next `count` revision counters;
// the stamp carries the first. The participant id is made only for a map that has none yet, once
// in its life, not for every write.
RowStamp takeRevisions(sql::Connection& db, const QString& mapId, qint64 count) {
  db.write(QStringLiteral("UPDATE maps SET rev_counter_next = COALESCE(rev_counter_next, 1) + ? WHERE id = ?"),
           {count, mapId}, {QStringLiteral("maps"), ChangeKind::update});
  RowStamp stamp;
  const auto rows = db.selectRows(
      QStringLiteral("SELECT participant_id AS author, rev_counter_next - ? AS counter FROM maps WHERE id = ?"),
      {count, mapId});
  if (rows.isEmpty()) return stamp;
  const sql::SqlValue author = rows.first().value(QStringLiteral("author"));
  const sql::SqlValue counter = rows.first().value(QStringLiteral("counter"));
  if (const auto* text = std::get_if<QString>(&author)) stamp.author = *text;
  if (const auto* number = std::get_if<qint64>(&counter)) stamp.counter = *number;
  if (!stamp.author) {
    const QString participant = QUuid::createUuid().toString(QUuid::WithoutBraces);
    db.write(QStringLiteral("UPDATE maps SET participant_id = ? WHERE id = ? AND participant_id IS NULL"), {participant, mapId},
             {QStringLiteral("maps"), ChangeKind::update});
    stamp.author = participant;
  }
  return stamp;
}

RowStamp takeRevision(sql::Connection& db, const QString& mapId) { return takeRevisions(db, mapId, 1); }

// Raises the map's own version-vector entry to its last taken counter.
void raiseOwnVersion(sql::Connection& db, const QString& mapId) {
  db.write(QStringLiteral("INSERT INTO map_version_vectors (map_id, participant_id, max_counter) SELECT id, "
                          "participant_id, rev_counter_next - 1 FROM maps WHERE id = ? AND participant_id IS NOT NULL") +
               kVectorRaise,
           {mapId}, {QStringLiteral("map_version_vectors"), ChangeKind::insert});
}

} // namespace

void stampRevisions(sql::Connection& db, const QString& table, const QString& mapId, const QStringList& ids) {
  if (ids.isEmpty()) return;
  const QString target = syncedTable(table);
  db.inTransaction([&] {
    const RowStamp stamp = takeRevision(db, mapId);
    const sql::SqlValue author = stamp.author ? sql::SqlValue(*stamp.author) : sql::SqlValue();
    const sql::SqlValue counter = stamp.counter ? sql::SqlValue(*stamp.counter) : sql::SqlValue();
    for (const QStringList& chunk : idChunks(ids)) {
      sql::SqlArgs args{author, counter};
      for (const auto& id : chunk) args.push_back(id);
      db.write(QStringLiteral("UPDATE %1 SET origin_id = COALESCE(origin_id, id), rev_author = ?, rev_counter = ? "
                              "WHERE id IN (%2)")
                   .arg(target, placeholders(chunk.size())),
               args, {table, ChangeKind::update});
    }
    raiseOwnVersion(db, mapId);
  });
}

static void removeTombstonesOfWrittenRows(sql::Connection& db, const QString& table, const QString& mapId,
                                   const QStringList& ids) {
  if (ids.isEmpty()) return;
  const QString target = syncedTable(table);
  if (db.selectRows(QStringLiteral("SELECT 1 FROM deletions WHERE map_id = ? LIMIT 1"), {mapId}).isEmpty()) return;
  for (const QStringList& chunk : idChunks(ids)) {
    sql::SqlArgs args{mapId, table};
    for (const auto& id : chunk) args.push_back(id);
    db.write(QStringLiteral("DELETE FROM deletions WHERE map_id = ? AND table_name = ? AND origin_id IN (SELECT "
                            "COALESCE(origin_id, id) FROM %1 WHERE id IN (%2))")
                 .arg(target, placeholders(chunk.size())),
             args, {QStringLiteral("deletions"), ChangeKind::delete_});
  }
}

void writeStamped(sql::Connection& db, const QString& table, const QString& mapId, const QStringList& ids,
                  const std::function<void()>& write, bool skipStamp) {
  db.inTransaction([&] {
    write();
    if (!skipStamp) stampRevisions(db, table, mapId, ids);
    // A row written back (an undone deletion, a redone addition, a pasted cut) is no longer
    // deleted: its record would delete it again in every other copy.
    removeTombstonesOfWrittenRows(db, table, mapId, ids);
  });
}

void writeStampedInPlace(sql::Connection& db, const QString& table, const QString& mapId, const QStringList& ids,
                         const std::function<void(const std::optional<RowStamp>&)>& write, bool skipStamp) {
  db.inTransaction([&] {
    const bool stamping = !skipStamp && !ids.isEmpty();
    if (stamping) syncedTable(table);
    write(stamping ? std::optional<RowStamp>(takeRevision(db, mapId)) : std::nullopt);
    if (stamping) {
      // The rows were stamped as they were written; listeners hear of it as of a stamping update.
      db.notifier().notify({{table, ChangeKind::update}});
      raiseOwnVersion(db, mapId);
    }
    removeTombstonesOfWrittenRows(db, table, mapId, ids);
  });
}

void writeEachStampedInPlace(sql::Connection& db, const QString& table, const QString& mapId, const QStringList& ids,
                             const std::function<void(const QList<RowStamp>&)>& write) {
  if (ids.isEmpty()) return;
  syncedTable(table);
  db.inTransaction([&] {
    // The writes in turn would each take the next counter: they are taken together, and each
    // write's rows get the one that write would have taken.
    const RowStamp first = takeRevisions(db, mapId, ids.size());
    QList<RowStamp> stamps(ids.size(), first);
    if (first.counter)
      for (qsizetype i = 0; i < stamps.size(); ++i) stamps[i].counter = *first.counter + i;
    write(stamps);
    db.notifier().notify({{table, ChangeKind::update}});
    // Each write would raise the entry to its own counter; the last one's is what stays.
    raiseOwnVersion(db, mapId);
    removeTombstonesOfWrittenRows(db, table, mapId, ids);
  });
}

void deleteWithTombstones(sql::Connection& db, const QString& table, const QString& where,
                          const sql::SqlArgs& whereArgs) {
  const QString target = syncedTable(table);
  const QString mapOf = QStringLiteral("(SELECT %2 FROM maps WHERE maps.id = %1.map_id)").arg(target);
  db.inTransaction([&] {
    db.write(QStringLiteral("UPDATE maps SET rev_counter_next = COALESCE(rev_counter_next, 1) + 1 WHERE shared_at IS "
                            "NOT NULL AND id IN (SELECT map_id FROM %1 WHERE %2)")
                 .arg(target, where),
             whereArgs, {QStringLiteral("maps"), ChangeKind::update});
    sql::SqlArgs tombstoneArgs{table, qint64(QDateTime::currentSecsSinceEpoch())};
    tombstoneArgs.append(whereArgs);
    db.write(QStringLiteral("INSERT OR REPLACE INTO deletions (id, map_id, table_name, origin_id, rev_author, "
                            "rev_counter, deleted_at) SELECT lower(hex(randomblob(16))), map_id, ?, COALESCE(origin_id, "
                            "id), %2, %3, ? FROM %1 WHERE (%4) AND %5 IS NOT NULL AND %2 IS NOT NULL")
                 .arg(target, mapOf.arg(QStringLiteral("participant_id")),
                      mapOf.arg(QStringLiteral("rev_counter_next - 1")), where, mapOf.arg(QStringLiteral("shared_at"))),
             tombstoneArgs, {QStringLiteral("deletions"), ChangeKind::insert});
    db.write(QStringLiteral("INSERT INTO map_version_vectors (map_id, participant_id, max_counter) SELECT id, "
                            "participant_id, rev_counter_next - 1 FROM maps WHERE participant_id IS NOT NULL AND "
                            "shared_at IS NOT NULL AND id IN (SELECT map_id FROM %1 WHERE %2)")
                     .arg(target, where) +
                 kVectorRaise,
             whereArgs, {QStringLiteral("map_version_vectors"), ChangeKind::insert});
    db.write(QStringLiteral("DELETE FROM %1 WHERE %2").arg(target, where), whereArgs, {table, ChangeKind::delete_});
  });
}

} // namespace corvane::store
