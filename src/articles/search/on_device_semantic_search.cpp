/*
 * Runs a semantic search in two stages. `prepare` settles the model, loads its embedder, brings
 * the index to that model's version and embeds the nodes lacking a vector; `rank` then embeds the
 * query and scores the stored vectors on the pool. `rank` relies on the model `prepare` left in
 * `runModel_`, so `prepare` must come first. Request and reporter are held by reference across the
 * waits, so the caller keeps both alive until the task ends.
 */
#include "articles/search/on_device_semantic_search.h"

#include "articles/embedding/embedding_text.h"
#include "articles/search/embedding_worker.h"
#include "articles/search/node_embedding_rows.h"
#include "articles/search/semantic_ranking.h"
#include "articles/search/sheet_indexing.h"
#include "settings/ai_settings_source.h"
#include "settings/tracked_settings.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

namespace corvane {

namespace {
// Built outside the coroutine so the lambda's captures are plain copies.
QFuture<SemanticRanking> startRanking(std::vector<float> query, QList<NodeEmbeddingRow> rows, QString model) {
  return QtConcurrent::run([query = std::move(query), rows = std::move(rows), model = std::move(model)] {
    return rankRowsByMeaning(query, rows, model);
  });
}
} // namespace

OnDeviceSemanticSearch::OnDeviceSemanticSearch(OnDeviceSearchServices services) : services_(std::move(services)) {}

OnDeviceSemanticSearch::~OnDeviceSemanticSearch() { disposeOnWorker(std::move(embedder_)); }

QString OnDeviceSemanticSearch::modelName() const {
  const AiSettings& ai = services_.aiSettings.value();
  // Until the settings record is loaded its model is just a default, so the model of the last run
  // is the better answer.
  if (ai.loaded || runModel_.isEmpty()) return ai.embeddingModel;
  return runModel_;
}

QCoro::Task<std::shared_ptr<TextEmbedder>> OnDeviceSemanticSearch::loadEmbedder(QString model) {
  // The move below empties the member, so if `createEmbedder` throws, the null check makes the
  // next call try again, whatever `embedderModel_` says.
  if (!embedder_ || embedderModel_ != model) {
    disposeOnWorker(std::move(embedder_));
    embedder_ = services_.createEmbedder(model);
    embedderModel_ = model;
  }
  // Held here too: a newer search may replace the member while this one waits.
  std::shared_ptr<TextEmbedder> embedder = embedder_;
  if (!co_await loadOnWorker(embedder)) {
    throw std::logic_error(("Embedding model failed to load: " + model).toStdString());
  }
  co_return embedder;
}

QCoro::Task<> OnDeviceSemanticSearch::prepare(const SemanticSearchRequest& request, SemanticSearchReporter& reporter) {
  // Read before the first wait, as the record may finish loading during it.
  const bool fromStore = !services_.aiSettings.value().loaded;
  QCoro::Task<QString> choosing = configuredEmbeddingModel(services_.aiSettings, services_.settings);
  const QString model = co_await choosing;
  if (fromStore) reporter.modelChosen(model);
  runModel_ = model;
  const std::shared_ptr<TextEmbedder> embedder = co_await loadEmbedder(model);
  // A stopped search must not go on to the version check, which can clear vectors a newer search
  // relies on.
  if (reporter.stopped()) co_return;
  co_await ensureEmbeddingIndexVersion(services_.settings, services_.database, services_.index, model);
  if (reporter.stopped()) co_return;
  // `inFlight_` is shared by the runs of this object, so a newer run waits for the node an older
  // one is still embedding or storing.
  co_await indexSheetNodes({services_.database, services_.queue, services_.index, inFlight_}, embedder, model,
                           request.sheetId, reporter);
}

QCoro::Task<QStringList> OnDeviceSemanticSearch::rank(const SemanticSearchRequest& request) {
  // Copied because a newer `prepare` may change the member during the waits below; embedder, query
  // vector and thresholds must all belong to one model.
  const QString model = runModel_;
  const std::shared_ptr<TextEmbedder> embedder = co_await loadEmbedder(model);
  const std::vector<float> query = co_await embedOnWorker(embedder, queryEmbeddingText(request.query));
  QList<NodeEmbeddingRow> rows = co_await embeddedNodesOfSheet(services_.database, request.sheetId);
  const SemanticRanking ranking = co_await startRanking(query, std::move(rows), model);
  logSemanticRanking(ranking, model);
  co_return ranking.ids;
}

} // namespace corvane
