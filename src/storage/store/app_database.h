#pragma once

// moc cannot parse the concepts of the schema and model headers; it needs none of them.
#ifndef Q_MOC_RUN
#include "model/map_document.h"
#include "model/node_attribute.h"
#include "model/reserved_attributes.h"
#include "storage/schema/row_records.h"
#include "storage/sql/connection.h"
#include "storage/store/maps/removed_branch_rows.h"
#include "storage/store/maps/version_vector.h"

#include <QCoroTask>
#endif

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class DatabaseInstance;

// A node's stored position; an absent coordinate is written as NULL.
struct NodePosition {
  std::optional<double> x;
  std::optional<double> y;
};

// One node's columns to update, with the node's id. Updates writing the same columns alike (a fold
// of every branch sets one fold on thousands of rows) may share one companion: each is about a
// kilobyte, and building and comparing one per row was a fifth of such a write.
struct NodeRowUpdate {
  QString nodeId;
  std::shared_ptr<const schema::NodesCompanion> changes;
};

// The one application database with the map store's operations: the road by which a map enters
// and leaves the database. Every operation runs on the session's open DatabaseInstance (opening
// it on first use), so it fails with DatabaseClosedError while the session is locked.
//
// Rows written for a map carry a revision stamp and deletions in shared maps leave tombstones;
// every operation that issues several statements runs them in one transaction (a savepoint when
// the caller has one open), so it happens whole or not at all.
class AppDatabase : public QObject {
  Q_OBJECT

 public:
  explicit AppDatabase(DatabaseInstance& instance, QObject* parent = nullptr);

  DatabaseInstance& instance() { return instance_; }
  sql::Connection& connection();

  // ---- raw statements and stamping ----
  void execute(const QString& sql, const sql::SqlArgs& args = {});
  QList<sql::SqlRow> selectRows(const QString& sql, const sql::SqlArgs& args = {});
  void writeStamped(const QString& table, const QString& mapId, const QStringList& ids, const std::function<void()>& write,
                    bool skipStamp = false);
  void stampRevisions(const QString& table, const QString& mapId, const QStringList& ids);
  void deleteWithTombstones(const QString& table, const QString& where, const sql::SqlArgs& whereArgs);

  // ---- map rows ----
  std::optional<schema::DbMap> getMapRow(const QString& mapId);
  QList<schema::DbSheet> getSheets(const QString& mapId);
  QList<schema::DbNamedStyle> getNamedStyles(const QString& mapId);
  // Most recently opened first.
  QList<schema::DbMap> getAllMaps();
  void renameMap(const QString& mapId, const QString& title);
  void saveDisplayOptions(const QString& mapId, const MapDisplayOptions& options);
  // Plain updates, not stamped.
  void markMapModified(const QString& mapId);
  void markMapOpened(const QString& mapId);
  // The sheet of the map's most recently saved view.
  std::optional<QString> lastViewedSheetId(const QString& mapId);
  void upsertMapRow(const schema::MapsCompanion& map);

  // Fails with StateError "Map <id> not found", or FormatException for a JSON column that does
  // not decode.
  MapDocument loadMapDocument(const QString& mapId);

  // ---- AI contributions ----
  QSet<QString> nodesWithAiContributions(const QString& mapId);
  bool nodeHasAiContributions(const QString& mapId, const QString& nodeId);
  // Newest first.
  QList<schema::DbAiContribution> aiContributionsOfNode(const QString& mapId, const QString& nodeId);
  void deleteAiContributions(const QSet<QString>& ids);

  // ---- chat messages ----
  // Sets only `content_html` of the row `messageId` of "map_chat_messages" or
  // "node_chat_messages" (ArgumentError for any other table); no stamp, the other columns stay.
  void setChatMessageHtml(const QString& table, const QString& messageId, const std::optional<QString>& html);

  // ---- nodes, relations and boundaries ----
  // These three return the modified time they wrote.
  QDateTime updateNode(const MapNode& node, const schema::NodesCompanion& changes);
  // Every companion written with modified_at = now, as one stamped write.
  QDateTime updateNodes(const QString& mapId, const QHash<QString, schema::NodesCompanion>& changes);
  // The updates as that many updateNode calls in turn would write them, each its own stamped
  // write with its own revision counter, in one transaction and without the per-write round of
  // the map's counter, vector and tombstones.
  QDateTime updateNodesInTurn(const QString& mapId, const QList<NodeRowUpdate>& updates);
  void writeNodeCompanions(const QString& mapId, const QHash<QString, schema::NodesCompanion>& changes);
  // One stamped insert-or-update of one node row (`id` and `map_id` present).
  void writeNodeRow(const schema::NodesCompanion& node);
  // One stamped write of all companions (the map is the first one's).
  void upsertNodes(const QList<schema::NodesCompanion>& nodes);
  // Positions only: not stamped, modified_at untouched.
  void updateNodePositions(const QHash<QString, NodePosition>& positions);
  // The same for the nodes that still lack a position; the number of nodes written.
  int fillUnsetPositions(const QHash<QString, NodePosition>& positions);
  void deleteRelation(const QString& relationId);
  void upsertBoundaries(const QList<schema::BoundariesCompanion>& boundaries);
  void setBoundaryNodeIds(const sql::SqlRow& boundaryRow, const QStringList& nodeIds);
  void deleteBoundary(const QString& boundaryId);

  // ---- whole maps ----
  void insertMapDocument(const MapDocument& document);
  // Every row of the map in every table, then its analysis runs, then the map row; no tombstones.
  void deleteMap(const QString& mapId);
  void deleteAnalysisRunsOfMap(const QString& mapId);

  // ---- branches ----
  // The node (with its descendants when asked) and what hangs on it, kept for undo.
  RemovedBranchRows removeNode(const QString& nodeId, bool withDescendants = false);
  RemovedBranchRows removeNodeBranch(const QString& nodeId, bool withDescendants = false);
  void restoreRemovedBranch(const RemovedBranchRows& rows);
  // The node's descendants (not the node), parents before children.
  QList<sql::SqlRow> selectBranchDescendants(const QString& nodeId);

  // The database step of an attribute edit: writes `edited` (when the visible attributes
  // changed, else the stored list) with only the reserved keys in `reservedChanges` changed, so
  // reserved attributes written meanwhile by others survive. Nothing when the node is gone.
  void writeAttributes(const QString& nodeId, const NodeAttributeList& edited, bool visibleChanged,
                       const ReservedAttributeChanges& reservedChanges);

  // ---- sharing state ----
  VersionVector loadVersionVector(const QString& mapId);
  QList<schema::DbSyncPeer> syncPeersOfMap(const QString& mapId);
  void upsertSyncPeer(const QDateTime& syncedAt, const QString& mapId, const QString& peerParticipantId,
                      const VersionVector& peerVector);
  void ensureMapParticipant(const QString& mapId);
  // From now on the map's deletions leave tombstones.
  void markMapShared(const QString& mapId, const QDateTime& at);

  // ---- maintenance ----
  // Drops tombstones every known peer has seen and those older than 365 days.
  void pruneTombstones();
  // Gives stored positions to nodes that have none, one map at a time with the layout on a
  // worker, each map saved as soon as it is placed; the number of nodes placed. A map that does
  // not load is logged and skipped. Ends early, writing nothing more, once the database closes.
  QCoro::Task<int> backfillNodePositions(QFont baseTextStyle);
  // Runs the position pass, then the pruning, each on its own, after the current event; only the
  // first call after the database opened does anything. A failing pass is logged.
  void startMaintenance(const QFont& baseTextStyle);

 signals:
  // Both passes of a maintenance run are over; not emitted when the database closed first.
  void maintenanceFinished();

 private:
  // `counted`: the map's node rows counted outside any transaction just before, if they were.
  MapDocument readMapDocument(const QString& mapId, std::optional<qsizetype> counted);
  QCoro::Task<> runMaintenance(QFont baseTextStyle);

  DatabaseInstance& instance_;
  bool maintenanceStarted_ = false;
  // Counts the closings of the database: work begun under one opening stops at the next.
  quint64 opening_ = 0;
};

} // namespace corvane
