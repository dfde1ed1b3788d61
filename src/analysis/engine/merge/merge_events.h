#pragma once

#include "ai/map/apply/edit_batch.h"
#include "analysis/engine/merge/expansion_merge.h"
#include "analysis/runs/journal/run_events.h"
#include "model/map_node.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace corvane {

// The journal's record of one applied merge.
struct MergeEvents {
  // Each new key with the node the applier created for it, in proposal order.
  QList<std::pair<QString, QString>> createdNodes;
  std::optional<AnalysisRunEvent> nodesAdded;
  // One per existing node whose title, detail or role changed.
  QList<AnalysisRunEvent> nodesUpdated;
};

// Pairs the merge's addChild edits that the applier did not skip with the nodes it created and
// builds the "nodesAdded" and "nodeUpdated" events; `before` holds the sheet's nodes as they were
// before the batch. Throws StateError "The applier added <n> nodes for <m> children." when the
// created nodes do not pair with the edits. `stackOwned` marks additions the map's undo history
// owns (a manual expansion's).
MergeEvents mergeEvents(const ExpansionMerge& merge, const EditBatchOutcome& outcome, const QList<MapNode>& before,
                        bool stackOwned = false);

} // namespace corvane
