/*
 * Lays pasted nodes out within the target sheet, writes them and, for a cut, removes the sources
 * in the same transaction. Execute and undo hand rows to each other through two snapshot slots:
 * undo keeps what it removed of the paste for a redo, and execute keeps what it removed of the cut
 * for undo. The first execute has no pasted snapshot, so it derives the relations, chats and
 * contributions to bring along from the rows the cut just gave up.
 */
#include "model/commands/paste_nodes_command.h"

#include "model/reserved_attributes.h"
#include "model/unpositioned_placement.h"
#include "storage/store/app_database.h"

#include <QSet>

namespace corvane {

namespace {

// Gives an empty string when the column is absent or holds something other than text, so callers
// can look the result up directly.
QString textOf(const sql::SqlRow& row, const QString& column) {
  const auto found = row.find(column);
  return found != row.end() && std::holds_alternative<QString>(*found) ? std::get<QString>(*found) : QString();
}

} // namespace

PasteNodesCommand::PasteNodesCommand(AppDatabase& database, Input input)
    : database_(database),
      pasted_(std::move(input.pastedNodes)),
      sheetNodes_(std::move(input.sheetNodes)),
      rootNodeId_(std::move(input.rootNodeId)),
      measurer_(input.measurer),
      cutSources_(std::move(input.cutSources)),
      newIdOfCut_(std::move(input.newIdOfCut)),
      afterStep_(std::move(input.afterStep)) {
  QSet<QString> pastedIds;
  for (const MapNode& node : pasted_) pastedIds.insert(node.id);
  for (const MapNode& cut : cutSources_)
    if (pastedIds.contains(cut.id))
      throw InvalidArgumentError(QStringLiteral("cutSources"), cut.id,
                                 QStringLiteral("a cut node cannot be pasted under its own id"));
  // A copy never counts as a move, so it loses these attributes even when pasted into its own
  // sheet.
  if (!isMoveWithinSheet())
    for (MapNode& node : pasted_) node = stripAnalysisAttributes(node);
}

// The first pasted node stands for the whole paste; a single cut node from another sheet or map
// makes the answer false.
bool PasteNodesCommand::isMoveWithinSheet() const {
  if (cutSources_.isEmpty() || pasted_.isEmpty()) return false;
  for (const MapNode& cut : cutSources_)
    if (cut.mapId != pasted_.first().mapId || cut.sheetId != pasted_.first().sheetId) return false;
  return true;
}

QString PasteNodesCommand::label() const {
  return cutSources_.isEmpty() ? QStringLiteral("Paste copy") : QStringLiteral("Paste cut");
}

void PasteNodesCommand::execute() {
  writePasted();
  // Runs once the transaction has returned; if writePasted throws, the callback is skipped.
  if (afterStep_) afterStep_();
}

void PasteNodesCommand::undo() {
  removePasted();
  if (afterStep_) afterStep_();
}

void PasteNodesCommand::writePasted() {
  // A local copy, so a redo starts from the same sheet list and not from one that already holds
  // the pasted nodes.
  QList<MapNode> all = sheetNodes_;
  QList<QString> ids;
  for (const MapNode& node : pasted_) {
    all.append(node);
    ids.append(node.id);
  }
  NodeMeasurer& measurer = measurer_ ? *measurer_ : NodeMeasurer::defaultInstance();
  const QHash<QString, MapNode> placed = layoutMovedSubtree(all, ids, rootNodeId_, measurer);
  QList<schema::NodesCompanion> rows;
  // A node the layout returns no entry for is written as it came in.
  for (const MapNode& node : pasted_) rows.append(placed.value(node.id, node).toRow());

  auto& db = database_.connection();
  db.inTransaction([&] {
    // The copy goes in first, then the cut leaves: a failure in between keeps both.
    database_.upsertNodes(rows);
    // One snapshot per cut node, in cut order; undo restores them in that same order.
    QList<RemovedBranchRows> removedCut;
    for (const MapNode& cut : cutSources_)
      removedCut.append(db.inTransaction([&] { return database_.removeNodeBranch(cut.id, false); }));
    if (pastedSnapshots_) {
      for (const RemovedBranchRows& snapshot : *pastedSnapshots_)
        db.inTransaction([&] { database_.restoreRemovedBranch(snapshot); });
    } else {
      bringExtrasAlong(removedCut);
    }
    // Both slots change last, so a throw from any step above leaves them as they were.
    pastedSnapshots_.reset();
    cutSnapshots_ = std::move(removedCut);
  });
}

// Rows that belonged to the cut nodes, written again for their new ids. A relation comes along
// only when both its ends were cut; the others stay in the snapshot for undo.
void PasteNodesCommand::bringExtrasAlong(const QList<RemovedBranchRows>& removedCut) {
  if (newIdOfCut_.isEmpty() || pasted_.isEmpty()) return;
  const QString mapId = pasted_.first().mapId;
  const QString sheetId = pasted_.first().sheetId;
  const auto repointed = [&](sql::SqlRow row, const QString& column) {
    // Callers check that the old id is in newIdOfCut_ first, since value() would otherwise put an
    // empty id here. Columns not named here, such as an edge's own id, pass through unchanged.
    row.insert(column, newIdOfCut_.value(textOf(row, column)));
    row.insert(QStringLiteral("map_id"), mapId);
    return row;
  };
  RemovedBranchRows moved;
  QSet<QString> edgesSeen;
  for (const RemovedBranchRows& removed : removedCut) {
    for (const sql::SqlRow& edge : removed.edges) {
      const QString id = textOf(edge, QStringLiteral("id"));
      // With newIdOfCut_ {a: x, b: y}, an edge a to b is written as x to y, while a to c is
      // skipped. The seen set keeps an edge found in several snapshots from being added twice.
      if (edgesSeen.contains(id) || !newIdOfCut_.contains(textOf(edge, QStringLiteral("source_id"))) ||
          !newIdOfCut_.contains(textOf(edge, QStringLiteral("target_id"))))
        continue;
      edgesSeen.insert(id);
      sql::SqlRow row = repointed(repointed(edge, QStringLiteral("source_id")), QStringLiteral("target_id"));
      row.insert(QStringLiteral("sheet_id"), sheetId);
      moved.edges.append(row);
    }
    for (const sql::SqlRow& chat : removed.nodeChatMessages)
      if (newIdOfCut_.contains(textOf(chat, QStringLiteral("node_id"))))
        moved.nodeChatMessages.append(repointed(chat, QStringLiteral("node_id")));
    for (const sql::SqlRow& contribution : removed.aiContributions)
      if (newIdOfCut_.contains(textOf(contribution, QStringLiteral("node_id"))))
        moved.aiContributions.append(repointed(contribution, QStringLiteral("node_id")));
  }
  if (!moved.isEmpty()) database_.restoreRemovedBranch(moved);
}

void PasteNodesCommand::removePasted() {
  auto& db = database_.connection();
  db.inTransaction([&] {
    QList<RemovedBranchRows> removedPasted;
    for (const MapNode& node : pasted_)
      removedPasted.append(db.inTransaction([&] { return database_.removeNodeBranch(node.id, false); }));
    if (!cutSources_.isEmpty()) {
      if (cutSnapshots_) {
        for (const RemovedBranchRows& snapshot : *cutSnapshots_)
          db.inTransaction([&] { database_.restoreRemovedBranch(snapshot); });
      } else {
        // Reached only when no execute has completed: just the node rows come back from
        // cutSources_, without relations, chats or contributions.
        QList<schema::NodesCompanion> rows;
        for (const MapNode& cut : cutSources_) rows.append(cut.toRow());
        database_.upsertNodes(rows);
      }
    }
    pastedSnapshots_ = std::move(removedPasted);
  });
}

} // namespace corvane
