#pragma once

#include "analysis/runs/journal/run_records.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace corvane {

class AppDatabase;

// A run's state as every checked write reads it first.
struct RunStateRow {
  QString state;
  qint64 nodeCount = 0;
  bool mapAlive = false;
};

// The record of every codebase analysis run in the three analysis tables: runs, the tree of run
// nodes each run expands, and the append-only events that say what a run did to the map. It
// keeps nothing but its defaults, so every read sees the stored state; build one where needed.
//
// Every write is one transaction (a savepoint inside a caller's) and reports its tables to the
// watchers only when it commits. All writes but createRun, insertRunNodes and deleteRun check the
// run first: StateError "There is no analysis run "<id>"." when it is missing,
// AnalysisMapGoneError when its map was deleted under it; then nothing is written.
class AnalysisJournal {
 public:
  explicit AnalysisJournal(AppDatabase& database);
  // A journal of one running engine: its sheet, language and limits stand in for a run that
  // brings none.
  AnalysisJournal(AppDatabase& database, std::optional<QString> defaultSheetId, std::optional<QString> defaultLanguage,
                  RunLimits defaultLimits);

  // ---- writes ----
  // The run and its root at position 0; refuses an id that exists and a map that does not.
  void createRun(const AnalysisRun& run, const AnalysisRunNode& root);
  // At positions firstPosition, firstPosition + 1, ... in list order, 50 rows per statement.
  void insertRunNodes(const QString& runId, const QList<AnalysisRunNode>& nodes, qint64 firstPosition);
  // Events, nodes and run; a missing run is no error.
  void deleteRun(const QString& runId);
  // Keeps a sheet's journal short: its three newest runs stay whatever their state, older ones
  // only while running; the rest go with their nodes and events. Gives how many runs went.
  int pruneRunsOfSheet(const QString& sheetId);
  // Running again: pending and beyondDepth nodes are placed again against the new depth limit.
  void restartRun(const QString& runId, int maxLevel);
  // The expanded node, its new children and the run's counters together or not at all.
  void recordExpansion(const QString& runId, const ExpansionRecord& expansion);
  void recordDigest(const QString& runId, const QString& digest, qint64 bytesRead);
  // A stop reason survives only a stopped end.
  void endRun(const QString& runId, AnalysisRunState state, bool complete, std::optional<ExpansionFailure> failure);
  void setStopReason(const QString& runId, AnalysisStopReason reason);
  void setLimits(const QString& runId, const RunLimits& limits);
  // Open nodes (pending or failed) among `keys` become leaves "deleted from the map".
  void markDeletedFromMap(const QString& runId, const QStringList& keys);
  // Events without a time take the time of the write; runs in any state take events.
  void appendEvents(const QString& runId, const QList<AnalysisRunEvent>& events);
  // The journal side of a revert and of its undo.
  void recordReverted(const QString& runId);
  void recordRevertUndone(const QString& runId);

  // ---- reads ----
  RunStateRow runState(const QString& runId);
  std::optional<AnalysisRun> runById(const QString& runId);
  // Newest first; runs of one millisecond in reverse insertion order.
  QList<AnalysisRun> runsOfMap(const QString& mapId);
  std::optional<AnalysisRun> latestRun(const QString& mapId);
  // The newest run on the sheet, else the map's newest run.
  std::optional<AnalysisRun> latestRunOfSheet(const QString& mapId, const std::optional<QString>& sheetId);
  // The newest run on the sheet that is not reverted, else its newest reverted one; none for a
  // sheet without runs.
  std::optional<AnalysisRun> manualRunOfSheet(const QString& mapId, const QString& sheetId);
  // The run and its nodes in position order, read in one transaction.
  std::optional<AnalysisRunSnapshot> readRun(const QString& runId);
  QHash<QString, AnalysisRunNode> runNodesByKeys(const QString& runId, const QStringList& keys);
  std::optional<AnalysisRunEvent> lastEventOfKinds(const QString& runId, const QStringList& kinds);
  // Every event of the run in seq order.
  QList<AnalysisRunEvent> eventsOf(const QString& runId);
  // The same, one event at a time, for readers that fold them without keeping them.
  void forEachEvent(const QString& runId, const std::function<void(const AnalysisRunEvent&)>& onEvent);
  // Only the UTF-8 text of the kind and payload columns (none for another type), valid during the
  // call, for readers that scan the payload themselves.
  void forEachEventPayload(const QString& runId,
                           const std::function<void(std::optional<QByteArrayView> kind, std::optional<QByteArrayView> payload)>& onEvent);

 private:
  // One statement on the run's row after the run check, in its own transaction.
  void updateRun(const QString& runId, const QString& statement, const sql::SqlArgs& args);

  AppDatabase& database_;
  std::optional<QString> defaultSheetId_;
  std::optional<QString> defaultLanguage_;
  RunLimits defaultLimits_;
};

// The open nodes of a run that the user deleted from the map: in run node order, the keys of the
// pending or failed nodes above the depth limit whose map node (none without one) is not on the
// run's sheet any more.
QStringList openNodesGoneFromMap(const AnalysisRun& run, const QList<AnalysisRunNode>& nodes,
                                 const QHash<QString, QString>& mapNodeIdByKey, const QSet<QString>& sheetNodeIds);

} // namespace corvane
