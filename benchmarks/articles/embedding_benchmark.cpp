// What the user waits for while a sheet is embedded and ranked, beside the bare floor of each:
// - one `embed` of the on-device engine (tokenising, tensors, run, copy) against a bare ONNX
//   Runtime session run on the same token ids, with the real model's compute;
// - indexing a sheet of 1,000 nodes (read, embed each on a worker, store each through the map's
//   work queue) against the same embeds plus one one-row UPDATE each, with the longest stretch
//   the UI thread worked without waiting (a stall) beside the time of one such UPDATE and the
//   longest stall the same probe sees on an idle UI thread;
// - ranking 100,000 stored vectors (decode, cosine, order) against a bare decode and double
//   dot-product loop over the same blobs.
#include "articles/embedding/create_embedder.h"
#include "articles/embedding/embedding_vectors.h"
#include "articles/embedding/onnx_embedding_engine.h"
#include "articles/embedding/word_piece_tokenizer.h"
#include "articles/embedding/embedding_text.h"
#include "articles/search/semantic_ranking.h"
#include "articles/search/semantic_search.h"
#include "articles/search/sheet_indexing.h"
#include "model/commands/database_work_queue.h"
#include "platform/onnx_runtime.h"
#include "sheet_fixture.h"
#include "support/await_task.h"
#include "unlocked_database.h"

#include <onnxruntime_c_api.h>

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>
#include <stdexcept>

namespace corvane {
namespace {

const QString kFolder = QStringLiteral(CORVANE_BENCHMARK_MODEL_FOLDER);

OnnxRuntime& runtime() {
  static OnnxRuntime instance({QStringLiteral(CORVANE_BENCHMARK_ONNXRUNTIME_LIBRARY)}, OnnxRuntime::Search::candidatesOnly);
  return instance;
}

QString textOf(int i) {
  static const QStringList words{"car", "repair", "garden", "flowers", "river", "bank", "money", "the", "running"};
  QStringList picked;
  for (int k = 0; k < 12; ++k) picked << words.at((i * 7 + k * 3) % words.size());
  return picked.join(QLatin1Char(' '));
}

void check(const OrtApi* api, OrtStatus* status) {
  if (!status) return;
  const std::string message = api->GetErrorMessage(status);
  api->ReleaseStatus(status);
  throw std::runtime_error(message);
}

void BM_EngineEmbed(benchmark::State& state) {
  OnnxEmbeddingEngine engine(runtime(), embeddingModelPath(kFolder), embeddingVocabularyPath(kFolder));
  if (!engine.load()) {
    state.SkipWithError("the benchmark model did not load");
    return;
  }
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(engine.embed(textOf(i++)));
}

// The floor: the same session settings, token ids made beforehand, one run and nothing else.
void BM_BareSessionRun(benchmark::State& state) {
  const OrtApi* api = runtime().api();
  OrtEnv* env = nullptr;
  check(api, api->CreateEnv(ORT_LOGGING_LEVEL_WARNING, "bench", &env));
  OrtSessionOptions* options = nullptr;
  check(api, api->CreateSessionOptions(&options));
  check(api, api->SetIntraOpNumThreads(options, 2));
  OrtSession* session = nullptr;
  check(api, api->CreateSession(env, QFile::encodeName(embeddingModelPath(kFolder)).constData(), options, &session));
  QFile vocabulary(embeddingVocabularyPath(kFolder));
  vocabulary.open(QIODevice::ReadOnly);
  const auto tokenizer = WordPieceTokenizer::fromVocabulary(QString::fromUtf8(vocabulary.readAll()));
  std::vector<std::vector<int64_t>> ids;
  for (int i = 0; i < 64; ++i) ids.push_back(tokenizer.encode(textOf(i)));
  OrtMemoryInfo* memory = nullptr;
  check(api, api->CreateCpuMemoryInfo(OrtArenaAllocator, OrtMemTypeDefault, &memory));
  const std::array<int64_t, 2> shape{1, 128};
  const char* inputNames[] = {"input_ids", "attention_mask", "token_type_ids"};
  const char* outputNames[] = {"sentence_embedding"};
  std::vector<int64_t> mask(128), types(128, 0);
  int i = 0;
  for (auto _ : state) {
    std::vector<int64_t>& current = ids[size_t(i++ % 64)];
    for (size_t k = 0; k < 128; ++k) mask[k] = current[k] != 0;
    std::array<std::vector<int64_t>*, 3> buffers{&current, &mask, &types};
    std::array<OrtValue*, 3> inputs{};
    for (size_t k = 0; k < 3; ++k)
      check(api, api->CreateTensorWithDataAsOrtValue(memory, buffers[k]->data(), 128 * sizeof(int64_t), shape.data(),
                                                     2, ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64, &inputs[k]));
    OrtValue* output = nullptr;
    check(api, api->Run(session, nullptr, inputNames, inputs.data(), 3, outputNames, 1, &output));
    api->ReleaseValue(output);
    for (OrtValue* input : inputs) api->ReleaseValue(input);
  }
  api->ReleaseMemoryInfo(memory);
  api->ReleaseSession(session);
  api->ReleaseSessionOptions(options);
  api->ReleaseEnv(env);
}

constexpr int kSheetNodes = 1'000;

// The map "map" with one sheet of 1,000 nodes, none embedded yet.
bench::UnlockedDatabase& indexedMap() {
  static bench::UnlockedDatabase database;
  static const bool inserted = [] {
    database.store.insertMapDocument(bench::benchmarkMap({bench::generatedSheet(kSheetNodes)}));
    return true;
  }();
  (void)inserted;
  return database;
}

void ensureApplication() {
  static int argc = 1;
  static char name[] = "embedding_benchmark";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) static QCoreApplication app(argc, argv);
}

// The longest time the UI thread could not answer: a probe timer ticks every millisecond on it,
// and the longest gap between two ticks, less that millisecond, is the longest stall. Where the
// thread's scheduler statistics are readable (Linux), that gap is split further: the time the
// thread ran on a core, and the time it was ready but the kernel kept it off every core, which on
// a loaded machine is most of a long gap; the rest it slept or blocked.
class StallWatch {
 public:
  StallWatch() {
    schedulerStatistics_.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    probe_.setTimerType(Qt::PreciseTimer);
    probe_.setInterval(kTick);
    QObject::connect(&probe_, &QTimer::timeout, [this] {
      const Scheduled now = scheduled();
      if (sinceTick_.isValid()) {
        const qint64 gap = sinceTick_.nsecsElapsed() - kTick * 1'000'000;
        if (gap > longest_.gap) longest_ = {gap, now.running - atTick_.running, now.waiting - atTick_.waiting};
      }
      atTick_ = now;
      sinceTick_.start();
    });
    probe_.start();
  }

  void count(benchmark::State& state) const {
    state.counters["longest_stall_ms"] = double(longest_.gap) / 1e6;
    if (!schedulerStatistics_.isOpen()) return;
    state.counters["longest_stall_on_core_ms"] = double(longest_.running) / 1e6;
    state.counters["longest_stall_waiting_for_core_ms"] = double(longest_.waiting) / 1e6;
  }

 private:
  // Nanoseconds this thread has so far run, and waited ready for a core.
  struct Scheduled {
    qint64 running = 0;
    qint64 waiting = 0;
  };
  Scheduled scheduled() {
    if (!schedulerStatistics_.isOpen() || !schedulerStatistics_.seek(0)) return {};
    const QList<QByteArray> fields = schedulerStatistics_.readAll().split(' ');
    return {fields.value(0).toLongLong(), fields.value(1).toLongLong()};
  }
  struct Gap {
    qint64 gap = 0;
    qint64 running = 0;
    qint64 waiting = 0;
  };

  static constexpr int kTick = 1;  // ms
  QTimer probe_;
  QElapsedTimer sinceTick_;
  QFile schedulerStatistics_{QStringLiteral("/proc/thread-self/schedstat")};
  Scheduled atTick_;
  Gap longest_;
};

struct SilentReporter : SemanticSearchReporter {
  bool stopped() const override { return false; }
  void indexingStarted(int) override {}
  void indexed(int, int) override {}
  void indexingFinished() override {}
};

std::shared_ptr<TextEmbedder> loadedEngine(benchmark::State& state) {
  auto engine = std::make_shared<OnnxEmbeddingEngine>(runtime(), embeddingModelPath(kFolder), embeddingVocabularyPath(kFolder));
  if (!engine->load()) {
    state.SkipWithError("the benchmark model did not load");
    return nullptr;
  }
  return engine;
}

void clearVectors(AppDatabase& store) { store.execute(QStringLiteral("UPDATE nodes SET embedding = NULL")); }

// Starts the indexing from the running event loop, as a search does, so whatever of its start
// runs on the UI thread falls between two probe ticks and counts as a stall.
QCoro::Task<bool> indexFromEventLoop(SheetIndexTarget target, std::shared_ptr<TextEmbedder> embedder, QString model,
                                     SemanticSearchReporter& reporter) {
  co_await QCoro::sleepFor(std::chrono::milliseconds(3));
  co_return co_await indexSheetNodes(target, std::move(embedder), std::move(model), QStringLiteral("sheet"), reporter);
}

void BM_IndexSheetNodes(benchmark::State& state) {
  ensureApplication();
  AppDatabase& store = indexedMap().store;
  const auto engine = loadedEngine(state);
  if (!engine) return;
  const QString model = QString::fromLatin1(kSentenceModelId);
  DatabaseWorkQueue queue(store);
  EmbeddingIndexState index{model};
  NodeInFlight inFlight;
  SilentReporter reporter;
  for (auto _ : state) {
    state.PauseTiming();
    clearVectors(store);
    state.ResumeTiming();
    StallWatch watch;
    test::awaitTask(indexFromEventLoop({store, queue, index, inFlight}, engine, model, reporter));
    watch.count(state);
  }
  state.counters["nodes"] = kSheetNodes;
}

// The floor: the same texts embedded one after another and each vector written by a one-row
// UPDATE in its own transaction, as the work queue's job writes it.
void BM_EmbedAndUpdateFloor(benchmark::State& state) {
  AppDatabase& store = indexedMap().store;
  const auto engine = loadedEngine(state);
  if (!engine) return;
  const QString model = QString::fromLatin1(kSentenceModelId);
  clearVectors(store);
  QElapsedTimer reading;
  reading.start();
  const QList<NodeEmbeddingRow> rows = test::awaitTask(unembeddedNodesOfSheet(store, QStringLiteral("sheet")));
  const double readMs = double(reading.nsecsElapsed()) / 1e6;
  std::vector<double> updates;
  for (auto _ : state) {
    state.PauseTiming();
    clearVectors(store);
    state.ResumeTiming();
    for (const NodeEmbeddingRow& row : rows) {
      const QByteArray bytes = embeddingToBytes(engine->embed(nodeTextForEmbedding(
          model, row.nodeText, row.noteHtml.value_or(QString()), row.detailHtml.value_or(QString()))));
      QElapsedTimer update;
      update.start();
      store.execute(QStringLiteral("UPDATE nodes SET embedding = ?, modified_at = ? WHERE id = ?"),
                    {bytes, QDateTime::currentSecsSinceEpoch(), row.id});
      updates.push_back(double(update.nsecsElapsed()) / 1e6);
    }
  }
  std::sort(updates.begin(), updates.end());
  state.counters["nodes"] = kSheetNodes;
  state.counters["update_median_ms"] = updates.empty() ? 0.0 : updates[updates.size() / 2];
  // On a loaded machine a write now and then waits far longer for the disk: the longest of them is
  // what the indexing's longest stall compares with, the same waits being part of it.
  state.counters["update_longest_ms"] = updates.empty() ? 0.0 : updates.back();
  // Reading the rows that lack a vector, which the indexing does once, on the background connection.
  state.counters["read_rows_ms"] = readMs;
}

// The floor of the stall: the same probe while the UI thread does nothing for five seconds, so
// what the machine's own scheduling costs the probe shows beside the indexing's longest stall.
void BM_IdleStallFloor(benchmark::State& state) {
  ensureApplication();
  for (auto _ : state) {
    StallWatch watch;
    test::awaitTask(QCoro::sleepFor(std::chrono::seconds(5)));
    watch.count(state);
  }
}

QList<NodeEmbeddingRow> storedRows(int count) {
  std::mt19937 random(5);
  std::normal_distribution<float> normal;
  QList<NodeEmbeddingRow> rows;
  rows.reserve(count);
  for (int i = 0; i < count; ++i) {
    std::vector<float> vector(384);
    for (float& c : vector) c = normal(random);
    rows.append({QString::number(i), {}, {}, {}, embeddingToBytes(vector)});
  }
  return rows;
}

void BM_RankStoredVectors(benchmark::State& state) {
  const auto rows = storedRows(int(state.range(0)));
  const std::vector<float> query = *bytesToEmbedding(*rows.front().embedding);
  for (auto _ : state) benchmark::DoNotOptimize(rankRowsByMeaning(query, rows, QStringLiteral("local-hash-384")));
  state.SetComplexityN(state.range(0));
}

void BM_BareDotProducts(benchmark::State& state) {
  const auto rows = storedRows(int(state.range(0)));
  const std::vector<float> query = *bytesToEmbedding(*rows.front().embedding);
  for (auto _ : state) {
    double best = 0;
    for (const auto& row : rows) {
      const float* data = reinterpret_cast<const float*>(row.embedding->constData());
      double dot = 0;
      for (size_t k = 0; k < query.size(); ++k) dot += double(query[k]) * data[k];
      best = std::max(best, dot);
    }
    benchmark::DoNotOptimize(best);
  }
  state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_EngineEmbed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSessionRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexSheetNodes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EmbedAndUpdateFloor)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IdleStallFloor)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RankStoredVectors)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_BareDotProducts)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
} // namespace corvane
