/*
 * Packs an apply result into one `AiEditBatch`, runs it as a single job and hands its marks to the
 * markers. `aiBatchMarks` has to read the result before `pushAiBatch` takes it over. Marks belong
 * to a batch that was saved, so `markAiBatch` comes last.
 */
#include "ai/map/apply/ai_batch_push.h"

#include "ai/map/apply/ai_contribution_rows.h"
#include "ai/map/apply/settled_steps.h"
#include "model/commands/ai_change_markers.h"
#include "model/commands/database_work_queue.h"
#include "model/commands/undo_history.h"

namespace corvane {

AiBatchMarks aiBatchMarks(const QString& sheetId, const MapEditsApplyResult& result) {
  AiBatchMarks marks{sheetId, {}, {}};
  // The four sets overlap, as a created node may also be touched; the target set keeps each id
  // once.
  for (const OrderedIdSet* set : {&result.created, &result.changed, &result.reservedAttributeNodes, &result.touched})
    for (const QString& id : set->ids()) marks.nodeIds.insert(id);
  for (const auto& row : result.contributions) marks.contributionIds.insert(row.id.value());
  return marks;
}

QCoro::Task<std::shared_ptr<AiEditBatch>> pushAiBatch(AppDatabase& database, DatabaseWorkQueue& queue,
                                                      UndoHistory* history, QString label, MapEditsApplyResult result) {
  auto rows = std::make_shared<AiContributionRowsCommand>(database, std::move(result.contributions));
  QList<EditCommandPtr> steps = std::move(result.commands);
  // The row write goes last and is left out when there are no rows; `rows` still exists then and
  // supplies an empty id list.
  if (!rows->rowIds().isEmpty()) steps << rows;
  auto batch = std::make_shared<AiEditBatch>(std::move(label), std::move(steps), std::move(result.afterMeasurer),
                                             rows->rowIds());
  bool saved = false;
  if (history) {
    QCoro::Task<bool> pushing = pushAndSettle(*history, batch);
    saved = co_await std::move(pushing);
  } else {
    // The lambda holds the batch by shared pointer, so it stays alive until the queue has run it.
    QCoro::Task<bool> running = runAndSettle(queue, [batch] { batch->execute(); });
    saved = co_await std::move(running);
  }
  co_return saved ? batch : nullptr;
}

void markAiBatch(AiChangeMarkers& markers, const QString& mapId, const std::shared_ptr<AiEditBatch>& batch,
                 AiBatchMarks marks) {
  markers.setPending(mapId, batch, {{marks.sheetId, {std::move(marks.nodeIds), std::move(marks.contributionIds)}}});
}

} // namespace corvane
