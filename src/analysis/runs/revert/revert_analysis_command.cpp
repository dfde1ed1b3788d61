/*
 * Reverts one analysis run inside its map and can put it back. Executing checks that the run may
 * still be reverted, builds a fresh plan, writes old column values and attributes back, deletes
 * contributions, removes the added branches and marks the run reverted in the journal. Whatever
 * those steps overwrite or delete is kept in the command's members, and undoing replays them, so
 * an undo depends on the execute before it. Column writes in both directions pass through one
 * translation from column names to a node companion.
 */
#include "analysis/runs/revert/revert_analysis_command.h"

#include "analysis/runs/journal/analysis_journal.h"
#include "analysis/runs/revert/revert_attributes.h"
#include "analysis/runs/revert/revert_texts.h"
#include "app/log/log.h"
#include "app/log/log_fields.h"
#include "model/commands/step_refusal.h"
#include "model/reserved_attributes.h"
#include "storage/store/app_database.h"
#include "storage/store/id_chunks.h"

#include <algorithm>

namespace corvane {

namespace {

const QString kParentId = QStringLiteral("parent_id");
const QString kAttributesJson = QStringLiteral("attributes_json");

// Anything but a text, a null or a number alike, comes back as no value, which the callers write
// as an empty column.
std::optional<QString> textOrNull(const sql::SqlValue& value) {
  if (const auto* text = std::get_if<QString>(&value)) return *text;
  return std::nullopt;
}

// A stored number can arrive as a whole number or a real, so both are accepted: a position held as
// 120 becomes 120.0.
std::optional<double> numberOrNull(const sql::SqlValue& value) {
  if (const auto* real = std::get_if<double>(&value)) return *real;
  if (const auto* whole = std::get_if<qint64>(&value)) return double(*whole);
  return std::nullopt;
}

// Only the number 1 counts as true; null, text and any other number give false, so an empty
// position_manual reads as not placed by hand.
bool isTrue(const sql::SqlValue& value) {
  const std::optional<double> number = numberOrNull(value);
  return number && *number == 1;
}

// The companion that sets exactly the given columns. A node's text that is not a text is left as
// it is rather than emptied: the journal can hold a damaged before value, and the user's text
// must not be lost to it.
schema::NodesCompanion nodeFields(const NodeFieldValues& values, bool& writesAny) {
  schema::NodesCompanion fields;
  // Tells the caller whether the companion carries anything: a list holding only a node_text
  // without a text leaves it false, and the write is then skipped.
  writesAny = false;
  for (const auto& [column, value] : values) {
    bool written = true;
    if (column == kParentId) {
      fields.parentId = textOrNull(value);
    } else if (column == QLatin1String("node_text")) {
      if (const auto text = textOrNull(value))
        fields.nodeText = *text;
      else
        written = false;
    } else if (column == QLatin1String("detail_html")) {
      fields.detailHtml = textOrNull(value);
    } else if (column == QLatin1String("style_json")) {
      fields.styleJson = textOrNull(value);
    } else if (column == QLatin1String("icons_json")) {
      fields.iconsJson = textOrNull(value);
    } else if (column == QLatin1String("tags_json")) {
      fields.tagsJson = textOrNull(value);
    } else if (column == kAttributesJson) {
      fields.attributesJson = textOrNull(value);
    } else if (column == QLatin1String("position_x")) {
      fields.positionX = numberOrNull(value);
    } else if (column == QLatin1String("position_y")) {
      fields.positionY = numberOrNull(value);
    } else if (column == QLatin1String("position_manual")) {
      fields.positionManual = isTrue(value);
    } else {
      // A column name outside this list is passed over and does not count as a write.
      written = false;
    }
    writesAny = writesAny || written;
  }
  return fields;
}

} // namespace

RevertAnalysisCommand::RevertAnalysisCommand(AppDatabase& database, const RevertPlan& previewed)
    : database_(database), runId_(previewed.runId), mapId_(previewed.mapId), name_(previewed.name) {}

QString RevertAnalysisCommand::label() const { return QStringLiteral("Revert analysis of ") + name_; }

bool RevertAnalysisCommand::mapExists() { return database_.getMapRow(mapId_).has_value(); }

// Walks the map's runs until it meets this one, so it relies on the journal listing newer runs
// ahead of older ones. Runs of other sheets and reverted runs are passed over. With runs C, B, A
// on one sheet and C reverted, asking for B gives false, while asking for A gives true because of
// B.
bool RevertAnalysisCommand::wasSheetAnalysedAgain() {
  AnalysisJournal journal(database_);
  const std::optional<AnalysisRun> reverted = journal.runById(runId_);
  if (!reverted) return true;
  for (const AnalysisRun& run : journal.runsOfMap(mapId_)) {
    if (run.id == runId_) return false;
    if (run.sheetId == reverted->sheetId && isNotReverted(run)) return true;
  }
  return false;
}

void RevertAnalysisCommand::execute() {
  // Emptied ahead of the checks, so that a step that returns early or refuses leaves no rows from
  // an earlier execute behind.
  lastPlan_.reset();
  removedBranches_.clear();
  removedContributions_.reset();
  savedColumns_.clear();
  // A job ahead of this one deleted the map: nothing is left to revert.
  if (!mapExists()) return;
  // A newer run of the sheet may have written under the nodes this one added.
  if (wasSheetAnalysedAgain()) throw StepRefusal(revert_text::notLatest);
  AnalysisJournal journal(database_);
  // The dereference relies on the check above, which already refused when the journal has no such
  // run.
  if (!isNotReverted(*journal.runById(runId_))) throw StepRefusal(revert_text::alreadyReverted);
  std::optional<RevertPlan> plan = buildRevertPlan(database_, runId_);
  if (!plan) throw StepRefusal(revert_text::notLatest);

  // Columns go back before any branch is removed: a node the run moved under one of its own added
  // nodes must be back at its origin, or it would be taken out with that branch. A node that also
  // needs new attributes gets both in this one write.
  for (auto it = plan->columnRestores.cbegin(); it != plan->columnRestores.cend(); ++it) {
    const auto rewrite = plan->attributeRewrites.constFind(it.key());
    restoreColumns(it.key(), it.value(),
                   rewrite == plan->attributeRewrites.cend() ? std::nullopt : std::optional(rewrite->newList));
  }
  // The nodes left over need attributes only; those with column restores were handled above and
  // must not be written twice.
  for (auto it = plan->attributeRewrites.cbegin(); it != plan->attributeRewrites.cend(); ++it)
    if (!plan->columnRestores.contains(it.key())) restoreColumns(it.key(), {}, it->newList);
  removeContributions(plan->contributionIds);
  for (const QString& root : plan->removalRoots) {
    RemovedBranchRows removed = database_.removeNodeBranch(root, true);
    if (!removed.isEmpty()) removedBranches_.append(std::move(removed));
  }
  journal.recordReverted(runId_);
  Log::debug(QStringLiteral("[analysis] run reverted"),
             {CountLogField(QStringLiteral("removed"), plan->removedCount), CountLogField(QStringLiteral("kept"), plan->kept.size())});
  lastPlan_ = std::move(plan);
}

void RevertAnalysisCommand::undo() {
  if (!mapExists()) return;
  // The newer run stands on the reverted map; putting the old run back under it would mix the two.
  if (wasSheetAnalysedAgain()) {
    Log::debug(QStringLiteral("[analysis] revert not undone: the sheet was analysed again"));
    throw StepRefusal(revert_text::analysedAgain);
  }
  // Branches return before the columns, since a saved parent_id may point at a node that the
  // revert had removed.
  for (const RemovedBranchRows& removed : removedBranches_) database_.restoreRemovedBranch(removed);
  if (removedContributions_) database_.restoreRemovedBranch(*removedContributions_);
  for (const auto& [nodeId, saved] : savedColumns_) {
    // Changed on a copy, so the saved values stay as the execute stored them.
    NodeFieldValues values = saved;
    // Attributes the user edited since the revert stay; only the analysis's own come back.
    for (auto& [column, value] : values)
      if (column == kAttributesJson)
        value = encodeNodeAttributes(readNodeAttributes(database_, nodeId), parseAttributeList(textOrNull(value)));
    restoreNodeFields(nodeId, values);
  }
  AnalysisJournal(database_).recordRevertUndone(runId_);
  Log::debug(QStringLiteral("[analysis] revert undone"));
  removedBranches_.clear();
  removedContributions_.reset();
  savedColumns_.clear();
}

void RevertAnalysisCommand::restoreColumns(const QString& nodeId, const RevertColumns& columns,
                                           const std::optional<NodeAttributeList>& newList) {
  // Read at the time of the write, because this row supplies both the values saved for undo and
  // the attributes that the new list is combined with.
  const QList<sql::SqlRow> rows = database_.selectRows(QStringLiteral("SELECT * FROM nodes WHERE id = ?"), {nodeId});
  if (rows.isEmpty()) return;
  const sql::SqlRow& row = rows.first();
  NodeFieldValues values;
  for (auto it = columns.cbegin(); it != columns.cend(); ++it)
    values.append({it.key(), it.value() ? sql::SqlValue(*it.value()) : sql::SqlValue()});
  // Back under its old parent the node is placed again by the layout.
  if (columns.contains(kParentId))
    values << std::pair{QStringLiteral("position_x"), sql::SqlValue()} << std::pair{QStringLiteral("position_y"), sql::SqlValue()}
           << std::pair{QStringLiteral("position_manual"), sql::SqlValue(qint64(0))};
  if (newList)
    values.append({kAttributesJson, encodeNodeAttributes(parseAttributeList(textOrNull(row.value(kAttributesJson))), *newList)});
  // Only the first write of a node is saved, as a later one would record values this command had
  // set itself. Execute calls this once per node, so that entry covers every column it writes.
  const bool saved = std::any_of(savedColumns_.cbegin(), savedColumns_.cend(), [&](const auto& entry) { return entry.first == nodeId; });
  if (!saved) {
    NodeFieldValues before;
    // Saves just the columns about to be written, including the position ones added for a move, so
    // undo leaves the node's other columns alone.
    for (const auto& entry : values) before.append({entry.first, row.value(entry.first)});
    savedColumns_.append({nodeId, std::move(before)});
  }
  restoreNodeFields(nodeId, values);
}

void RevertAnalysisCommand::restoreNodeFields(const QString& nodeId, const NodeFieldValues& values) {
  bool writesAny = false;
  const schema::NodesCompanion fields = nodeFields(values, writesAny);
  if (writesAny) database_.writeNodeCompanions(mapId_, {{nodeId, fields}});
}

// The full rows are read before the delete, as undo has nothing else to rebuild them from. They
// are held as a removed branch with contributions alone, which lets undo use the same restore
// call. With no ids the member stays unset and undo skips it.
void RevertAnalysisCommand::removeContributions(const QStringList& ids) {
  if (ids.isEmpty()) return;
  RemovedBranchRows removed;
  for (const QStringList& chunk : store::idChunks(ids))
    removed.aiContributions += database_.selectRows(
        QStringLiteral("SELECT * FROM ai_contributions WHERE id IN (") + store::placeholders(chunk.size()) + QLatin1Char(')'),
        sql::SqlArgs(chunk.begin(), chunk.end()));
  database_.deleteAiContributions(QSet<QString>(ids.cbegin(), ids.cend()));
  removedContributions_ = std::move(removed);
}

} // namespace corvane
