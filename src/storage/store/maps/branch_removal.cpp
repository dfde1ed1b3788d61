#include "storage/store/app_database.h"
#include "storage/store/id_chunks.h"
#include "storage/store/maps/row_columns.h"

#include <algorithm>

namespace corvane {

using store::boundaryMembers;
using store::textColumn;

namespace {

// The number of a row's ancestors among `rows`, found by following parent_id; a parent cycle
// stops after as many steps as there are rows.
QHash<QString, int> depthsAmong(const QList<sql::SqlRow>& rows) {
  QHash<QString, QString> parentOf;
  for (const auto& row : rows) parentOf.insert(textColumn(row, QStringLiteral("id")), textColumn(row, QStringLiteral("parent_id")));
  QHash<QString, int> depths;
  const int limit = int(rows.size());
  QStringList path;
  for (auto it = parentOf.begin(); it != parentOf.end(); ++it) {
    if (depths.contains(it.key())) continue;
    // Up to a row whose depth is known, or out of the rows; every row passed gets its depth, so
    // each row is walked once however the hash orders them.
    path = {it.key()};
    int base = -1;
    QString at = it.value();
    while (int(path.size()) <= limit && parentOf.contains(at)) {
      if (const auto known = depths.constFind(at); known != depths.constEnd()) {
        base = *known;
        break;
      }
      path.append(at);
      at = parentOf.value(at);
    }
    // A walk longer than the rows went round a parent cycle: all it passed stand at the limit.
    const bool cycled = int(path.size()) > limit;
    for (qsizetype i = path.size() - 1, step = 1; i >= 0; --i, ++step)
      depths.insert(path[i], cycled ? limit : std::min(limit, base + int(step)));
  }
  return depths;
}

} // namespace

QList<sql::SqlRow> AppDatabase::selectBranchDescendants(const QString& nodeId) {
  QList<sql::SqlRow> rows = selectRows(
      QStringLiteral("WITH RECURSIVE sub(id) AS (SELECT id FROM nodes WHERE parent_id = ? UNION SELECT n.id FROM nodes n "
                     "JOIN sub ON n.parent_id = sub.id) SELECT n.* FROM nodes n JOIN sub ON n.id = sub.id"),
      {nodeId});
  const QHash<QString, int> depths = depthsAmong(rows);
  std::stable_sort(rows.begin(), rows.end(), [&](const sql::SqlRow& a, const sql::SqlRow& b) {
    return depths.value(textColumn(a, QStringLiteral("id"))) < depths.value(textColumn(b, QStringLiteral("id")));
  });
  return rows;
}

RemovedBranchRows AppDatabase::removeNode(const QString& nodeId, bool withDescendants) {
  return connection().inTransaction([&] { return removeNodeBranch(nodeId, withDescendants); });
}

RemovedBranchRows AppDatabase::removeNodeBranch(const QString& nodeId, bool withDescendants) {
  auto& db = connection();
  return db.inTransaction([&] {
    RemovedBranchRows removed;
    const QList<sql::SqlRow> own = selectRows(QStringLiteral("SELECT * FROM nodes WHERE id = ?"), {nodeId});
    removed.nodes = own;
    QStringList ids{nodeId};
    if (withDescendants) {
      for (const auto& row : selectBranchDescendants(nodeId)) {
        const QString id = textColumn(row, QStringLiteral("id"));
        // A parent cycle through the node itself lists it among its descendants.
        if (id == nodeId) continue;
        removed.nodes.append(row);
        ids << id;
      }
    }
    const QList<QStringList> chunks = store::idChunks(ids);

    QSet<QString> edgeIds;
    for (const QStringList& chunk : chunks) {
      const QString marks = store::placeholders(chunk.size());
      const sql::SqlArgs args(chunk.begin(), chunk.end());
      removed.nodeChatMessages += selectRows(QStringLiteral("SELECT * FROM node_chat_messages WHERE node_id IN (%1)").arg(marks), args);
      removed.aiContributions += selectRows(QStringLiteral("SELECT * FROM ai_contributions WHERE node_id IN (%1)").arg(marks), args);
      for (const auto& edge : selectRows(QStringLiteral("SELECT * FROM edges WHERE source_id IN (%1) OR target_id IN (%1)").arg(marks),
                                         args + args)) {
        const QString id = textColumn(edge, QStringLiteral("id"));
        if (edgeIds.contains(id)) continue;
        edgeIds.insert(id);
        removed.edges.append(edge);
      }
    }

    if (!own.isEmpty()) {
      const QSet<QString> removedIds(ids.begin(), ids.end());
      const QString mapId = textColumn(own.first(), QStringLiteral("map_id"));
      for (const auto& boundary : selectRows(QStringLiteral("SELECT * FROM boundaries WHERE map_id = ?"), {mapId})) {
        const QStringList members = boundaryMembers(boundary);
        QSet<QString> named;
        QStringList remaining;
        for (const auto& id : members) {
          if (removedIds.contains(id))
            named.insert(id);
          else
            remaining << id;
        }
        if (named.isEmpty()) continue;
        removed.boundaries.append({boundary, named});
        if (remaining.isEmpty())
          deleteBoundary(textColumn(boundary, QStringLiteral("id")));
        else
          setBoundaryNodeIds(boundary, remaining);
      }
    }

    for (const QStringList& chunk : chunks) {
      const QString marks = store::placeholders(chunk.size());
      const sql::SqlArgs args(chunk.begin(), chunk.end());
      // What hangs on a node goes with it and does not travel as a deletion of its own.
      db.write(QStringLiteral("DELETE FROM node_chat_messages WHERE node_id IN (%1)").arg(marks), args,
               {QStringLiteral("node_chat_messages"), sql::ChangeKind::delete_});
      db.write(QStringLiteral("DELETE FROM ai_contributions WHERE node_id IN (%1)").arg(marks), args,
               {QStringLiteral("ai_contributions"), sql::ChangeKind::delete_});
      deleteWithTombstones(QStringLiteral("edges"), QStringLiteral("source_id IN (%1) OR target_id IN (%1)").arg(marks),
                           args + args);
      deleteWithTombstones(QStringLiteral("nodes"), QStringLiteral("id IN (%1)").arg(marks), args);
    }
    return removed;
  });
}

} // namespace corvane
