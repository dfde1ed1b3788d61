#pragma once

#include "analysis/engine/manual/manual_answers.h"
#include "analysis/engine/merge/analysed_tree.h"
#include "analysis/engine/merge/expansion_merge.h"
#include "analysis/engine/requests/expansion_outcome.h"
#include "analysis/runs/journal/run_records.h"
#include "settings/ai_settings.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// What the steps of one manual expansion read of its session: the sheet's run, its lens, the
// project's name for the root's title, and the settings and name of the model it asks.
struct ManualSession {
  AnalysisRun run;
  LensInfo lens;
  QString projectName;
  AiSettings settings;
  QString modelName;  // the catalogue's name of the model, else its id
};

// The children per node of the run's stored limits (12 when none are stored).
int maxChildrenForSession(const ManualSession& session);
// The run time new nodes are written with: the lens root's when it belongs to the run, else any
// node's of that run, else the run's start.
QString manualRunTimestamp(const ManualSession& session, const AnalysedTree& tree);

// The question about the node: its key, the lens's kind at its level, its title (the project's
// root title for the lens root), its analysed ancestors root first, the keys of its parent's
// other analysed children, and its evidence then its parent's, each once, at most 12.
ExpansionTarget manualTarget(const ManualSession& session, const AnalysedTree& tree, const MapNode& node, int level);
// The keys the model must not propose: every analysed key of the sheet except the node's own
// analysed children, which it may propose again to have them updated.
QSet<QString> manualKnownKeys(const AnalysedTree& tree, const QString& nodeId);

// The children under the cap, and what their merge would add, update, keep as the user wrote it
// and refresh quietly.
ManualProposals planManualProposals(const ManualSession& session, const AnalysedTree& tree, const MapNode& node,
                                    ExpansionTarget target, std::vector<ProposedChild> children);

// What applying writes: the merge's edits and attributes, new nodes marked as added by hand, and
// the node's own marks (incomplete off; truncated set to the dropped count, or off). A manual
// expansion moves no node, so the merge's relocations are left out.
struct ManualMergePlan {
  ExpansionMerge merge;
  ReservedAttributesByReference attributes;
  ReservedAttributeChanges marks;  // only those that change the node
};
ManualMergePlan planManualMerge(const ManualSession& session, const AnalysedTree& tree, const MapNode& node,
                                const std::vector<ProposedChild>& children, int droppedCount);

// The sentence of a failed request, with the server's technical detail for an error it raised.
ManualRefused manualFailureOutcome(const ManualSession& session, ExpansionFailure failure, const FailureDetail& detail);

// The journal's "nodesAdded" event of an applied plan, owned by the undo history, with every
// contribution row of the batch; none when the batch added nothing. Throws StateError when the created nodes do not pair with the add edits.
std::optional<AnalysisRunEvent> manualExpansionEvent(const ExpansionMerge& merge, const EditBatchOutcome& outcome,
                                                     const QList<MapNode>& before);

// The nodes a plan writes: each new one, and each existing one it edits or marks.
int changedNodeCount(const ManualMergePlan& plan);
// `Extend "<title>" from code (<n> change[s])`, n the nodes it changes.
QString manualBatchLabel(const QString& title, int changes);

} // namespace corvane
