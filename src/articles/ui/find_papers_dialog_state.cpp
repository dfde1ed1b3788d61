/*
 * Runs the paper search and keeps its phase, results and error for the dialog. Each search() takes
 * a new generation number and starts a detached run(), which hands its outcome to settle() only if
 * the state still exists. settle() accepts the outcome only from the latest generation.
 */
#include "articles/ui/find_papers_dialog_state.h"

#include "app/log/fire_and_forget.h"


namespace corvane {

FindPapersDialogState::FindPapersDialogState(QList<WeightedText> texts, bool articleDataOn, FindPapersParts parts, QObject* parent)
    : QObject(parent), texts_(std::move(texts)), parts_(std::move(parts)) {
  if (articleDataOn) {
    // Must come before search(), which returns at once while the phase is off.
    phase_ = Phase::running;
    search();
  }
}

FindPapersDialogState::~FindPapersDialogState() = default;

QString FindPapersDialogState::nodeText() const { return texts_.isEmpty() ? QString() : texts_.first().text; }

void FindPapersDialogState::search() {
  if (phase_ == Phase::off) return;
  const quint64 generation = ++generation_;
  phase_ = Phase::running;
  found_.clear();
  error_ = nullptr;
  // Signalled before the run starts, so listeners see the running phase ahead of any outcome.
  emit changed();
  // The coroutine gets its own copies and a guarded pointer, so it needs no member of this object
  // while suspended.
  fireAndForget(run(QPointer(this), generation, parts_, weightedQuery(texts_)));
}

QCoro::Task<> FindPapersDialogState::run(QPointer<FindPapersDialogState> self, quint64 generation, FindPapersParts parts,
                                         WeightedQuery query) {
  QList<FoundPaper> found;
  std::exception_ptr error;
  try {
    found = co_await findPapers(std::move(parts), query.query, query.weights);
  } catch (...) {
    error = std::current_exception();
  }
  if (!self) co_return;
  if (error) {
    self->settle(generation, Phase::failed, {}, error);
  } else {
    const Phase phase = found.isEmpty() ? Phase::empty : Phase::found;
    self->settle(generation, phase, std::move(found), nullptr);
  }
}

void FindPapersDialogState::settle(quint64 generation, Phase phase, QList<FoundPaper> found, std::exception_ptr error) {
  // A second search raises the generation from 1 to 2; when the first one ends, 1 no longer
  // matches and its outcome is dropped.
  if (generation != generation_) return;
  phase_ = phase;
  found_ = std::move(found);
  error_ = std::move(error);
  emit changed();
}

} // namespace corvane
