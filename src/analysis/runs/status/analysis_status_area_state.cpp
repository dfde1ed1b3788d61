/*
 * Holds one map's status flags and runs its actions as coroutines. runAction() marks the area busy
 * and hands over to settle(), which waits for the action and then clears the mark. showMap()
 * raises generation_, which cuts off an action still under way for the map before.
 */
#include "analysis/runs/status/analysis_status_area_state.h"

#include "analysis/runs/actions/analysis_actions.h"

#include <exception>
#include <utility>

namespace corvane {

AnalysisStatusAreaState::AnalysisStatusAreaState(AnalysisActions& actions, QString mapId, QObject* parent)
    : QObject(parent), actions_(actions), mapId_(std::move(mapId)) {}

void AnalysisStatusAreaState::showMap(const QString& mapId) {
  if (mapId == mapId_) return;
  mapId_ = mapId;
  ++generation_;
  bannerShownAgain_ = false;
  busy_ = false;
  message_.reset();
  refreshForMap();
  emit changed();
}

void AnalysisStatusAreaState::showAgain() {
  bannerShownAgain_ = true;
  emit changed();
}

void AnalysisStatusAreaState::refreshForMap() { actions_.lookUpProjectFolder(mapId_); }

QCoro::Task<void> AnalysisStatusAreaState::runAction(Action action) {
  if (busy_) return []() -> QCoro::Task<void> { co_return; }();
  busy_ = true;
  message_.reset();
  emit changed();
  return settle(QPointer(this), generation_, std::move(action));
}

// Static with a QPointer, since the object may be destroyed during the wait; the action is taken
// by value so that its captures last as long as the coroutine.
QCoro::Task<void> AnalysisStatusAreaState::settle(QPointer<AnalysisStatusAreaState> self, int generation, Action action) {
  std::optional<QString> refusal;
  std::exception_ptr failure;
  try {
    QCoro::Task<std::optional<QString>> acting = action();
    refusal = co_await acting;
  } catch (...) {
    failure = std::current_exception();
  }
  // An action started at generation 0 that ends after showMap() made it 1 changes nothing here.
  if (self && self->generation_ == generation) {
    self->busy_ = false;
    if (refusal && !refusal->isEmpty()) self->message_ = std::move(refusal);
    emit self->changed();
  }
  if (failure) std::rethrow_exception(failure);
}

void AnalysisStatusAreaState::dismissBanner(const QString& runId, const std::optional<QString>& sheetId) {
  dismissedRuns_.insert(runId);
  bannerShownAgain_ = false;
  emit changed();
  actions_.dismissBanner(mapId_, sheetId);
}

} // namespace corvane
