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
// Queues the vector's write; kept out of the coroutine so the lambdas' captures are plain copies.
void queueVector(SheetIndexTarget target, const NodeEmbeddingRow& row, const std::vector<float>& vector,
                 const QString& model, std::shared_ptr<std::exception_ptr> writeFailure) {
  EmbeddingIndexState* index = &target.index;
  storeNodeEmbedding(target.queue, target.database, row, embeddingToBytes(vector),
                     [index, model] { return index->model == model; },
                     [writeFailure](std::exception_ptr error) { *writeFailure = error; });
}
QString embeddingTextOf(const QString& model, const NodeEmbeddingRow& row) {
  return nodeTextForEmbedding(model, row.nodeText, row.noteHtml.value_or(QString()), row.detailHtml.value_or(QString()));
}
// Marks a node in flight until it was embedded and its write queued, however that ends.
struct InFlightGuard {
  explicit InFlightGuard(NodeInFlight& inFlight) {
    promise.start();
    inFlight.settled = promise.future();
  }
  ~InFlightGuard() { promise.finish(); }
  QPromise<void> promise;
};
} // namespace

QCoro::Task<bool> indexSheetNodes(SheetIndexTarget target, std::shared_ptr<TextEmbedder> embedder, QString model,
                                  QString sheetId, SemanticSearchReporter& reporter) {
  // Looped: while an older run stores one node, its next may already be on the worker.
  while (target.inFlight.settled.isRunning()) co_await target.inFlight.settled;
  if (reporter.stopped()) co_return false;
  const QList<NodeEmbeddingRow> rows = unembeddedNodesOfSheet(target.database, sheetId);
  if (rows.isEmpty()) co_return false;
  const qsizetype total = rows.size();
  reporter.indexingStarted(int(total));
  // A write that failed is rethrown here, so the run ends with its error instead of carrying on.
  auto writeFailure = std::make_shared<std::exception_ptr>();
  int done = 0;
  // The next node is sent to the worker before this one is stored, so the embeds run back to back
  // and the UI thread only stores between them.
  auto inFlight = std::make_unique<InFlightGuard>(target.inFlight);
  StartedEmbed pending = startEmbedOnWorker(embedder, embeddingTextOf(model, rows.front()));
  for (qsizetype i = 0;; ++i) {
    const std::vector<float> vector = co_await embedded(std::move(pending));
    std::unique_ptr<InFlightGuard> arrived = std::move(inFlight);
    const bool last = i + 1 == total || reporter.stopped();
    if (!last) {
      inFlight = std::make_unique<InFlightGuard>(target.inFlight);
      pending = startEmbedOnWorker(embedder, embeddingTextOf(model, rows.at(i + 1)));
    }
    // Stored even when the run was stopped meanwhile: the work is done and still valid, unless
    // a newer run moved the index to another model.
    queueVector(target, rows.at(i), vector, model, writeFailure);
    arrived.reset();
    if (*writeFailure) {
      // The embed still on the worker ends before the error does: one call at a time per embedder.
      if (!last) (void)co_await pending.outcome;
      std::rethrow_exception(*writeFailure);
    }
    if (reporter.stopped()) {
      if (last) co_return true;
      continue;  // the node sent meanwhile is stored too
    }
    reporter.indexed(++done, int(total));
    if (last) break;
  }
  reporter.indexingFinished();
  co_return true;
}

} // namespace corvane
