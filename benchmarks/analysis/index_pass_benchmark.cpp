// What the user waits for after a session until the analysed map is findable by meaning: the
// index pass over a 2,000-node map (two sheets) of which 10 nodes lack a vector (the ones the
// session wrote or the user edited), through the application's indexer with semantic search's
// benchmark model (the index version checked in the settings, the map's rows without a vector
// read, the model loaded, each node embedded on the worker and stored through the map's work
// queue). The floor, in the same run: the same model loaded and those 10 nodes embedded and
// stored by hand, one UPDATE each, their rows known beforehand.
#include "ai/providers/jobs/ai_job_registry.h"
#include "analysis/engine/index/analysis_indexer.h"
#include "articles/embedding/create_embedder.h"
#include "articles/embedding/embedding_text.h"
#include "articles/embedding/embedding_vectors.h"
#include "articles/search/embedding_progress.h"
#include "articles/search/node_embedding_rows.h"
#include "model/commands/database_work_queue.h"
#include "platform/onnx_runtime.h"
#include "settings/ai_settings_source.h"
#include "sheet_fixture.h"
#include "support/await_task.h"
#include "support/sealed_settings.h"
#include "unlocked_database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace corvane {
namespace {

const QString kFolder = QStringLiteral(CORVANE_BENCHMARK_MODEL_FOLDER);
const QString kModel = QString::fromLatin1(kSentenceModelId);
constexpr int kSheetNodes = 1'000;
constexpr int kLacking = 10;

OnnxRuntime& runtime() {
  static OnnxRuntime instance({QStringLiteral(CORVANE_BENCHMARK_ONNXRUNTIME_LIBRARY)}, OnnxRuntime::Search::candidatesOnly);
  return instance;
}

void ensureApplication() {
  static int argc = 1;
  static char name[] = "index_pass_benchmark";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) static QCoreApplication app(argc, argv);
}

// Every 200th node, five on each sheet.
QStringList lackingIds() {
  QStringList ids;
  for (const char* sheet : {"sheet", "second"})
    for (int i = 0; i < kLacking / 2; ++i)
      ids << (QString::fromLatin1(sheet) == "sheet" ? QString() : QStringLiteral("second-")) + QStringLiteral("node-%1").arg(i * 200 + 7);
  return ids;
}

// The map "map" of two 1,000-node sheets, every node holding a vector of the model's length, and
// settings whose index version is the model's.
struct IndexedMap {
  IndexedMap() {
    ensureApplication();
    database.store.insertMapDocument(bench::benchmarkMap(
        {bench::generatedSheet(kSheetNodes), bench::generatedSheet(kSheetNodes, {.sheetId = QStringLiteral("second")})}));
    const auto engine = createEmbedder(kModel, runtime(), kFolder);
    loads = engine->load();
    if (loads) vector = embeddingToBytes(engine->embed(QStringLiteral("a stored vector")));
    database.store.execute(QStringLiteral("UPDATE nodes SET embedding = ?"), {vector});
    test::awaitTask(sealed.tracked.writeKeyTracked("ai_embedding_index", SettingsMap(embeddingIndexVersion(kModel).toStdString())));
    AiSettings ai = AiSettings::defaults();
    ai.loaded = true;
    ai.embeddingModel = kModel;
    aiSettings.set(ai);
  }

  void clearLacking() {
    for (const QString& id : lackingIds()) database.store.execute(QStringLiteral("UPDATE nodes SET embedding = NULL WHERE id = ?"), {id});
  }
  int vectorCount() {
    const auto rows = database.store.connection().selectRows(QStringLiteral("SELECT COUNT(*) AS n FROM nodes WHERE embedding IS NOT NULL"));
    return int(std::get<qint64>(rows.value(0).value(QStringLiteral("n"))));
  }

  bench::UnlockedDatabase database;
  test::SealedSettings sealed;
  AiSettingsSource aiSettings;
  EmbeddingIndexState index{kModel};
  EmbeddingProgressNotifier progress;
  AiJobRegistry jobs;
  DatabaseWorkQueue queue{database.store};
  bool loads = false;
  QByteArray vector;
};

IndexedMap& indexedMap() {
  static IndexedMap map;
  return map;
}

void BM_IndexPassOfTenNodes(benchmark::State& state) {
  IndexedMap& map = indexedMap();
  if (!map.loads) {
    state.SkipWithError("the benchmark model did not load");
    return;
  }
  AnalysisIndexer indexer({map.database.store, map.sealed.tracked, map.aiSettings, map.index, map.progress, map.jobs,
                           [&map](const QString&) -> DatabaseWorkQueue& { return map.queue; },
                           [](const QString& model) { return createEmbedder(model, runtime(), kFolder); }});
  for (auto _ : state) {
    state.PauseTiming();
    map.clearLacking();
    state.ResumeTiming();
    const AnalysisIndexResult result = test::awaitTask(indexer.indexMap(QStringLiteral("map")));
    if (result.indexed != kLacking) state.SkipWithError("the pass did not embed the ten nodes");
  }
  if (map.vectorCount() != 2 * kSheetNodes) state.SkipWithError("a node was left without a vector");
  state.counters["nodes"] = 2 * kSheetNodes;
  state.counters["embedded"] = kLacking;
}

void BM_EmbedAndStoreTenByHand(benchmark::State& state) {
  IndexedMap& map = indexedMap();
  if (!map.loads) {
    state.SkipWithError("the benchmark model did not load");
    return;
  }
  map.clearLacking();
  const QList<NodeEmbeddingRow> rows = test::awaitTask(unembeddedNodesOfMap(map.database.store, QStringLiteral("map")));
  double loadMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    map.clearLacking();
    state.ResumeTiming();
    QElapsedTimer loading;
    loading.start();
    const auto engine = createEmbedder(kModel, runtime(), kFolder);
    engine->load();
    loadMs = double(loading.nsecsElapsed()) / 1e6;
    for (const NodeEmbeddingRow& row : rows) {
      const QByteArray bytes = embeddingToBytes(engine->embed(
          nodeTextForEmbedding(kModel, row.nodeText, row.noteHtml.value_or(QString()), row.detailHtml.value_or(QString()))));
      map.database.store.execute(QStringLiteral("UPDATE nodes SET embedding = ?, modified_at = ? WHERE id = ?"),
                                 {bytes, QDateTime::currentSecsSinceEpoch(), row.id});
    }
    engine->dispose();
  }
  state.counters["embedded"] = double(rows.size());
  // Of the floor's time, loading the model (the pass loads it too).
  state.counters["load_ms"] = loadMs;
}

BENCHMARK(BM_IndexPassOfTenNodes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmbedAndStoreTenByHand)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace corvane
