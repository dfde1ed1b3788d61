#include "analysis/runs/revert/revert_plan.h"

#include "analysis/engine/hashes/analysis_hash.h"
#include "analysis/engine/hashes/field_hashes.h"
#include "analysis/runs/formats/folder_name.h"
#include "analysis/runs/journal/analysis_journal.h"
#include "analysis/runs/journal/journal_json.h"
#include "analysis/runs/journal/run_change_summary.h"
#include "analysis/runs/journal/user_touches.h"
#include "model/reserved_attributes.h"
#include "model/subtree_ids.h"
#include "storage/store/app_database.h"
#include "storage/store/id_chunks.h"
#include "view/canvas/analysis_marks.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace corvane {

namespace {

std::optional<QString> textOf(const JournalJson& value) {
  if (!value.is_string()) return std::nullopt;
  return QString::fromStdString(value.get<std::string>());
}

// A before value of the journal: none when the run did not record the field.
const JournalJson* beforeValue(const UpdatedNodeRecord& record, const char* field) {
  const auto found = record.before.find(field);
  return found == record.before.end() ? nullptr : &*found;
}

// The role a node had before the run; the run records a node without one as the empty text.
std::optional<QString> beforeRole(const UpdatedNodeRecord& record) {
  const JournalJson* role = beforeValue(record, "role");
  std::optional<QString> text = role ? textOf(*role) : std::nullopt;
  if (text && text->isEmpty()) return std::nullopt;
  return text;
}

// The texts of a recorded list as a JSON list column; "[]" for anything else.
QString textListColumn(const JournalJson* value) {
  QStringList texts;
  if (value && value->is_array())
    for (const JournalJson& entry : *value)
      if (const auto text = textOf(entry)) texts << *text;
  return journalJsonText(journalTextList(texts));
}

// Whole seconds: a node written in the run's first second may carry a creation time rounded
// down below the run's start.
qint64 wholeSecondMs(const QDateTime& at) {
  const qint64 ms = at.toMSecsSinceEpoch();
  return ms - (((ms % 1000) + 1000) % 1000);
}

// Works out one plan over the run's journal and the map document read once.
class RevertPlanner {
 public:
  RevertPlanner(AppDatabase& database, AnalysisRunSnapshot snapshot, RunChangeSummary changes, MapDocument document)
      : database_(database), snapshot_(std::move(snapshot)), changes_(std::move(changes)), document_(std::move(document)) {}

  RevertPlan plan() {
    plan_.runId = snapshot_.run.id;
    plan_.mapId = snapshot_.run.mapId;
    plan_.name = folderBaseName(snapshot_.run.rootPath);
    index();
    collectCandidates();
    userTouched_ = nodesTouchedByUser(database_, candidateNodes(), changes_.addedEdges);
    placeMovedNodesBack();
    for (const QString& id : candidateOrder_) mustStay(id);
    collectRemovals();
    rewriteKeptAttributes();
    restoreMarks();
    restoreUpdatedFields();
    collectContributions();
    return std::move(plan_);
  }

 private:
  void index() {
    for (const MapSheet& sheet : document_.sheets) sheetRoots_.insert(sheet.rootNodeId);
    nodes_.reserve(document_.nodes.size());
    for (const MapNode& node : document_.nodes) nodes_.insert(node.id, &node);
    for (const AnalysisRunNode& node : snapshot_.nodes) runNodes_.insert(node.key, &node);
  }

  bool isCandidate(const QString& id) const { return candidates_.contains(id); }

  void addCandidate(const AddedNodeRecord& record) {
    candidates_.insert(record.nodeId, record);
    candidateOrder_ << record.nodeId;
  }

  // What the run's events say it added, then what carries this run's mark without the events
  // saying so (a run that stopped between its map write and its journal write).
  void collectCandidates() {
    for (const MapNode& node : document_.nodes) {
      const auto added = changes_.addedNodes.constFind(node.id);
      if (added != changes_.addedNodes.cend() && !sheetRoots_.contains(node.id)) addCandidate(*added);
    }
    QSet<QString> touched;
    for (auto it = changes_.updatedNodes.cbegin(); it != changes_.updatedNodes.cend(); ++it) touched.insert(it.key());
    for (auto it = changes_.movedNodes.cbegin(); it != changes_.movedNodes.cend(); ++it) touched.insert(it.key());
    for (auto it = changes_.markedNodes.cbegin(); it != changes_.markedNodes.cend(); ++it) touched.insert(it.key());
    const qint64 runStartMs = wholeSecondMs(snapshot_.run.startedAt);
    for (const MapNode& node : document_.nodes) {
      if (isCandidate(node.id) || sheetRoots_.contains(node.id) || changes_.stackOwnedNodes.contains(node.id)) continue;
      if (node.attributeValue(analysis_attribute::manual)) continue;
      if (node.attributeValue(analysis_attribute::runId) != plan_.runId || touched.contains(node.id)) continue;
      if (node.createdAt.toMSecsSinceEpoch() < runStartMs) continue;
      addCandidate({node.id, node.attributeValue(analysis_attribute::key).value_or(QString()), std::nullopt});
    }
  }

  QList<MapNode> candidateNodes() const {
    QList<MapNode> list;
    list.reserve(candidateOrder_.size());
    for (const QString& id : candidateOrder_) list << *nodes_.value(id);
    return list;
  }

  // A node the run moved goes back under its origin while it still sits where the run put it;
  // the tree the plan walks is the one after those moves.
  void placeMovedNodesBack() {
    parentAfter_.reserve(document_.nodes.size());
    for (const MapNode& node : document_.nodes)
      if (node.parentId) parentAfter_.insert(node.id, *node.parentId);
    for (const MapNode& node : document_.nodes) {
      const auto moved = changes_.movedNodes.constFind(node.id);
      if (moved == changes_.movedNodes.cend() || isCandidate(node.id) || !moved->from) continue;
      if (node.parentId != moved->to || !nodes_.contains(*moved->from)) continue;
      parentAfter_.insert(node.id, *moved->from);
      plan_.columnRestores[node.id].insert(QStringLiteral("parent_id"), *moved->from);
    }
    for (const MapNode& node : document_.nodes) {
      const auto parent = parentAfter_.constFind(node.id);
      if (parent != parentAfter_.cend()) children_[*parent] << node.id;
    }
  }

  bool wasEditedSinceRun(const MapNode& node, const AddedNodeRecord& record) const {
    if (userTouched_.contains(node.id)) return true;
    if (record.hash) return analysisFieldsEdited(FieldHashes::parse(*record.hash), node);
    const AnalysisRunNode* runNode = runNodes_.value(record.key);
    if (!runNode) return true;
    return node.text != runNode->title || !node.noteHtml.value_or(QString()).isEmpty();
  }

  // Decides for the candidate and its branch, depth first with a stack of its own (a legal map
  // nests deeper than the call stack allows). A node stays when the user edited it or it holds
  // a node that stays; a node that is no candidate always stays. A node is marked "does not
  // stay" while its branch is worked out, so a cycle ends at it.
  void mustStay(const QString& start) {
    struct Frame {
      QString id;
      qsizetype nextChild = 0;
      bool held = false;
    };
    if (memo_.contains(start)) return;
    QList<Frame> stack;
    memo_.insert(start, false);
    stack.append({start});
    while (!stack.isEmpty()) {
      Frame& frame = stack.last();
      const QStringList& kids = children_.value(frame.id);
      if (frame.nextChild < kids.size()) {
        const QString& child = kids[frame.nextChild++];
        const auto known = memo_.constFind(child);
        if (known != memo_.cend()) {
          frame.held = frame.held || *known;
        } else if (!isCandidate(child)) {
          memo_.insert(child, true);
          frame.held = true;
        } else {
          memo_.insert(child, false);
          stack.append({child});
        }
        continue;
      }
      const MapNode& node = *nodes_.value(frame.id);
      if (wasEditedSinceRun(node, candidates_.value(frame.id)))
        plan_.kept.insert(frame.id, RevertKeepReason::edited);
      else if (frame.held)
        plan_.kept.insert(frame.id, RevertKeepReason::holdsKept);
      const bool stays = plan_.kept.contains(frame.id);
      memo_.insert(frame.id, stays);
      stack.removeLast();
      if (!stack.isEmpty()) stack.last().held = stack.last().held || stays;
    }
  }

  void collectRemovals() {
    for (const QString& id : candidateOrder_) {
      if (plan_.kept.contains(id)) continue;
      const auto parent = parentAfter_.constFind(id);
      if (parent != parentAfter_.cend() && isCandidate(*parent) && !plan_.kept.contains(*parent)) continue;
      plan_.removalRoots << id;
      // The branch in the tree after the moves, each node counted once.
      plan_.removedCount += int(subtreeIds(id, children_).size());
    }
  }

  void rewriteKeptAttributes() {
    for (const QString& id : candidateOrder_) {
      if (!plan_.kept.contains(id)) continue;
      const NodeAttributeList& list = nodes_.value(id)->attributes;
      const NodeAttributeList visible = visibleAttributes(list);
      if (visible.size() != list.size()) plan_.attributeRewrites.insert(id, {visible, list});
    }
  }

  // Nodes of the map the run did not add, in document order, that the given part of the
  // summary names.
  template <class Records, class Use> void forEachChangedNode(const Records& records, Use use) const {
    for (const MapNode& node : document_.nodes) {
      const auto found = records.constFind(node.id);
      if (found != records.cend() && !isCandidate(node.id)) use(node, *found);
    }
  }

  // A mark goes back to what it was only while it still holds what the run set.
  void restoreMarks() {
    forEachChangedNode(changes_.markedNodes, [&](const MapNode& node, const QHash<QString, MarkedAttributeRecord>& marks) {
      QStringList keys = marks.keys();
      std::sort(keys.begin(), keys.end());
      ReservedAttributeChanges back;
      for (const QString& key : keys) {
        // Only reserved keys are the run's to set; a journal naming another is not followed.
        if (!isReservedAttributeKey(key)) continue;
        const MarkedAttributeRecord mark = marks.value(key);
        if (node.attributeValue(key) == mark.set && mark.before != mark.set) back.append({key, mark.before});
      }
      if (!back.isEmpty()) plan_.attributeRewrites.insert(node.id, {setReservedAttributes(node.attributes, back), node.attributes});
    });
  }

  // A field goes back to its value before the run only while it still holds what the run wrote.
  void restoreUpdatedFields() {
    forEachChangedNode(changes_.updatedNodes, [&](const MapNode& node, const UpdatedNodeRecord& record) {
      const FieldHashes after = FieldHashes::parse(record.afterHash.value_or(QString()));
      RevertColumns columns;
      if (const JournalJson* text = beforeValue(record, "text"); text && after.t == analysisHash(collapseWhitespace(node.text))) {
        // A before value that is no text says nothing of what the text was: it stays.
        if (const auto before = textOf(*text)) columns.insert(QStringLiteral("node_text"), *before);
      }
      if (const JournalJson* detail = beforeValue(record, "detail");
          detail && after.d == analysisHash(detailHashText(node.detailHtml.value_or(QString()))))
        columns.insert(QStringLiteral("detail_html"), textOf(*detail));
      const JournalJson* style = beforeValue(record, "style");
      if (style && record.afterStyle && journalJsonText(node.style.toJson()) == *record.afterStyle) {
        columns.insert(QStringLiteral("style_json"), textOf(*style));
        columns.insert(QStringLiteral("icons_json"), textListColumn(beforeValue(record, "icons")));
        columns.insert(QStringLiteral("tags_json"), textListColumn(beforeValue(record, "tags")));
        const auto pending = plan_.attributeRewrites.constFind(node.id);
        const NodeAttributeList& base = pending != plan_.attributeRewrites.cend() ? pending->newList : node.attributes;
        const ReservedAttributeChanges roleBack{{analysis_attribute::role, beforeRole(record)}};
        plan_.attributeRewrites.insert(node.id, {setReservedAttributes(base, roleBack), node.attributes});
      }
      if (columns.isEmpty()) return;
      RevertColumns& restores = plan_.columnRestores[node.id];
      for (auto it = columns.cbegin(); it != columns.cend(); ++it) restores.insert(it.key(), it.value());
    });
  }

  // A candidate's contributions go with its branch when it is removed and stay with it when it
  // is kept; only those on other nodes are deleted on their own.
  void collectContributions() {
    if (changes_.contributionIds.isEmpty()) return;
    QStringList ids(changes_.contributionIds.cbegin(), changes_.contributionIds.cend());
    std::sort(ids.begin(), ids.end());
    for (const QStringList& slice : store::idChunks(ids)) {
      const sql::SqlArgs args(slice.cbegin(), slice.cend());
      database_.connection().forEachRow(
          QStringLiteral("SELECT id, node_id FROM ai_contributions WHERE id IN (") + store::placeholders(slice.size()) + u')', args,
          [&](const sql::Statement& row) {
            if (!isCandidate(row.text(1))) plan_.contributionIds << row.text(0);
          });
    }
  }

  AppDatabase& database_;
  const AnalysisRunSnapshot snapshot_;
  const RunChangeSummary changes_;
  const MapDocument document_;

  QSet<QString> sheetRoots_;
  QHash<QString, const MapNode*> nodes_;
  QHash<QString, const AnalysisRunNode*> runNodes_;
  QHash<QString, AddedNodeRecord> candidates_;
  QStringList candidateOrder_;
  QSet<QString> userTouched_;
  QHash<QString, QString> parentAfter_;
  QHash<QString, QStringList> children_;
  QHash<QString, bool> memo_;
  RevertPlan plan_;
};

} // namespace

std::optional<RevertPlan> buildRevertPlan(AppDatabase& database, const QString& runId) {
  AnalysisJournal journal(database);
  std::optional<AnalysisRunSnapshot> snapshot = journal.readRun(runId);
  if (!snapshot || snapshot->run.mapId.isEmpty() || !database.getMapRow(snapshot->run.mapId)) return std::nullopt;
  RunChangeSummary changes = readRunChangeSummary(journal, runId);
  MapDocument document = database.loadMapDocument(snapshot->run.mapId);
  return RevertPlanner(database, std::move(*snapshot), std::move(changes), std::move(document)).plan();
}

} // namespace corvane
