#pragma once

#include "ai/map/apply/map_edits_apply.h"
#include "analysis/engine/merge/analysed_tree.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace corvane {

// Why the stale pass marked nothing.
enum class StaleSkip { runIncomplete, tooMany };
QString enumName(StaleSkip skip);

struct StalePassResult {
  QStringList marked;      // node ids marked now
  QStringList stillStale;  // no longer found, and already marked
  QList<std::pair<QString, QString>> unmarked;  // (key, node id) found again
  QStringList withheld;    // would have been marked, but too much of the sheet would be
  std::optional<StaleSkip> skipped;
  // Per node id, the stale mark set to the run's time or removed.
  ReservedAttributesByReference changes;

  bool empty() const { return changes.isEmpty(); }
};

// What the end of a run does to the stale marks of its sheet: nodes found again lose their mark,
// and, only after a complete run, earlier nodes under a parent this run asked again that it did
// not give again are marked, unless they and their analysed descendants are 6 or more and over
// half the sheet's nodes from earlier runs. Reads the tree only.
StalePassResult computeStalePass(bool complete, const QSet<QString>& touchedKeys, const QSet<QString>& expandedKeys,
                                 const QString& markValue, const QString& runId, const AnalysedTree& tree);

} // namespace corvane
