#include "ai/map/apply/ai_batch_push.h"

#include "ai/map/apply/ai_contribution_rows.h"
#include "model/commands/ai_change_markers.h"
#include "model/commands/database_work_queue.h"
#include "model/commands/undo_history.h"

#include <coroutine>

namespace corvane {

namespace {

// One answer that a coroutine waits for; given before the wait, the wait does not suspend.
class SavedAnswer {
 public:
  void give(bool saved) {
    saved_ = saved;
    if (waiting_) std::exchange(waiting_, {}).resume();
  }
  bool await_ready() const noexcept { return saved_.has_value(); }
  void await_suspend(std::coroutine_handle<> handle) { waiting_ = handle; }
  bool await_resume() const noexcept { return *saved_; }

 private:
  std::optional<bool> saved_;
  std::coroutine_handle<> waiting_;
};

} // namespace

AiBatchMarks aiBatchMarks(const QString& sheetId, const MapEditsApplyResult& result) {
  AiBatchMarks marks{sheetId, {}, {}};
  for (const OrderedIdSet* set : {&result.created, &result.changed, &result.reservedAttributeNodes, &result.touched})
    for (const QString& id : set->ids()) marks.nodeIds.insert(id);
  for (const auto& row : result.contributions) marks.contributionIds.insert(row.id.value());
  return marks;
}

QCoro::Task<std::shared_ptr<AiEditBatch>> pushAiBatch(AppDatabase& database, DatabaseWorkQueue& queue,
                                                      UndoHistory* history, QString label, MapEditsApplyResult result) {
  auto rows = std::make_shared<AiContributionRowsCommand>(database, std::move(result.contributions));
  QList<EditCommandPtr> steps = std::move(result.commands);
  if (!rows->rowIds().isEmpty()) steps << rows;
  auto batch = std::make_shared<AiEditBatch>(std::move(label), std::move(steps), std::move(result.afterMeasurer),
                                             rows->rowIds());
  auto answer = std::make_shared<SavedAnswer>();
  if (history)
    history->push(batch, [answer](bool saved) { answer->give(saved); });
  else
    queue.enqueue([batch] { batch->execute(); },
                  [answer](DatabaseWorkQueue::Outcome outcome, std::exception_ptr) {
                    answer->give(outcome == DatabaseWorkQueue::Outcome::done);
                  });
  const bool saved = co_await *answer;
  co_return saved ? batch : nullptr;
}

void markAiBatch(AiChangeMarkers& markers, const QString& mapId, const std::shared_ptr<AiEditBatch>& batch,
                 AiBatchMarks marks) {
  markers.setPending(mapId, batch, {{marks.sheetId, {std::move(marks.nodeIds), std::move(marks.contributionIds)}}});
}

} // namespace corvane
