/*
 * Finds which nodes have AI contributions, reads those of one node, and deletes contributions by
 * id in chunks.
 */
#include "storage/store/app_database.h"
#include "storage/store/id_chunks.h"
#include "storage/store/maps/row_columns.h"
#include "storage/store/maps/record_rows.h"

namespace corvane {

QSet<QString> AppDatabase::nodesWithAiContributions(const QString& mapId) {
  // A node with several contributions comes back in several rows; the set keeps its id once.
  QSet<QString> ids;
  for (const auto& row : selectRows(QStringLiteral("SELECT node_id FROM ai_contributions WHERE map_id = ?"), {mapId}))
    ids.insert(store::textColumn(row, QStringLiteral("node_id")));
  return ids;
}

bool AppDatabase::nodeHasAiContributions(const QString& mapId, const QString& nodeId) {
  Q_UNUSED(mapId);  // the node id alone decides, as for the per-map set
  return !selectRows(QStringLiteral("SELECT 1 FROM ai_contributions WHERE node_id = ? LIMIT 1"), {nodeId}).isEmpty();
}

QList<schema::DbAiContribution> AppDatabase::aiContributionsOfNode(const QString& mapId, const QString& nodeId) {
  return store::queryRecords<schema::DbAiContribution>(
      connection(),
      QStringLiteral("SELECT * FROM ai_contributions WHERE map_id = ? AND node_id = ? ORDER BY added_at DESC"),
                 {mapId, nodeId});
}

void AppDatabase::deleteAiContributions(const QSet<QString>& ids) {
  if (ids.isEmpty()) return;
  const QStringList all(ids.begin(), ids.end());
  // One transaction spans the chunks, so 900 ids are removed by three calls that take effect
  // together or not at all. Unlike the removal of a whole node, which drops its contributions
  // without tombstones, this goes through the tombstone path.
  connection().inTransaction([&] {
    for (const QStringList& chunk : store::idChunks(all))
      deleteWithTombstones(QStringLiteral("ai_contributions"),
                           QStringLiteral("id IN (") + store::placeholders(chunk.size()) + QLatin1Char(')'),
                           sql::SqlArgs(chunk.begin(), chunk.end()));
  });
}

} // namespace corvane
