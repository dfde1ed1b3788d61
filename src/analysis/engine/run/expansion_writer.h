#pragma once

#include "ai/map/apply/edit_batch.h"
#include "analysis/engine/merge/analysed_tree.h"
#include "analysis/engine/run/run_outcome.h"
#include "analysis/runs/journal/run_records.h"
#include "model/map_document.h"
#include "model/node_measurer.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <utility>

namespace corvane {

class AppDatabase;
class DatabaseWorkQueue;

// Where one run writes: its map and sheet, the run's names, and the layout context of the sheet.
struct ExpansionWriterContext {
  QString mapId;
  QString sheetId;
  QString rootNodeId;
  QString runId;
  QString runAt;  // the cvx.analysisRunAt of this session
  QString projectName;
  QString modelName;
  LensInfo lens;
  std::function<NodeMeasurer()> measurer = [] { return NodeMeasurer(); };
};

// The map as a run last loaded it, with its analysed tree.
struct LoadedMap {
  MapDocument document;
  AnalysedTree tree;
};

// Puts what the run loop learned on the map: each expansion through the node merge, moves as
// reparent commands before the batch, the batch through the edit applier without history; the
// truncated and incomplete marks; and the stale marks at the end. It follows every key to its
// map node, also when the user moved the node, and queues the journal events of each write.
class ExpansionWriter {
 public:
  ExpansionWriter(AppDatabase& database, DatabaseWorkQueue& queue, ExpansionWriterContext context);

  // None when the map row or its sheet is gone; the map is then gone for good.
  std::optional<MapDocument> loadMap();
  bool mapGone() const { return mapGone_; }
  // The map as last loaded and its tree, kept until the next write; none when the map is gone.
  const LoadedMap* currentMap();

  // A reused node writes nothing: its earlier answer is on the map already.
  QCoro::Task<void> writeOutcome(NodeOutcome outcome);
  // Marks (a value, or none to remove) on the map node of `key`, written only where they change.
  QCoro::Task<void> writeMarks(QString key, ReservedAttributeChanges marks);
  bool isStillOnMap(const QString& key);
  // None when the map is gone; the marks are written, and the result says what they were.
  QCoro::Task<std::optional<StalePassResult>> stalePass(bool complete, QSet<QString> touchedKeys, QSet<QString> expandedKeys);

  const QHash<QString, QString>& nodeIdsByKey() const { return nodeIdsByKey_; }
  void setNodeId(const QString& key, const QString& nodeId) { nodeIdsByKey_.insert(key, nodeId); }
  const QSet<QString>& seenKeys() const { return seenKeys_; }
  void addEvent(AnalysisRunEvent event) { events_.append(std::move(event)); }
  QList<AnalysisRunEvent> takeEvents();
  int batches() const { return batches_; }
  // The nodes the last outcome's children changed or created; empty when it wrote no children
  // (a leaf, a failure, marks only).
  QSet<QString> lastChanged() const { return lastChanged_; }

 private:
  QCoro::Task<void> writeChildren(QString key, std::vector<ProposedChild> proposals);
  QCoro::Task<EditBatchOutcome> applyBatch(MapEdits edits, ReservedAttributesByReference attributes);
  AnalysedTree treeOf(const MapDocument& document) const;

  AppDatabase& database_;
  DatabaseWorkQueue& queue_;
  ExpansionWriterContext context_;
  QHash<QString, QString> nodeIdsByKey_;
  QSet<QString> seenKeys_;
  QList<AnalysisRunEvent> events_;
  QSet<QString> lastChanged_;
  std::optional<LoadedMap> loaded_;
  int batches_ = 0;
  bool mapGone_ = false;
};

} // namespace corvane
