/*
 * Runs one indexing pass over a map: it brings the index to the model's version, reads the nodes
 * without a vector, loads an embedder and hands the rows to indexNodeRows. PassReporter links the
 * caller's two callbacks to that work and keeps the count from which the result is judged.
 * Exceptions are caught and turned into a result after the embedder has been given up.
 */
#include "analysis/engine/index/map_indexing.h"

#include "app/log/log.h"
#include "app/log/log_fields.h"
#include "articles/search/embedding_worker.h"
#include "articles/search/node_embedding_rows.h"
#include "articles/search/semantic_search.h"
#include "articles/search/sheet_indexing.h"

#include <stdexcept>

namespace corvane {

QString enumName(AnalysisIndexEnd end) {
  switch (end) {
    case AnalysisIndexEnd::done:
      return QStringLiteral("done");
    case AnalysisIndexEnd::skipped:
      return QStringLiteral("skipped");
    case AnalysisIndexEnd::failed:
      return QStringLiteral("failed");
  }
  return {};
}

namespace {

// The cancel check and progress of a pass in the shape the search's indexing reports in.
class PassReporter final : public SemanticSearchReporter {
 public:
  PassReporter(const IndexProgress& progress, const IndexCancelCheck& cancelled) : progress_(progress), cancelled_(cancelled) {}

  bool stopped() const override { return cancelled_ && cancelled_(); }
  void indexingStarted(int) override {}
  void indexed(int done, int total) override {
    // Kept even when there is no progress callback, because the pass's end is decided from this
    // count.
    indexed_ = done;
    if (progress_) progress_(done, total);
  }
  void indexingFinished() override {}

  int indexedCount() const { return indexed_; }

 private:
  // References only: the reporter must not outlive the callbacks, which here are parameters held
  // in the coroutine's frame.
  const IndexProgress& progress_;
  const IndexCancelCheck& cancelled_;
  int indexed_ = 0;
};

} // namespace

QCoro::Task<AnalysisIndexResult> indexMapNodes(MapIndexServices services, QString mapId, QString model, IndexProgress progress,
                                               IndexCancelCheck cancelled) {
  PassReporter reporter(progress, cancelled);
  // A pass already cancelled ends before the index version or any row is touched.
  if (reporter.stopped()) co_return AnalysisIndexResult{AnalysisIndexEnd::skipped, 0, 0};
  std::shared_ptr<TextEmbedder> embedder;
  int total = 0;
  std::exception_ptr failure;
  AnalysisIndexResult result;
  try {
    QCoro::Task<> versioning = ensureEmbeddingIndexVersion(services.settings, services.database, services.index, model);
    co_await versioning;
    QCoro::Task<QList<NodeEmbeddingRow>> reading = unembeddedNodesOfMap(services.database, mapId);
    QList<NodeEmbeddingRow> rows = co_await reading;
    // Taken now because the rows are moved away below, while the result and the failure log still
    // need the total.
    total = int(rows.size());
    if (total > 0) {
      // Sent before the model loads, so a slow load already shows. In an AnalysisIndexer job this
      // is the report that tries to claim the shared progress.
      if (progress) progress(0, total);
      embedder = services.createEmbedder(model);
      QCoro::Task<bool> loading = loadOnWorker(embedder);
      // Thrown so that a refused load takes the same cleanup and logging path as other failures.
      if (!co_await loading) throw std::runtime_error("the embedding model did not load");
      NodeInFlight inFlight;
      const SheetIndexTarget target{services.database, services.queue, services.index, inFlight};
      QCoro::Task<> embedding = indexNodeRows(target, embedder, model, std::move(rows), reporter);
      co_await embedding;
    }
    // A short count means the work stopped early: 5 of 8 is skipped, 8 of 8 is done. With no rows,
    // 0 equals 0 and the pass is done without an embedder being created.
    result = {reporter.indexedCount() == total ? AnalysisIndexEnd::done : AnalysisIndexEnd::skipped, reporter.indexedCount(),
              total};
  } catch (...) {
    failure = std::current_exception();
  }
  // Placed after the try block so that it runs on success and failure alike.
  disposeOnWorker(std::move(embedder));
  const int indexed = reporter.indexedCount();
  if (failure) {
    // An error that arrives once the pass is cancelled counts as the cancel, so it is not logged
    // as a failure.
    if (reporter.stopped()) co_return AnalysisIndexResult{AnalysisIndexEnd::skipped, indexed, total};
    Log::warn(QStringLiteral("[analysis] search indexing failed"),
              {ErrorLogField(QStringLiteral("err"), failure), CountLogField(QStringLiteral("indexed"), indexed),
               CountLogField(QStringLiteral("total"), total)});
    co_return AnalysisIndexResult{AnalysisIndexEnd::failed, indexed, total};
  }
  if (result.end == AnalysisIndexEnd::done)
    Log::debug(QStringLiteral("[analysis] map indexed for search"),
               {IdLogField(QStringLiteral("model"), model), CountLogField(QStringLiteral("indexed"), indexed)});
  else
    Log::debug(QStringLiteral("[analysis] search indexing skipped"),
               {CountLogField(QStringLiteral("indexed"), indexed), CountLogField(QStringLiteral("total"), total)});
  co_return result;
}

} // namespace corvane
