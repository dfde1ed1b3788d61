/*
 * Finds the map nodes that a run wrote without recording and removes them when nothing of the
 * user's would go with them. The search narrows in steps: nodes of this run with an unrecorded
 * key, then those unedited and untouched, then those whose whole branch qualifies. The removal
 * happens later, as a job on the database work queue, and starts from the ids kept in the plan.
 */
#include "analysis/runs/resume/unrecorded_nodes.h"

#include "ai/map/apply/settled_steps.h"
#include "analysis/engine/hashes/field_hashes.h"
#include "analysis/runs/journal/run_change_summary.h"
#include "analysis/runs/journal/user_touches.h"
#include "analysis/runs/resume/resume_plan.h"
#include "app/log/errors.h"
#include "model/commands/database_work_queue.h"
#include "storage/store/app_database.h"
#include "storage/store/id_chunks.h"
#include "view/canvas/analysis_marks.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace corvane {

namespace {

bool removableOnItsOwn(const MapNode& node, const RunChangeSummary& summary, const QSet<QString>& touched) {
  if (summary.stackOwnedNodes.contains(node.id) || node.attributeValue(analysis_attribute::manual) || touched.contains(node.id))
    return false;
  // The hash from the run's change summary goes first and the node's own attribute is the
  // fallback. With neither, nothing shows that the fields are unedited, so the node stays.
  std::optional<QString> hash;
  if (const auto added = summary.addedNodes.constFind(node.id); added != summary.addedNodes.constEnd()) hash = added->hash;
  if (!hash) hash = node.attributeValue(analysis_attribute::hash);
  return hash && !analysisFieldsEdited(FieldHashes::parse(*hash), node);
}

// Which of the removable nodes have only removable descendants on the sheet. Each node is judged
// once, on an explicit stack, so neither the depth of the tree nor a branch reached again costs
// more; a node met again on its own way down (a cycle) keeps its branch.
class BranchJudge {
 public:
  // Children are taken from the whole sheet, not just the removable nodes, so a child added by the
  // user keeps its parent. The set is held by reference and must outlive the judge.
  BranchJudge(const QList<MapNode>& sheetNodes, const QSet<QString>& removable) : removable_(removable) {
    for (const MapNode& node : sheetNodes)
      if (node.parentId) children_[*node.parentId] << node.id;
  }

  bool wholeBranchRemovable(const QString& start) {
    // Each entry is a node and the index of its next child to check. For A with children B
    // (removable) and C (not): B is judged and passed, C is marked kept, and A, seeing that, is
    // kept too.
    std::vector<std::pair<QString, qsizetype>> stack{{start, 0}};
    while (!stack.empty()) {
      const QString id = stack.back().first;
      qsizetype next = stack.back().second;
      // This reference into the hash holds for the whole pass because nothing is inserted before
      // its last use; children are read with value(), which adds no entry.
      Mark& mark = marks_[id];
      if (mark == Mark::unseen) {
        if (!removable_.contains(id)) {
          mark = Mark::kept;
          stack.pop_back();
          continue;
        }
        mark = Mark::onPath;
      }
      const QStringList kids = children_.value(id);
      std::optional<QString> descend;
      while (next < kids.size() && !descend && mark != Mark::kept) {
        const Mark kid = marks_.value(kids[next], Mark::unseen);
        if (kid == Mark::removable)
          ++next;
        else if (kid == Mark::unseen)
          descend = kids[next];
        else
          mark = Mark::kept;
      }
      // When descending, the index still points at the unjudged child, so its mark is read once
      // that child has left the stack.
      stack.back().second = next;
      if (descend) {
        stack.push_back({*descend, 0});
        continue;
      }
      if (mark != Mark::kept) mark = Mark::removable;
      stack.pop_back();
    }
    return marks_.value(start) == Mark::removable;
  }

 private:
  // unseen has to stay first: a new hash entry is value-initialised and so takes the enumerator of
  // value zero.
  enum class Mark { unseen, onPath, removable, kept };
  const QSet<QString>& removable_;
  QHash<QString, QStringList> children_;
  QHash<QString, Mark> marks_;
};

} // namespace

QSet<QString> unrecordedRemovableNodes(AppDatabase& database, AnalysisJournal& journal, const MapDocument& document,
                                       const QString& sheetId, const QString& rootNodeId, const AnalysisRunSnapshot& run) {
  QSet<QString> recordedKeys;
  for (const AnalysisRunNode& node : run.nodes) recordedKeys.insert(node.key);
  const QList<MapNode> sheetNodes = document.nodesOnSheet(sheetId);
  QList<MapNode> candidates;
  for (const MapNode& node : sheetNodes) {
    // The sheet's root is never a candidate, nor is a node that another run wrote or that has no
    // run id.
    if (node.id == rootNodeId || node.attributeValue(analysis_attribute::runId) != run.run.id) continue;
    const std::optional<QString> key = analysisKeyOf(node);
    if (!key || !recordedKeys.contains(*key)) candidates << node;
  }
  // Spares reading the change summary and the user's touches when there is nothing to judge.
  if (candidates.isEmpty()) return {};

  const RunChangeSummary summary = readRunChangeSummary(journal, run.run.id);
  const QSet<QString> touched = nodesTouchedByUser(database, candidates, summary.addedEdges);
  QSet<QString> removable;
  for (const MapNode& node : candidates)
    if (removableOnItsOwn(node, summary, touched)) removable.insert(node.id);

  // Built only once the removable set is complete, since a branch's verdict depends on all of it.
  // Marks carry over from one start to the next.
  BranchJudge judge(sheetNodes, removable);
  QSet<QString> result;
  for (const QString& id : removable)
    if (judge.wholeBranchRemovable(id)) result.insert(id);
  return result;
}

QCoro::Task<QList<RemovedBranchRows>> removeUnrecordedNodes(AppDatabase& database, DatabaseWorkQueue& queue,
                                                            const RunResumePlan& plan) {
  if (plan.unrecordedNodes.isEmpty()) co_return QList<RemovedBranchRows>();
  // Copied so that the job does not depend on the caller's plan while it waits in the queue.
  const QSet<QString> unrecorded = plan.unrecordedNodes;
  QStringList ids(unrecorded.cbegin(), unrecorded.cend());
  // A set has no fixed order; sorting makes the order of removal repeatable.
  ids.sort();
  // Owned by both the job and this coroutine, so the job can write its result whichever of them
  // ends first.
  auto removed = std::make_shared<QList<RemovedBranchRows>>();
  auto failure = std::make_shared<std::exception_ptr>();
  DatabaseWorkQueue::Job job = [&database, ids, unrecorded, removed, failure] {
    try {
      // The parents as stored now: a node whose parent goes too leaves with that parent's branch.
      QHash<QString, QString> parentOf;
      for (const QStringList& slice : store::idChunks(ids))
        database.connection().forEachRow(
            QStringLiteral("SELECT id, parent_id FROM nodes WHERE id IN (") + store::placeholders(slice.size()) + u')',
            sql::SqlArgs(slice.cbegin(), slice.cend()), [&](const sql::Statement& row) { parentOf.insert(row.text(0), row.text(1)); });
      for (const QString& id : ids) {
        const auto parent = parentOf.constFind(id);
        // A node no longer stored is skipped. If P and its child C are both listed, only P is
        // removed here and C goes with P's branch.
        if (parent == parentOf.constEnd() || unrecorded.contains(*parent)) continue;
        RemovedBranchRows rows = database.removeNodeBranch(id, true);
        if (!rows.isEmpty()) removed->append(std::move(rows));
      }
    } catch (...) {
      *failure = std::current_exception();
      // Thrown on so that the queue learns of the failure; the stored copy lets the caller get the
      // original exception.
      throw;
    }
  };
  QCoro::Task<bool> settling = runAndSettle(queue, std::move(job));
  const bool done = co_await settling;
  // The job's own error goes first, because the message below is meant for a job that did not
  // succeed yet recorded no error itself.
  if (*failure) std::rethrow_exception(*failure);
  if (!done) throw StateError(QStringLiteral("The unrecorded nodes could not be removed: an earlier write to the map failed"));
  QList<RemovedBranchRows> rows = *removed;
  co_return rows;
}

// Counts nodes, not branches: branches of 3 and 1 nodes give 4.
int removedNodeCount(const QList<RemovedBranchRows>& removed) {
  qsizetype count = 0;
  for (const RemovedBranchRows& rows : removed) count += rows.nodes.size();
  return int(count);
}

} // namespace corvane
