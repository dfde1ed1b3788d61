#pragma once

#include "analysis/engine/run/analysis_run_engine.h"
#include "analysis/runs/journal/run_change_summary.h"
#include "analysis/runs/journal/run_records.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

class AppDatabase;

// What carrying on a stopped run starts from: the run as the journal holds it, where its nodes are
// on the map now, and what an interruption left that the carry-on repairs first.
struct RunResumePlan {
  AnalysisRunSnapshot snapshot;  // the run and its nodes in position order
  // Analysis key to the map node that stands for it now.
  QHash<QString, QString> nodeIdsByKey;
  // The nodes on the run's sheet now.
  QSet<QString> sheetNodeIds;
  bool mapExists = false;
  bool sheetExists = false;
  std::optional<QString> sheetRootNodeId;
  // The run-at text of the sheet's root, which the carried-on session writes again.
  std::optional<QString> runAt;
  // Map nodes the run wrote but never recorded, which can go without taking anything of the user's.
  QSet<QString> unrecordedNodes;
  // What the run's last "reanalysis" event based it on.
  std::optional<ReanalysisRecord> reanalysis;

  const AnalysisRun& run() const { return snapshot.run; }
  // The run node without a parent key; null when the run has none.
  const AnalysisRunNode* rootRunNode() const;
  // Keys of the nodes still to be expanded (pending or failed, above the depth limit), in run order.
  QStringList openKeys() const;
  // The open keys whose map node the user deleted.
  QStringList deletedPendingKeys() const;
  int pendingCount() const;
  // What the engine carries the run on from; the run's start time stands in for a root without
  // its run-at text.
  ResumePlan forEngine() const;
};

// The plan of the stored run, or none when the journal has no such run. A map or sheet that is
// gone leaves an empty sheet in the plan, which says so.
std::optional<RunResumePlan> buildResumePlan(AppDatabase& database, const QString& runId);

} // namespace corvane
