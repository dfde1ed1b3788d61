/*
 * Keeps the single progress value behind the run panel and hands it to every listener after a
 * change. Run events move the phase forward until the run has ended; indexing reports are taken up
 * only from then on. stop() and skipIndexing() update the value first and then call the engine
 * through hooks. After disposal none of these paths changes or publishes anything.
 */
#include "analysis/engine/run/analysis_progress.h"

#include <algorithm>
#include <utility>

namespace corvane {

AnalysisProgressNotifier::AnalysisProgressNotifier(QString projectName, QString modelId, Hooks hooks) : hooks_(std::move(hooks)) {
  progress_.projectName = std::move(projectName);
  progress_.modelId = std::move(modelId);
}

int AnalysisProgressNotifier::addListener(Listener listener) {
  // Ids count up from 1 and are not reused, so a stale id cannot remove a later listener.
  listeners_.push_back(Entry{++nextListener_, std::move(listener)});
  return nextListener_;
}

void AnalysisProgressNotifier::removeListener(int id) {
  const auto found = std::find_if(listeners_.begin(), listeners_.end(), [id](const Entry& entry) { return entry.id == id; });
  if (found == listeners_.end()) return;
  // While listeners are told, one is only marked: it may be the one running.
  if (publishing_ > 0)
    found->removed = true;
  else
    listeners_.erase(found);
}

void AnalysisProgressNotifier::publish() {
  ++publishing_;
  // The size is read afresh on each step, so a listener added during the pass is told in that same
  // pass. An index is used because adding to a deque invalidates its iterators.
  for (size_t i = 0; i < listeners_.size(); ++i)
    if (!listeners_[i].removed) listeners_[i].listener(progress_);
  // A listener may trigger another publish. Only the outermost one erases marked entries;
  // otherwise the indexes of the outer loop would shift.
  if (--publishing_ == 0) std::erase_if(listeners_, [](const Entry& entry) { return entry.removed; });
}

void AnalysisProgressNotifier::handle(const RunEvent& event) {
  if (disposed_ || progress_.phase == AnalysisPanelPhase::ended) return;
  // The first event of any kind starts the clock; later ones keep that time.
  if (!progress_.startedAt) progress_.startedAt = hooks_.now();
  progress_.counts = event.counts;
  switch (event.kind) {
    case RunEvent::Kind::runStarted:
      progress_.phase = AnalysisPanelPhase::started;
      progress_.resumed = event.resumed;
      break;
    case RunEvent::Kind::digestStarted:
      progress_.phase = AnalysisPanelPhase::digest;
      break;
    case RunEvent::Kind::digestDone:
      progress_.phase = AnalysisPanelPhase::surveyed;
      break;
    case RunEvent::Kind::nodeStarted:
      progress_.phase = AnalysisPanelPhase::expanding;
      if (event.target) progress_.currentTitle = event.target->title;
      progress_.attempt = event.attempt;
      break;
    case RunEvent::Kind::nodeDone:
      progress_.phase = AnalysisPanelPhase::expanding;
      // Fills the title only when no nodeStarted has set one.
      if (progress_.currentTitle.isEmpty() && event.node) progress_.currentTitle = event.node->target.title;
      break;
    case RunEvent::Kind::runEnded:
      progress_.phase = AnalysisPanelPhase::ended;
      progress_.outcome = event.outcome;
      progress_.endedAt = hooks_.now();
      progress_.stopping = false;
      if (event.outcome && event.outcome->state == AnalysisRunState::failed && hooks_.failureMessage) {
        std::optional<QString> message = hooks_.failureMessage(*event.outcome);
        if (message && !message->isEmpty()) progress_.failureMessage = std::move(message);
      }
      break;
  }
  publish();
}

void AnalysisProgressNotifier::stop() {
  if (disposed_ || progress_.phase == AnalysisPanelPhase::ended || progress_.stopping) return;
  // Set before publishing and before the hook, so a listener that calls stop() again returns at
  // the check above.
  progress_.stopping = true;
  publish();
  if (hooks_.stopRun) hooks_.stopRun();
}

void AnalysisProgressNotifier::skipIndexing() {
  if (disposed_ || !progress_.indexing) return;
  progress_.indexing = false;
  progress_.indexUnfinished = true;
  publish();
  if (hooks_.cancelIndexing) hooks_.cancelIndexing();
}

void AnalysisProgressNotifier::indexingProgress(int done, int total) {
  // Indexing follows the run, so a report before the ended phase is ignored.
  if (disposed_ || progress_.phase != AnalysisPanelPhase::ended) return;
  progress_.indexing = true;
  progress_.indexed = done;
  progress_.indexTotal = total;
  progress_.indexFailed = false;
  publish();
}

void AnalysisProgressNotifier::indexingEnded(bool failed, bool finished) {
  if (disposed_) return;
  progress_.indexing = false;
  progress_.indexFailed = failed;
  // Once set, the flag stays: after a skip, even an end reported as finished leaves it true.
  progress_.indexUnfinished = progress_.indexUnfinished || !finished;
  publish();
}

void AnalysisProgressNotifier::dispose() {
  disposed_ = true;
  disconnect(subscription_);
}

} // namespace corvane
