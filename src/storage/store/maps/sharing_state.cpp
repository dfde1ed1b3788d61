/*
 * Keeps the sharing data of a map: which counters it has seen, what its sync peers were last known
 * to have, and its own participant id. Tombstone pruning reads the peer rows that upsertSyncPeer
 * writes. Each method that writes does its reads and writes in one transaction, so a decision
 * based on a row still holds when the write runs.
 */
#include "storage/store/app_database.h"
#include "storage/store/maps/row_columns.h"
#include "storage/store/maps/record_rows.h"

#include <QUuid>

namespace corvane {

namespace {

QString newParticipantId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

const sql::TableChange kMapsUpdate{QStringLiteral("maps"), sql::ChangeKind::update};

} // namespace

VersionVector AppDatabase::loadVersionVector(const QString& mapId) {
  QList<VersionVector::Entry> counts;
  const QString sql = QStringLiteral("SELECT * FROM map_version_vectors WHERE map_id = ?");
  // The counts pass through fromCounts, so a stored counter of 0 or less is left out of the
  // vector.
  for (const auto& row : store::queryRecords<schema::DbMapVersionVector>(connection(), sql, {mapId}))
    counts.append({row.participantId, row.maxCounter});
  return VersionVector::fromCounts(counts);
}

QList<schema::DbSyncPeer> AppDatabase::syncPeersOfMap(const QString& mapId) {
  return store::queryRecords<schema::DbSyncPeer>(connection(),
                                                QStringLiteral("SELECT * FROM sync_peers WHERE map_id = ?"), {mapId});
}

void AppDatabase::upsertSyncPeer(const QDateTime& syncedAt, const QString& mapId, const QString& peerParticipantId,
                                 const VersionVector& peerVector) {
  auto& db = connection();
  db.inTransaction([&] {
    // The conflict clause below reacts to the row id alone, so the row is first looked up by map
    // and peer. Reusing the id found turns the insert into an update; a fresh id on each sync
    // would never meet that clause.
    const auto existing = selectRows(QStringLiteral("SELECT id FROM sync_peers WHERE map_id = ? AND peer_participant_id = ?"),
                                     {mapId, peerParticipantId});
    const QString id = existing.isEmpty() ? newParticipantId() : store::textColumn(existing.first(), QStringLiteral("id"));
    db.write(QStringLiteral("INSERT INTO sync_peers (id, map_id, peer_participant_id, last_synced_at, peer_vector_json) "
                            "VALUES (?, ?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET map_id = excluded.map_id, "
                            "peer_participant_id = excluded.peer_participant_id, last_synced_at = "
                            "excluded.last_synced_at, peer_vector_json = excluded.peer_vector_json"),
             {id, mapId, peerParticipantId, syncedAt.toSecsSinceEpoch(),
              QString::fromStdString(peerVector.toJson().dump())},
             {QStringLiteral("sync_peers"), sql::ChangeKind::insert});
  });
}

void AppDatabase::ensureMapParticipant(const QString& mapId) {
  auto& db = connection();
  db.inTransaction([&] {
    const auto rows = selectRows(QStringLiteral("SELECT participant_id, rev_counter_next FROM maps WHERE id = ?"), {mapId});
    // An unknown map is left alone, and so is one that already has a participant id, which makes
    // repeated calls harmless to the identity its rows were stamped with.
    if (rows.isEmpty() || !sql::isNull(rows.first()[QStringLiteral("participant_id")])) return;
    const sql::SqlValue counter = rows.first()[QStringLiteral("rev_counter_next")];
    // A NULL counter becomes 1, the lowest value a VersionVector keeps; a counter already stored,
    // say 7, is written back unchanged.
    db.write(QStringLiteral("UPDATE maps SET participant_id = ?, rev_counter_next = ? WHERE id = ?"),
             {newParticipantId(), sql::isNull(counter) ? sql::SqlValue(qint64(1)) : counter, mapId}, kMapsUpdate);
  });
}

void AppDatabase::markMapShared(const QString& mapId, const QDateTime& at) {
  auto& db = connection();
  db.inTransaction([&] {
    // Runs before the share time is set, so that an existing map marked as shared has a
    // participant id. Calling markMapShared again keeps that id but overwrites the time.
    ensureMapParticipant(mapId);
    db.write(QStringLiteral("UPDATE maps SET shared_at = ? WHERE id = ?"), {at.toSecsSinceEpoch(), mapId}, kMapsUpdate);
  });
}

} // namespace corvane
