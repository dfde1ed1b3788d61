/*
 * Turns one applied merge into the records the journal keeps. The merge plan says what was
 * intended, the outcome says which nodes and rows resulted, and the earlier nodes supply the old
 * values. Additions are paired with created nodes by position and become a single event, while
 * updates are looked up by node id and become one event each. The events are only built and
 * returned here, so the caller decides what happens to them.
 */
#include "analysis/engine/merge/merge_events.h"

#include "analysis/runs/journal/journal_json.h"
#include "app/log/errors.h"
#include "view/canvas/analysis_marks.h"
#include "view/canvas/node_appearance.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace corvane {

namespace {

QString styleText(const NodeStyle& style) { return journalJsonText(style.toJson()); }

bool changes(const NodeUpdate& update, ReconcileField field) {
  return std::any_of(update.changes.begin(), update.changes.end(), [field](const FieldChange& change) { return change.field == field; });
}

// Linear search in which the first match wins. A key without an entry gives none, so an added node
// can be journalled without a hash.
template <class Pairs> std::optional<QString> valueFor(const Pairs& pairs, const QString& first) {
  for (const auto& [key, value] : pairs)
    if (key == first) return value;
  return std::nullopt;
}

} // namespace

MergeEvents mergeEvents(const ExpansionMerge& merge, const EditBatchOutcome& outcome, const QList<MapNode>& before,
                        bool stackOwned) {
  MergeEvents events;
  // The skipped numbers are positions in the whole edit list, so the loop has to count edits of
  // every action. With edits addChild a, another action, addChild b and skipped {2}, only a
  // remains and one created node is expected.
  const QSet<int> skipped(outcome.skipped.begin(), outcome.skipped.end());
  QStringList addedKeys;
  for (int i = 0; i < merge.edits.size(); ++i) {
    const MapEdit& edit = merge.edits[i];
    if (edit.action == MapEditAction::addChild && !skipped.contains(i)) addedKeys << edit.tempId.value_or(QString());
  }
  // Must come before the pairing below, which reads createdInOrder at every position of addedKeys.
  if (addedKeys.size() != outcome.createdInOrder.size())
    throw StateError(QStringLiteral("The applier added %1 nodes for %2 children.")
                         .arg(outcome.createdInOrder.size())
                         .arg(addedKeys.size()));

  if (!addedKeys.isEmpty()) {
    QList<AddedNodeEntry> nodes;
    QStringList contributions;
    for (qsizetype i = 0; i < addedKeys.size(); ++i) {
      const QString& id = outcome.createdInOrder[i];
      events.createdNodes.append({addedKeys[i], id});
      nodes.append({addedKeys[i], id, valueFor(merge.newHashes, addedKeys[i])});
      contributions << outcome.contributionRowsOfNode.value(id);
    }
    // Sorted so that the event lists the edges in one order, whatever order the relations come in.
    QStringList edges(outcome.relations.begin(), outcome.relations.end());
    std::sort(edges.begin(), edges.end());
    events.nodesAdded = nodesAddedEvent(merge.parentKey.value_or(QString()), merge.parentId, nodes, contributions, edges, stackOwned);
  }

  QHash<QString, const MapNode*> old;
  // The pointers lead into the caller's list, which must stay unchanged while this lookup is in
  // use.
  for (const MapNode& node : before) old.insert(node.id, &node);
  for (const NodeUpdate& update : merge.summary.updated) {
    const bool title = changes(update, ReconcileField::title);
    const bool detail = changes(update, ReconcileField::detail);
    const bool role = changes(update, ReconcileField::role);
    const MapNode* node = old.value(update.nodeId);
    // An update of only evidence, hash or run yields no event, nor does one whose node was not
    // there before the batch.
    if ((!title && !detail && !role) || !node) continue;
    JournalJson was{{"text", node->text.toStdString()}, {"detail", node->detailHtml.value_or(QString()).toStdString()}};
    std::optional<QString> afterStyle;
    // The old look is recorded only with a role change; a new title alone records just text and
    // detail.
    if (role) {
      was["style"] = styleText(node->style).toStdString();
      was["icons"] = journalTextList(node->icons);
      was["tags"] = journalTextList(node->tags);
      was["role"] = node->attributeValue(analysis_attribute::role).value_or(QString()).toStdString();
      std::optional<QString> newRole;
      for (const FieldChange& change : update.changes)
        if (change.field == ReconcileField::role) newRole = change.value;
      // Stays unset when the new role has no look of its own.
      if (const auto look = analysisRoleStyle(newRole.value_or(QString()))) afterStyle = styleText(look->style);
    }
    const QString afterHash = valueFor(merge.updatedHashes, update.nodeId).value_or(QString());
    events.nodesUpdated << nodeUpdatedEvent(update.key, update.nodeId, was, afterHash, afterStyle,
                                            outcome.contributionRowsOfNode.value(update.nodeId));
  }
  return events;
}

} // namespace corvane
