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
  if (target.inFlight.settled.isRunning()) co_await target.inFlight.settled;
  if (reporter.stopped()) co_return false;
  const QList<NodeEmbeddingRow> rows = unembeddedNodesOfSheet(target.database, sheetId);
  if (rows.isEmpty()) co_return false;
  const int total = int(rows.size());
  reporter.indexingStarted(total);
  // A write that failed is rethrown here, so the run ends with its error instead of carrying on.
  auto writeFailure = std::make_shared<std::exception_ptr>();
  int done = 0;
  for (const NodeEmbeddingRow& row : rows) {
    if (reporter.stopped()) co_return true;
    const QString text = nodeTextForEmbedding(model, row.nodeText, row.noteHtml.value_or(QString()),
                                              row.detailHtml.value_or(QString()));
    {
      InFlightGuard guard(target.inFlight);
      const std::vector<float> vector = co_await embedOnWorker(embedder, text);
      // Stored even when the run was stopped meanwhile: the work is done and still valid, unless
      // a newer run moved the index to another model.
      queueVector(target, row, vector, model, writeFailure);
    }
    if (*writeFailure) std::rethrow_exception(*writeFailure);
    if (reporter.stopped()) co_return true;
    reporter.indexed(++done, total);
  }
  reporter.indexingFinished();
  co_return true;
}

} // namespace corvane
