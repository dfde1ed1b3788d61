/*
 * Runs a semantic search as a coroutine that prepares the index, ranks the nodes and publishes
 * each step through setState, which emits the change signal. A run takes a generation number at
 * its start and compares it after each wait, so a newer run, a cancel or the disposal makes it
 * stop without writing its outcome. RunReporter applies the same test to what the search reports
 * during preparation. The shared embedding progress is finished or failed by a run only if that
 * run had begun indexing.
 */
#include "editor/screen/find_in_map_controller.h"

#include "app/log/app_error.h"
#include "app/log/error_kind.h"
#include "app/log/fire_and_forget.h"
#include "app/log/log.h"
#include "articles/search/embedding_progress.h"
#include "editor/screen/find_results_on_canvas.h"

#include <cmath>

namespace corvane {

// Turns what the search reports into the pair's state and the application's embedding progress, as
// long as the run it belongs to is current.
class FindInMapController::RunReporter final : public SemanticSearchReporter {
 public:
  RunReporter(FindInMapController& controller, int generation) : controller_(controller), generation_(generation) {}

  bool stopped() const override { return !controller_.isCurrent(generation_); }
  // Whether indexing took over the embedding progress.
  bool tookProgress() const { return tookProgress_; }

  void modelChosen(const QString& model) override {
    if (stopped()) return;
    controller_.change({.message = QStringLiteral("Preparing semantic index (") + model + QStringLiteral(")...")});
  }

  void indexingStarted(int total) override {
    if (stopped()) return;
    // The callback holds a weak pointer, so the progress notifier does not keep a released
    // controller alive, and the generation check stops an old callback from cancelling a later
    // search.
    tookProgress_ = true;
    // A stop from a progress view is this run's Cancel, as long as it is still the current run.
    controller_.progress_.start(total, [weak = controller_.weak_from_this(), generation = generation_] {
      if (const auto controller = weak.lock(); controller && controller->generation() == generation)
        controller->cancel();
    });
    controller_.change({.indexing = true,
                        .progress = 0.0,
                        .done = 0,
                        .total = total,
                        .message = QStringLiteral("Indexing nodes 0/%1...").arg(total)});
  }

  void indexed(int done, int total) override {
    if (stopped()) return;
    // With nothing to index the share counts as complete, which also avoids dividing by zero; 1 of
    // 3 gives 33 percent.
    const long percent = total > 0 ? std::lround(100.0 * done / total) : 100;
    const QString message = QStringLiteral("Indexing nodes %1/%2 (%3%)").arg(done).arg(total).arg(percent);
    controller_.progress_.indexing(done, total, message);
    controller_.change({.indexing = true,
                        .progress = total > 0 ? double(done) / total : 1.0,
                        .done = done,
                        .total = total,
                        .message = message});
  }

  void indexingFinished() override {
    if (stopped()) return;
    // Only the indexing flag falls here; the searching flag stays set, so the state remains busy
    // through the ranking.
    controller_.change({.indexing = false, .progress = 1.0, .message = QStringLiteral("Semantic index updated")});
  }

 private:
  FindInMapController& controller_;
  int generation_;
  bool tookProgress_ = false;
};

FindInMapController::FindInMapController(QString mapId, QString sheetId, std::unique_ptr<SemanticSearch> search,
                                         SheetNodesSource nodes, EmbeddingProgressNotifier& progress)
    : mapId_(std::move(mapId)),
      sheetId_(std::move(sheetId)),
      search_(std::move(search)),
      nodes_(std::move(nodes)),
      progress_(progress) {}

FindInMapController::~FindInMapController() = default;

QCoro::Task<> FindInMapController::run(QString query, bool keepSelection) {
  // The search may still be waiting when the pair's entry is dropped; it must find both alive.
  const std::shared_ptr<FindInMapController> keepAlive = shared_from_this();
  // The number must move on before the cancelled flag is cleared. If run 1 is cancelled, the
  // generation becomes 2 and the next run takes 3, so run 1 still finds itself outdated although
  // the flag is false again.
  const int generation = ++generation_;
  cancelled_ = false;
  const QString trimmed = query.trimmed();
  if (trimmed.isEmpty()) {
    setState(FindInMapState{});
    co_return;
  }
  RunReporter reporter(*this, generation);
  try {
    // The results and selection are left out of this change, so the previous ones stay visible
    // until the new ranking arrives or if the search fails.
    change({.query = query,
            .searching = true,
            .message = QStringLiteral("Preparing semantic index (") + search_->modelName() + QStringLiteral(")..."),
            .error = std::nullopt});
    // The nodes are fetched once, so preparation and ranking work on the same list even if the
    // sheet is edited meanwhile.
    const SemanticSearchRequest request{mapId_, sheetId_, trimmed, nodes_(mapId_, sheetId_)};
    co_await search_->prepare(request, reporter);
    if (!isCurrent(generation)) co_return;

    change({.message = QStringLiteral("Ranking results...")});
    if (reporter.tookProgress()) progress_.ranking();
    const QStringList ranked = co_await search_->rank(request);
    if (!isCurrent(generation)) co_return;

    if (reporter.tookProgress())
      progress_.finish();
    else
      progress_.idle();
    std::optional<int> selected;
    if (keepSelection) {
      // The old selection is looked up in the state before it is replaced below. If its node is
      // not ranked again, nothing is selected, rather than the first result.
      if (const auto previous = state_.selectedResult(); previous && ranked.contains(*previous))
        selected = int(ranked.indexOf(*previous));
    } else if (!ranked.isEmpty()) {
      selected = 0;
    }
    // Built from scratch instead of with change, so both busy flags, the indexing counts and an
    // earlier error return to their defaults.
    setState(FindInMapState{
        .query = query,
        .results = ranked,
        .selectedIndex = selected,
        .message = ranked.isEmpty() ? std::optional(QStringLiteral("No semantic matches")) : std::nullopt});
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    // An outdated run may fail after a newer one has begun, so its error goes to the log and
    // leaves the state alone.
    if (!isCurrent(generation)) {
      Log::warn(QStringLiteral("[search] an abandoned semantic search stopped"),
                {ErrorLogField(QStringLiteral("err"), error)});
      co_return;
    }
    Log::error(QStringLiteral("[search] semantic search failed"), {}, error, describeError(error).stackTrace);
    const QString text = errorText(error);
    if (reporter.tookProgress()) progress_.fail(text);
    change({.searching = false,
            .indexing = false,
            .message = std::nullopt,
            .error = QStringLiteral("Semantic search failed: ") + text});
  }
}

void FindInMapController::submit(const QString& query) {
  // While a search is still busy, the same query starts it again instead of stepping through the
  // older results.
  if (query.trimmed() == state_.query.trimmed() && state_.hasResults() && !state_.busy()) {
    next();
    return;
  }
  fireAndForget(run(query));
}

void FindInMapController::next() {
  const int count = int(state_.results.size());
  if (count == 0) return;
  // Without a selection this starts at index 0, and from index 4 of 5 it wraps to 0.
  change({.selectedIndex = (state_.selectedIndex.value_or(-1) + 1) % count});
}

void FindInMapController::previous() {
  const int count = int(state_.results.size());
  if (count == 0) return;
  // Adding the count keeps the sum from going negative: with 5 results, index 0 gives 4, and so
  // does no selection.
  change({.selectedIndex = (state_.selectedIndex.value_or(0) + count - 1) % count});
}

void FindInMapController::cancel() {
  cancelled_ = true;
  // Moving on before progress_.cancel() also means that a stop callback invoked from there finds
  // another generation and does not enter this method again.
  ++generation_;
  if (!state_.busy()) return;
  // This must be read before the change below resets the indexing flag.
  if (state_.indexing) progress_.cancel();
  change({.searching = false, .indexing = false, .message = QStringLiteral("Operation canceled")});
}

void FindInMapController::clear() {
  cancel();
  setState(FindInMapState{});
}

void FindInMapController::dropUnpositionedResults(const std::function<bool(const QString&)>& positioned) {
  if (const auto narrowed = findResultsOnCanvas(state_, positioned); narrowed.writtenBack)
    setState(*narrowed.writtenBack);
}

void FindInMapController::dispose() {
  disposed_ = true;
  ++generation_;
}

void FindInMapController::setState(FindInMapState next) {
  // An equal state emits nothing, so listeners hear only real changes.
  if (next == state_) return;
  state_ = std::move(next);
  emit stateChanged();
}

} // namespace corvane
