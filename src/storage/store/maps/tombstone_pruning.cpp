/*
 * Deletes tombstones map by map once they have served their purpose. One goes as soon as the
 * recorded vector of every sync peer has seen its stamp, or otherwise when it is older than the
 * lifetime. Only removals by age move the map's tombstone_horizon, since a peer may not have seen
 * those deletions. Each map has its own transaction, so a failure leaves the maps before it
 * pruned.
 */
#include "app/log/log.h"
#include "storage/store/app_database.h"
#include "storage/store/id_chunks.h"
#include "storage/store/maps/record_rows.h"

#include <algorithm>

namespace corvane {

namespace {

// 365 days, or 31,536,000 seconds.
constexpr qint64 kTombstoneLifetimeSeconds = 365LL * 24 * 60 * 60;

// The peer's vector, or none when its stored text is not a JSON object.
std::optional<VersionVector> readPeerVector(const schema::DbSyncPeer& peer) {
  try {
    // The text "null" is readable and gives an empty vector, which has seen no counter above 0 and
    // so holds such tombstones back until they age.
    return VersionVector::fromJson(nlohmann::ordered_json::parse(peer.peerVectorJson.toStdString()));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

} // namespace

void AppDatabase::pruneTombstones() {
  auto& db = connection();
  const qint64 cutoff = QDateTime::currentSecsSinceEpoch() - kTombstoneLifetimeSeconds;
  for (const schema::DbMap& map : getAllMaps()) {
    const auto tombstones = store::queryRecords<schema::DbDeletion>(
        connection(), QStringLiteral("SELECT * FROM deletions WHERE map_id = ?"), {map.id});
    if (tombstones.isEmpty()) continue;

    QList<VersionVector> peerVectors;
    bool everyPeerReadable = true;
    for (const auto& peer : syncPeersOfMap(map.id)) {
      if (auto vector = readPeerVector(peer)) {
        peerVectors.append(*vector);
      } else {
        // A peer whose vector cannot be read vouches for nothing: the map's tombstones then wait
        // for their age, and the other maps are pruned as usual.
        everyPeerReadable = false;
        Log::warn(QStringLiteral("[db] skipped a sync peer whose version vector is unreadable"),
                  {IdLogField(QStringLiteral("map"), map.id), IdLogField(QStringLiteral("peer"), peer.id)});
      }
    }
    // The check for an empty list matters: std::all_of is true over no elements, so a map without
    // peers would otherwise lose all its tombstones at once.
    const bool peersKnown = everyPeerReadable && !peerVectors.isEmpty();

    QStringList pruned;
    std::optional<qint64> newestAged;
    for (const auto& tombstone : tombstones) {
      const VersionStamp stamp{tombstone.revAuthor, tombstone.revCounter};
      // For a stamp of a at 5, peers at a: 7 and a: 4 do not suffice, because the second has yet
      // to see the deletion.
      const bool seenByAll = peersKnown && std::all_of(peerVectors.begin(), peerVectors.end(),
                                                       [&](const VersionVector& v) { return v.hasSeen(stamp); });
      const qint64 deletedAt = tombstone.deletedAt.toSecsSinceEpoch();
      // Tested before the age, so that an old tombstone known to all peers does not move the
      // horizon.
      if (seenByAll) {
        pruned << tombstone.id;
      } else if (deletedAt < cutoff) {
        pruned << tombstone.id;
        // The first aged tombstone seeds the maximum with its own time; deletion times 100 and 300
        // leave 300.
        newestAged = std::max(newestAged.value_or(deletedAt), deletedAt);
      }
    }
    if (pruned.isEmpty()) continue;

    // The deletes and the horizon commit together, so the horizon cannot lag behind what was
    // removed by age.
    db.inTransaction([&] {
      for (const QStringList& chunk : store::idChunks(pruned))
        db.write(QStringLiteral("DELETE FROM deletions WHERE id IN (%1)").arg(store::placeholders(chunk.size())),
                 sql::SqlArgs(chunk.begin(), chunk.end()), {QStringLiteral("deletions"), sql::ChangeKind::delete_});
      // The horizon only moves forward.
      if (newestAged)
        db.write(QStringLiteral("UPDATE maps SET tombstone_horizon = ? WHERE id = ? AND (tombstone_horizon IS NULL OR "
                                "tombstone_horizon < ?)"),
                 {*newestAged, map.id, *newestAged}, {QStringLiteral("maps"), sql::ChangeKind::update});
    });
  }
}

} // namespace corvane
