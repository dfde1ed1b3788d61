/*
 * Turns the children a model proposes beneath one node into a preview, and then into the edits
 * that apply them. manualTarget and manualKnownKeys shape the question; planManualProposals caps
 * the answer and runs mergeExpansion for its summary alone; planManualMerge runs the merge again
 * on the children it is given and keeps the edits. Both planners take their time from
 * manualRunTimestamp and the node's marks from markChanges, so the preview and the applied result
 * follow the same rules. The functions hand back values and leave the writing to their caller.
 */
#include "analysis/engine/manual/manual_plan.h"

#include "ai/providers/failure_text.h"
#include "analysis/engine/merge/merge_events.h"
#include "analysis/engine/merge/merge_rules.h"
#include "analysis/engine/requests/expansion_requester.h"
#include "analysis/engine/run/run_request.h"
#include "analysis/engine/setup/analysis_budget.h"
#include "analysis/engine/setup/analysis_models.h"
#include "analysis/runs/journal/journal_json.h"
#include "view/canvas/analysis_marks.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace corvane {
namespace {

constexpr qsizetype kEvidenceHints = 12;

// Evidence, parent, key, hash and run changes have no field to show, so they give none; the
// callers then skip them or count them as quiet.
std::optional<ManualField> shownField(ReconcileField field) {
  switch (field) {
    case ReconcileField::title: return ManualField::title;
    case ReconcileField::detail: return ManualField::detail;
    case ReconcileField::role: return ManualField::role;
    case ReconcileField::stale: return ManualField::stale;
    default: return std::nullopt;
  }
}

QString titleOf(const ManualSession& session, const AnalysedTree& tree, const IndexedNode& node) {
  if (node.id == tree.rootNodeId()) return session.projectName + QStringLiteral(" \u2014 ") + session.lens.label;
  return node.title;
}

// Levels past the end take the last kind: with three kinds, levels 2 and 5 both read index 2. An
// empty list gives index -1, for which value() returns an empty string.
QString kindAt(const LensInfo& lens, int level) { return lens.levelKinds.value(std::min<int>(level, int(lens.levelKinds.size()) - 1)); }

QString currentTitle(const AnalysedTree& tree, const QString& nodeId) {
  const IndexedNode* node = tree.node(nodeId);
  return node ? node->title : QString();
}

// Only the marks that would change the node.
ReservedAttributeChanges markChanges(const MapNode& node, int droppedCount) {
  // A change without a value removes the attribute. With 3 children dropped, a stored "3" yields
  // no change and a stored "5" is replaced by "3"; with none dropped, a stored count is removed.
  ReservedAttributeChanges changes;
  if (node.attributeValue(analysis_attribute::incomplete)) changes.append({analysis_attribute::incomplete, std::nullopt});
  const std::optional<QString> truncated = node.attributeValue(analysis_attribute::truncated);
  if (droppedCount > 0) {
    const QString count = QString::number(droppedCount);
    if (truncated != count) changes.append({analysis_attribute::truncated, count});
  } else if (truncated) {
    changes.append({analysis_attribute::truncated, std::nullopt});
  }
  return changes;
}

} // namespace

QString enumName(ManualField field) {
  switch (field) {
    case ManualField::title: return QStringLiteral("title");
    case ManualField::detail: return QStringLiteral("detail");
    case ManualField::role: return QStringLiteral("role");
    case ManualField::stale: return QStringLiteral("stale");
  }
  return {};
}

int maxChildrenForSession(const ManualSession& session) {
  return int(storedLimitsOf(session.run).maxChildrenPerNode);
}

// Nodes added later to a run get the time its earlier nodes carry, so one run does not end up with
// several times on the sheet.
QString manualRunTimestamp(const ManualSession& session, const AnalysedTree& tree) {
  const QString& runId = session.run.id;
  if (const IndexedNode* root = tree.node(tree.rootNodeId()); root && root->runId == runId && root->runAt) return *root->runAt;
  // entries() lists keyed nodes only, so node() finds each of them and needs no null check.
  for (const AnalysedTreeEntry& entry : tree.entries())
    if (const IndexedNode* node = tree.node(entry.nodeId); node->runId == runId && node->runAt) return *node->runAt;
  return analysisTimestamp(session.run.startedAt);
}

ExpansionTarget manualTarget(const ManualSession& session, const AnalysedTree& tree, const MapNode& node, int level) {
  ExpansionTarget target;
  // Null when the node has no analysis key in the tree; key, title and evidence then fall back to
  // the map node, or stay empty.
  const IndexedNode* entry = tree.node(node.id);
  target.key = entry && entry->key ? *entry->key : analysisKeyOf(node).value_or(QString());
  target.kind = kindAt(session.lens, level);
  target.level = level;
  target.title = entry ? titleOf(session, tree, *entry) : node.text;
  // The position in this list serves as the level of each ancestor. Nodes without a key are not in
  // it, so a node the user put in between does not shift the kinds below it.
  const QList<const IndexedNode*> ancestors = analysedAncestors(tree, node.id);
  for (qsizetype j = 0; j < ancestors.size(); ++j)
    target.ancestors.push_back({*ancestors[j]->key, kindAt(session.lens, int(j)), titleOf(session, tree, *ancestors[j])});

  // The node's own evidence goes in first, so when the list is cut to its limit the parent's paths
  // are the ones lost.
  QStringList evidence = entry ? entry->evidence : QStringList();
  if (const std::optional<QString> parentId = tree.parentOf(node.id)) {
    for (const IndexedNode* sibling : tree.keyedChildren(*parentId))
      if (sibling->id != node.id) target.siblingKeys << *sibling->key;
    if (const IndexedNode* parent = tree.node(*parentId)) evidence << parent->evidence;
  }
  target.evidenceHints = cleanEvidence(evidence).mid(0, kEvidenceHints);
  return target;
}

QSet<QString> manualKnownKeys(const AnalysedTree& tree, const QString& nodeId) {
  QSet<QString> known;
  for (const AnalysedTreeEntry& entry : tree.entries()) known.insert(entry.key);
  // The set holds keys, not nodes: a child's key becomes free to propose even if another node
  // elsewhere on the sheet carries it too. The merge then prefers the node under the expanded one.
  for (const IndexedNode* child : tree.keyedChildren(nodeId)) known.remove(*child->key);
  return known;
}

ManualProposals planManualProposals(const ManualSession& session, const AnalysedTree& tree, const MapNode& node,
                                    ExpansionTarget target, std::vector<ProposedChild> children) {
  ManualProposals proposals;
  proposals.target = std::move(target);
  // A negative limit is raised to 0 before the cast, which would otherwise make it a huge cap.
  // With a limit of 12 and 15 children, the first 12 stay in the model's order and droppedCount is
  // 3.
  const size_t cap = size_t(std::max(0, maxChildrenForSession(session)));
  if (children.size() > cap) {
    proposals.droppedCount = int(children.size() - cap);
    children.resize(cap);
  }
  proposals.children = std::move(children);
  const ReservedAttributeChanges marks = markChanges(node, proposals.droppedCount);
  // Only removals count as clearing; writing a new truncated count does not.
  proposals.clearsMarks = std::any_of(marks.begin(), marks.end(), [](const auto& change) { return !change.second; });

  // This merge is a rehearsal: its summary feeds the preview, and its edits are discarded along
  // with it.
  const ExpansionMerge merge = mergeExpansion(proposals.children, node.id, manualRunTimestamp(session, tree), session.run.id, tree);
  const QSet<QString> newKeys(merge.summary.newKeys.begin(), merge.summary.newKeys.end());
  for (const ProposedChild& child : proposals.children)
    if (newKeys.contains(child.key)) proposals.toAdd.push_back(child);

  for (const NodeUpdate& update : merge.summary.updated) {
    ManualUpdate shown{.key = update.key, .nodeId = update.nodeId, .currentTitle = currentTitle(tree, update.nodeId)};
    for (const FieldChange& change : update.changes) {
      const std::optional<ManualField> field = shownField(change.field);
      // A field is listed once per node, and fields the preview cannot show are passed over.
      if (!field || shown.fields.contains(*field)) continue;
      shown.fields << *field;
      if (*field == ManualField::title) shown.proposedTitle = change.value;
    }
    // A node whose changes are all of the unseen sort, such as a new hash and run id, is only
    // counted.
    if (shown.fields.isEmpty())
      ++proposals.quietChanges;
    else
      proposals.toUpdate << shown;
  }

  // The summary has one entry per kept field, the preview one per node: a kept title and a kept
  // detail of the same node end up in one entry with two fields.
  for (const KeptField& kept : merge.summary.kept) {
    const std::optional<ManualField> field = shownField(kept.field);
    if (!field) continue;
    auto entry = std::find_if(proposals.kept.begin(), proposals.kept.end(), [&](const ManualKept& k) { return k.nodeId == kept.nodeId; });
    if (entry == proposals.kept.end()) {
      proposals.kept << ManualKept{{}, kept.key, kept.nodeId, currentTitle(tree, kept.nodeId)};
      // Appending can reallocate the list and invalidate the iterator, so it is taken afresh.
      entry = std::prev(proposals.kept.end());
    }
    if (!entry->fields.contains(*field)) entry->fields << *field;
  }
  return proposals;
}

ManualMergePlan planManualMerge(const ManualSession& session, const AnalysedTree& tree, const MapNode& node,
                                const std::vector<ProposedChild>& children, int droppedCount) {
  ManualMergePlan plan;
  plan.merge = mergeExpansion(children, node.id, manualRunTimestamp(session, tree), session.run.id, tree);
  plan.attributes = plan.merge.attributeUpdates;
  const QSet<QString> newKeys(plan.merge.summary.newKeys.begin(), plan.merge.summary.newKeys.end());
  // A new node is referenced by its key, since it has no id yet, while an existing one is
  // referenced by its id. Matching against the new keys therefore marks added nodes and leaves
  // updated ones alone.
  for (auto& [reference, changes] : plan.attributes)
    if (newKeys.contains(reference)) changes.append({analysis_attribute::manual, QStringLiteral("1")});
  plan.marks = markChanges(node, droppedCount);
  // The merge refuses any proposal that resolves to the expanded node itself, so its marks do not
  // meet an earlier entry for the same node.
  if (!plan.marks.isEmpty()) plan.attributes.append({node.id, plan.marks});
  return plan;
}

ManualRefused manualFailureOutcome(const ManualSession& session, ExpansionFailure failure, const FailureDetail& detail) {
  switch (failure) {
    case ExpansionFailure::timeout: return {QStringLiteral("The model took too long to answer. Try again."), std::nullopt};
    case ExpansionFailure::undecided:
    case ExpansionFailure::rejected:
    case ExpansionFailure::budget:
      return {QStringLiteral("The model did not settle on what is beneath this node. Try again."), std::nullopt};
    case ExpansionFailure::error: {
      // describeModelError needs the raised error; when there is none, or the detail already
      // carries text, a general sentence is used.
      if (detail.text || !detail.error) return {QStringLiteral("The model or its server stopped answering."), std::nullopt};
      const FailureText text =
          describeModelError(detail.error, effectiveBaseUrl(session.settings), session.settings.providerId, session.settings.apiKey);
      return {text.message, text.detail};
    }
    case ExpansionFailure::unsupportedModel:
    // These two leave the switch for the shared sentence below, which depends on the model's name
    // and the settings.
    case ExpansionFailure::unavailable: break;
  }
  return {failureSentence(enumName(failure), detail, session.modelName, session.settings).value_or(QString()), std::nullopt};
}

std::optional<AnalysisRunEvent> manualExpansionEvent(const ExpansionMerge& merge, const EditBatchOutcome& outcome,
                                                     const QList<MapNode>& before) {
  // Empty when the merge yields no such event; the caller gets that emptiness back unchanged.
  std::optional<AnalysisRunEvent> event = mergeEvents(merge, outcome, before, true).nodesAdded;
  // The undo history owns the whole batch, so the event names every contribution row it wrote,
  // those of the updated children too.
  if (event && outcome.batch) event->payload["contributions"] = journalTextList(outcome.batch->contributionRowIds());
  return event;
}

// Edits on a new node name it by its key, the same string as the tempId of its add edit. A new
// child with one add, two detail paragraphs, a style and attributes therefore counts once. The
// expanded node counts only if its marks change.
int changedNodeCount(const ManualMergePlan& plan) {
  QSet<QString> nodes;
  for (const MapEdit& edit : plan.merge.edits) {
    const std::optional<QString>& reference = edit.action == MapEditAction::addChild ? edit.tempId : edit.nodeId;
    if (reference) nodes.insert(*reference);
  }
  for (const auto& [reference, changes] : plan.attributes) nodes.insert(reference);
  return int(nodes.size());
}

// The plural is dropped at exactly 1, so 0 reads "0 changes".
QString manualBatchLabel(const QString& title, int changes) {
  return QStringLiteral("Extend \"%1\" from code (%2 change%3)").arg(title).arg(changes).arg(changes == 1 ? "" : "s");
}

} // namespace corvane
