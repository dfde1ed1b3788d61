/*
 * Carries an edit list from proposal to saved batch: `applyMapEdits` plans the commands,
 * `pushAiBatch` runs them, and the outcome gathers the ids involved. All that is read from the
 * result is copied out first, because the push takes the result by move.
 */
#include "ai/map/apply/edit_batch.h"

#include "app/log/errors.h"
#include "app/log/log.h"

namespace corvane {

QCoro::Task<EditBatchOutcome> applyEditBatch(AppDatabase& database, std::function<QString(int applied)> label,
                                             EditBatchInput input, const MapDocument& document, NodeMeasurer& measurer,
                                             DatabaseWorkQueue& queue, UndoHistory* history) {
  // No tool papers are passed, so no contribution is of the kind "paper", and no focus node, so an
  // edit whose reference does not resolve is skipped.
  MapEditsApplyResult result = applyMapEdits(database, input.edits, std::nullopt, document, measurer, input.modelName,
                                             input.sheetId,
                                             {.keyAliases = input.keyAliases,
                                              .reservedAttributes = input.reservedAttributes,
                                              .focusNodeId = std::nullopt,
                                              .reflow = AiReflow::sheet});
  EditBatchOutcome outcome;
  outcome.skipped = result.skipped;
  // With no commands there is no job and no row write; the caller gets a null batch and still
  // learns which edits were skipped.
  if (result.commands.isEmpty()) {
    Log::write(QStringLiteral("[apply] batch had nothing to apply"),
               {CountLogField(QStringLiteral("skipped"), result.skipped.size())});
    co_return outcome;
  }
  outcome.relations = result.relations.toSet();
  outcome.reservedAttributeNodes = result.reservedAttributeNodes.toSet();
  outcome.created = result.created.toSet();
  outcome.createdInOrder = result.created.ids();
  outcome.changed = result.changed.toSet();
  outcome.contributedNodes = result.contributedNodes.toSet();
  for (const auto& row : result.contributions) outcome.contributionRowsOfNode[row.nodeId.value()] << row.id.value();
  outcome.marks = aiBatchMarks(input.sheetId, result);
  // Kept apart because both the label and the log line need the count, the latter after the result
  // has been moved away.
  const int applied = result.appliedCount;
  outcome.batch = co_await pushAiBatch(database, queue, history, label(applied), std::move(result));
  // A null batch means here that the job was not saved, unlike the null batch returned above,
  // which means there was nothing to do.
  if (!outcome.batch) throw StateError(QStringLiteral("The AI changes could not be saved"));
  const QStringList& rows = outcome.batch->contributionRowIds();
  outcome.contributionRows = QSet<QString>(rows.begin(), rows.end());
  Log::write(QStringLiteral("[apply] batch applied"),
             {CountLogField(QStringLiteral("applied"), applied), CountLogField(QStringLiteral("skipped"), outcome.skipped.size()),
              FlagLogField(QStringLiteral("pushed"), history != nullptr)});
  co_return outcome;
}

} // namespace corvane
