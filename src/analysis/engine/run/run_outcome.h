#pragma once

#include "analysis/engine/index/analysis_index_result.h"
#include "analysis/engine/requests/expansion_outcome.h"
#include "analysis/engine/run/expansion_queue.h"
#include "analysis/engine/run/stale_plan.h"
#include "analysis/engine/run/unexplored_folders.h"
#include "analysis/runs/journal/run_enums.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

// The depth chosen when an analysis is set up, each with its label and number of levels.
enum class AnalysisDepth { overview, standard, deep };
QString depthLabel(AnalysisDepth depth);
int depthLevels(AnalysisDepth depth);

// What the run loop hands the engine after one node.
struct NodeOutcome {
  enum class Kind { reused, expanded, leaf, failed };
  Kind kind = Kind::leaf;
  ExpansionTarget target;
  AnalysisRunNode node;              // its new state
  QList<AnalysisRunNode> children;   // added to the run: accepted or reused
  std::vector<ProposedChild> proposals;  // what the model or the earlier run gave, for the map
  std::optional<ReuseMatch> reuse;
  int cut = 0;
  std::optional<ExpansionFailure> failure;
  bool willRetry = false;
  FailureDetail detail;
  RequestStats stats;
  RunCounts counts;
};

// How a run ended.
struct RunOutcome {
  AnalysisRunState state = AnalysisRunState::failed;
  bool complete = false;  // finished with no node incomplete and none cut
  int level = 0;
  QStringList expandedKeys;
  QStringList incompleteKeys;
  QStringList truncatedKeys;
  qint64 bytesRead = 0;
  QString digest;
  std::optional<ExpansionFailure> failure;
  FailureDetail error;
  std::optional<AnalysisStopReason> stopReason;
  QList<UnexploredFolder> unexplored;  // only of a finished run
  QStringList reusedKeys;
  QStringList allKeys;
  std::optional<StalePassResult> stale;
};

// One step of a run, in the order a run emits them.
struct RunEvent {
  enum class Kind { runStarted, digestStarted, digestDone, nodeStarted, nodeDone, runEnded };
  Kind kind = Kind::runStarted;
  RunCounts counts;
  bool resumed = false;                 // runStarted
  std::optional<ExpansionTarget> target;  // nodeStarted
  int attempt = 0;                      // nodeStarted
  std::optional<NodeOutcome> node;      // nodeDone
  std::optional<RunOutcome> outcome;    // runEnded
};

} // namespace corvane
