#include "storage/store/app_database.h"
#include "storage/store/id_chunks.h"
#include "storage/store/maps/row_columns.h"


namespace corvane {

using store::boundaryMembers;
using store::textColumn;

namespace {

// A sheet's root is nobody's descendant: a parent id stored on it could only point back into its
// own sheet, and following it would take the whole sheet along with the branch.
const QString kNotARoot =
    QStringLiteral("NOT EXISTS (SELECT 1 FROM sheets s WHERE s.id = n.sheet_id AND s.root_node_id = n.id)");

// Each level's children are found through the parent index. A branch is mostly a leaf or a few
// levels deep; a deeper one reads every parent link of the table in one scan instead, which costs
// less than a look per level down a long chain.
constexpr int kLevelScans = 3;

using ChildrenOf = QHash<QString, QStringList>;

// Adds the stored children of each of `parents` (at most one id chunk; sheet roots aside) in
// one scan. The ids are bound one each: matching a row against a list of bound values costs
// less than against a JSON array's values.
void readChildren(sql::Connection& db, const QSet<QString>& parents, ChildrenOf& children) {
  db.forEachRow(QStringLiteral("SELECT n.id, n.parent_id FROM nodes n WHERE n.parent_id IN (") +
                    store::placeholders(parents.size()) + QStringLiteral(") AND ") + kNotARoot,
                sql::SqlArgs(parents.begin(), parents.end()),
                [&](const sql::Statement& row) { children[row.text(1)].append(row.text(0)); });
}

// Every stored parent link of the table (sheet roots aside) in one scan.
ChildrenOf readAllChildren(sql::Connection& db) {
  QSet<QString> roots; // sheet id and root id, as one key
  const auto key = [](const QString& sheetId, const QString& nodeId) { return sheetId + QChar(0) + nodeId; };
  db.forEachRow(QStringLiteral("SELECT id, root_node_id FROM sheets"), {},
                [&](const sql::Statement& row) { roots.insert(key(row.text(0), row.text(1))); });
  ChildrenOf children;
  db.forEachRow(QStringLiteral("SELECT id, parent_id, sheet_id FROM nodes WHERE parent_id IS NOT NULL"), {},
                [&](const sql::Statement& row) {
                  const QString id = row.text(0);
                  if (!roots.contains(key(row.text(2), id))) children[row.text(1)].append(id);
                });
  return children;
}

// The descendants of `nodeId` along `children`, level by level, each once; a parent cycle
// through the node lists it too. A descendant whose children were not read (not in `read`,
// unless `allRead`) ends the walk there and is added to `unread`.
QStringList walkDown(const QString& nodeId, const ChildrenOf& children, const QSet<QString>& read, bool allRead,
                     QSet<QString>& unread) {
  QStringList order;
  QSet<QString> seen;
  QStringList level{nodeId};
  while (!level.isEmpty()) {
    QStringList next;
    for (const QString& parent : level) {
      if (!allRead && !read.contains(parent)) {
        unread.insert(parent);
        continue;
      }
      for (const QString& child : children.value(parent)) {
        if (seen.contains(child)) continue;
        seen.insert(child);
        order.append(child);
        next.append(child);
      }
    }
    level = std::move(next);
  }
  return order;
}

} // namespace

QList<sql::SqlRow> AppDatabase::selectBranchDescendants(const QString& nodeId) {
  auto& db = connection();
  ChildrenOf children;
  QSet<QString> read;
  QSet<QString> toRead{nodeId};
  QStringList order;
  for (int scan = 0; !toRead.isEmpty(); ++scan) {
    const bool all = scan == kLevelScans || toRead.size() > store::kIdChunk;
    if (all) {
      children = readAllChildren(db);
    } else {
      readChildren(db, toRead, children);
      read.unite(toRead);
    }
    toRead.clear();
    order = walkDown(nodeId, children, read, all, toRead);
  }
  if (order.isEmpty()) return {};
  QHash<QString, qsizetype> place;
  place.reserve(order.size());
  for (qsizetype i = 0; i < order.size(); ++i) place.insert(order[i], i);
  QList<sql::SqlRow> rows(order.size());
  for (const QStringList& chunk : store::idChunks(order))
    for (sql::SqlRow& row : selectRows(QStringLiteral("SELECT * FROM nodes WHERE id IN (%1)").arg(store::placeholders(chunk.size())),
                                       sql::SqlArgs(chunk.begin(), chunk.end())))
      rows[place.value(textColumn(row, QStringLiteral("id")))] = std::move(row);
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
