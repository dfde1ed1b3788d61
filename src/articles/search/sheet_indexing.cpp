#include "articles/search/sheet_indexing.h"

#include "articles/embedding/embedding_text.h"
#include "articles/embedding/embedding_vectors.h"
#include "articles/search/embedding_worker.h"
#include "articles/search/node_embedding_rows.h"
#include "articles/search/semantic_search.h"

#include <QCoroFuture>
#include <QPromise>

namespace corvane {

namespace {
// Marks a node in flight until its vector's write ended, however that ends.
class InFlightGuard {
 public:
  explicit InFlightGuard(NodeInFlight& inFlight) {
    promise_.start();
    inFlight.settled = promise_.future();
  }
  ~InFlightGuard() { finish(); }
  QFuture<void> stored() { return promise_.future(); }
  void finish() {
    if (finished_) return;
    finished_ = true;
    promise_.finish();
  }

 private:
  QPromise<void> promise_;
  bool finished_ = false;
};

// Queues the vector's write; kept out of the coroutine so the lambdas' captures are plain copies.
// The node stays in flight until the write ended; a failed write is kept in `writeFailure`.
void queueVector(SheetIndexTarget target, const NodeEmbeddingRow& row, const std::vector<float>& vector,
                 const QString& model, std::shared_ptr<InFlightGuard> node,
                 std::shared_ptr<std::exception_ptr> writeFailure) {
  EmbeddingIndexState* index = &target.index;
  storeNodeEmbedding(target.queue, row, embeddingToBytes(vector), [index, model] { return index->model == model; },
                     [node, writeFailure](std::exception_ptr error) {
                       if (error && !*writeFailure) *writeFailure = error;
                       node->finish();
                     });
}
QString embeddingTextOf(const QString& model, const NodeEmbeddingRow& row) {
  return nodeTextForEmbedding(model, row.nodeText, row.noteHtml.value_or(QString()), row.detailHtml.value_or(QString()));
}
} // namespace

QCoro::Task<bool> indexSheetNodes(SheetIndexTarget target, std::shared_ptr<TextEmbedder> embedder, QString model,
                                  QString sheetId, SemanticSearchReporter& reporter) {
  // Looped: while an older run stores one node, its next may already be on the worker.
  while (target.inFlight.settled.isRunning()) co_await target.inFlight.settled;
  if (reporter.stopped()) co_return false;
  QList<NodeEmbeddingRow> rows = co_await unembeddedNodesOfSheet(target.database, sheetId);
  if (rows.isEmpty()) co_return false;
  reporter.indexingStarted(int(rows.size()));
  co_await indexNodeRows(target, std::move(embedder), std::move(model), std::move(rows), reporter);
  co_return true;
}

QCoro::Task<> indexNodeRows(SheetIndexTarget target, std::shared_ptr<TextEmbedder> embedder, QString model,
                            QList<NodeEmbeddingRow> rows, SemanticSearchReporter& reporter) {
  const qsizetype total = rows.size();
  // A write that failed is rethrown at the next vector or at the end, so the run ends with its
  // error instead of carrying on.
  auto writeFailure = std::make_shared<std::exception_ptr>();
  int done = 0;
  // The next node is sent to the worker before this one is stored, so the embeds run back to back
  // while the writes go on in the background.
  auto inFlight = std::make_shared<InFlightGuard>(target.inFlight);
  StartedEmbed pending = startEmbedOnWorker(embedder, embeddingTextOf(model, rows.front()));
  QFuture<void> lastStored;
  for (qsizetype i = 0;; ++i) {
    const std::vector<float> vector = co_await embedded(std::move(pending));
    // Nothing is on the worker now: one call at a time per embedder.
    if (*writeFailure) std::rethrow_exception(*writeFailure);
    std::shared_ptr<InFlightGuard> arrived = std::move(inFlight);
    const bool last = i + 1 == total || reporter.stopped();
    if (!last) {
      inFlight = std::make_shared<InFlightGuard>(target.inFlight);
      pending = startEmbedOnWorker(embedder, embeddingTextOf(model, rows.at(i + 1)));
    }
    // Stored even when the run was stopped meanwhile: the work is done and still valid, unless
    // a newer run moved the index to another model.
    lastStored = arrived->stored();
    queueVector(target, rows.at(i), vector, model, std::move(arrived), writeFailure);
    if (last) break;
    if (reporter.stopped()) continue;  // the node sent meanwhile is stored too
    reporter.indexed(++done, int(total));
  }
  // The vectors are in the database before the run ends, so the ranking that follows reads them.
  co_await lastStored;
  if (*writeFailure) std::rethrow_exception(*writeFailure);
  if (reporter.stopped()) co_return;
  reporter.indexed(++done, int(total));
  reporter.indexingFinished();
}

} // namespace corvane
