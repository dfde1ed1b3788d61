/*
 * Reads the ai_contributions table, either once or through a watch that reads again when the table
 * changes. The watch functions run the one-off functions as their query, so both ways give the
 * same result for the same ids.
 */
#include "view/canvas/ai_contributions.h"

#include "storage/schema/record_forms.h"

namespace corvane {

namespace {
// The watches depend on this name, so it must match the table named in the SQL above their
// results.
const QString contributionsTable = QStringLiteral("ai_contributions");
}

QSet<QString> aiContributionNodeIds(sql::Connection& db, const QString& mapId) {
  QSet<QString> ids;
  for (const sql::SqlRow& row :
       db.selectRows(QStringLiteral("SELECT DISTINCT node_id FROM ai_contributions WHERE map_id = ?"), {mapId}))
    ids.insert(std::get<QString>(row.value(QStringLiteral("node_id"))));
  return ids;
}

QList<schema::DbAiContribution> nodeContributions(sql::Connection& db, const QString& mapId, const QString& nodeId) {
  QList<schema::DbAiContribution> rows;
  // The id settles ties, so rows with equal added_at keep a stable order between reads.
  for (const sql::SqlRow& row : db.selectRows(
           QStringLiteral("SELECT * FROM ai_contributions WHERE map_id = ? AND node_id = ? ORDER BY added_at DESC, id"),
           {mapId, nodeId}))
    rows.append(schema::readRecord<schema::DbAiContribution>(row));
  return rows;
}

std::unique_ptr<sql::WatchedQuery<QSet<QString>>> watchAiContributionNodeIds(
    sql::Connection& db, const QString& mapId, std::function<void(const QSet<QString>&)> onResult) {
  // The id is captured by value because the query runs again long after this call has returned.
  return std::make_unique<sql::WatchedQuery<QSet<QString>>>(
      db, QSet<QString>{contributionsTable}, [mapId](sql::Connection& c) { return aiContributionNodeIds(c, mapId); },
      std::move(onResult));
}

std::unique_ptr<sql::WatchedQuery<QList<schema::DbAiContribution>>> nodeContributionsWatch(
    sql::Connection& db, const QString& mapId, const QString& nodeId,
    std::function<void(const QList<schema::DbAiContribution>&)> onResult) {
  return std::make_unique<sql::WatchedQuery<QList<schema::DbAiContribution>>>(
      db, QSet<QString>{contributionsTable},
      [mapId, nodeId](sql::Connection& c) { return nodeContributions(c, mapId, nodeId); }, std::move(onResult));
}

} // namespace corvane
