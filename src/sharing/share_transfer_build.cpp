/*
 * Collects a map's stored rows and turns the chosen part of them into a ShareTransfer. It loads
 * the synced tables, maps local ids to origin ids, works out which nodes the branch covers, then
 * filters and converts the rows and describes the scope. The work is a coroutine that pauses
 * between steps, so the event loop keeps running during a large share. The steps lean on table
 * positions: 0 is the map, 1 the sheets and 2 the nodes.
 */
#include "sharing/share_transfer_build.h"

#include "app/log/errors.h"
#include "sharing/branch_span.h"
#include "sharing/map_rows.h"
#include "sharing/row_scope.h"
#include "sharing/wire_row.h"
#include "storage/schema/table_definitions.h"
#include "storage/store/app_database.h"

#include <QCoroTimer>
#include <QSet>

#include <chrono>

namespace corvane {

namespace {

// Rows turned into their wire form between two turns of the event loop.
constexpr qsizetype kRowsPerTurn = 2000;

QCoro::Task<> giveEventLoopATurn() { co_await QCoro::sleepFor(std::chrono::milliseconds(0)); }

// The pointer leads into the row and is valid only while that row is; null covers both a missing
// column and a value that is not text.
const QString* textAt(const sql::SqlRow& row, const QString& column) {
  const auto found = row.constFind(column);
  return found == row.constEnd() ? nullptr : std::get_if<QString>(&found.value());
}

// An id with no entry stands for itself.
QString originOf(const QString& id, const OriginIds& origins) { return origins.value(id, id); }

QString wireText(const ShareRow& row, const char* column) {
  const auto found = row.find(column);
  return found != row.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

} // namespace

// The coroutine outlives the call that starts it, so the ids and time are taken by value; database
// is a reference and must live until the task ends.
QCoro::Task<ShareTransfer> buildShareTransfer(AppDatabase& database, QStringList anchorNodeIds, QString mapId,
                                              QDateTime builtAt) {
  database.markMapShared(mapId, builtAt);

  std::vector<QList<sql::SqlRow>> rowsOf;
  rowsOf.reserve(schema::kSyncedTables.size());
  for (const schema::TableDefinition* table : schema::kSyncedTables) {
    rowsOf.push_back(selectMapRows(database, *table, mapId));
    co_await giveEventLoopATurn();
  }
  const QList<sql::SqlRow>& mapRows = rowsOf[0];
  if (mapRows.isEmpty()) throw StateError(QStringLiteral("Map ") + mapId + QStringLiteral(" not found"));
  ShareTransfer transfer;
  const sql::SqlRow& mapRow = mapRows.first();
  const QString* participant = textAt(mapRow, QStringLiteral("participant_id"));
  transfer.senderParticipantId = participant ? *participant : QString();
  const auto horizon = mapRow.value(QStringLiteral("tombstone_horizon"));
  // The column holds seconds while the manifest writes milliseconds, so a stored 5 travels as
  // 5000.
  if (const auto* seconds = std::get_if<qint64>(&horizon)) transfer.tombstoneHorizon = QDateTime::fromSecsSinceEpoch(*seconds, Qt::UTC);
  const QList<sql::SqlRow>& sheetRows = rowsOf[1];
  const QList<sql::SqlRow>& nodeRows = rowsOf[2];

  OriginIds origins;
  qsizetype rowCount = 0;
  for (const auto& rows : rowsOf) rowCount += rows.size();
  origins.reserve(rowCount);
  // Covers the rows of every table before any is converted, because a row can refer to one in a
  // table that comes later.
  for (const auto& rows : rowsOf)
    for (const sql::SqlRow& row : rows)
      if (const QString* id = textAt(row, QStringLiteral("id"))) origins.insert(*id, originIdOf(row));
  co_await giveEventLoopATurn();

  std::vector<NodeParent> tree;
  tree.reserve(size_t(nodeRows.size()));
  for (const sql::SqlRow& row : nodeRows) {
    const QString* id = textAt(row, QStringLiteral("id"));
    const QString* parent = textAt(row, QStringLiteral("parent_id"));
    tree.push_back({id ? *id : QString(), parent ? std::optional<QString>(*parent) : std::nullopt});
  }
  QStringList roots;
  for (const sql::SqlRow& row : sheetRows)
    if (const QString* root = textAt(row, QStringLiteral("root_node_id"))) roots.append(*root);

  // An empty anchor list means the whole map. The sheets' root nodes then act as anchors, so the
  // span and scope are filled in the same way.
  const bool whole = anchorNodeIds.isEmpty();
  const QStringList& anchors = whole ? roots : anchorNodeIds;
  const BranchSpan span = branchSpan(tree, anchors);
  QSet<QString> included(span.ancestors.begin(), span.ancestors.end());
  included.unite(QSet<QString>(span.members.begin(), span.members.end()));
  co_await giveEventLoopATurn();

  transfer.tables.reserve(schema::kSyncedTables.size());
  qsizetype sinceTurn = 0;
  for (size_t t = 0; t < schema::kSyncedTables.size(); ++t) {
    const schema::TableDefinition& table = *schema::kSyncedTables[t];
    ShareTable wire{std::string(table.name), {}};
    for (const sql::SqlRow& row : rowsOf[t]) {
      if (!isRowInScope(table, row, whole, included)) continue;
      wire.rows.push_back(toWireRow(table, row, origins, whole));
      // Counts converted rows across tables: after 1500 from one table, the pause comes at the
      // 500th of the next.
      if (++sinceTurn == kRowsPerTurn) {
        sinceTurn = 0;
        co_await giveEventLoopATurn();
      }
    }
    // Added even when no row was in scope, so positions in transfer.tables match kSyncedTables for
    // the lookups below.
    transfer.tables.push_back(std::move(wire));
    rowsOf[t] = {};  // what is sent no longer needs its stored form
  }

  transfer.tombstones = readMapTombstones(database, mapId);
  transfer.context = database.loadVersionVector(mapId);

  ShareScope& scope = transfer.scope;
  // Needs the map's own row to have passed the scope filter, since front() requires a row. The
  // stored rows are released by now, so the id is read from the wire form.
  scope.mapOriginId = wireText(transfer.tables[0].rows.front(), "origin_id");
  for (const ShareRow& sheet : transfer.tables[1].rows) scope.sheetOriginIds.insert(wireText(sheet, "origin_id"));
  for (const QString& anchor : anchors) scope.anchorOriginIds.insert(originOf(anchor, origins));
  for (const QString& ancestor : span.ancestors) scope.ancestorOriginIds.append(originOf(ancestor, origins));
  for (const QString& member : span.members) scope.memberOriginIds.insert(originOf(member, origins));
  scope.whole = whole;

  transfer.exportedAt = builtAt;
  co_return transfer;
}

} // namespace corvane
