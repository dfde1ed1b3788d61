// What the user waits for while a sheet is embedded and ranked, beside the bare floor of each:
// - one `embed` of the on-device engine (tokenising, tensors, run, copy) against a bare ONNX
//   Runtime session run on the same token ids, with the real model's compute;
// - ranking 100,000 stored vectors (decode, cosine, order) against a bare decode and double
//   dot-product loop over the same blobs.
#include "articles/embedding/create_embedder.h"
#include "articles/embedding/embedding_vectors.h"
#include "articles/embedding/onnx_embedding_engine.h"
#include "articles/embedding/word_piece_tokenizer.h"
#include "articles/search/semantic_ranking.h"
#include "platform/onnx_runtime.h"

#include <onnxruntime_c_api.h>

#include <QFile>

#include <benchmark/benchmark.h>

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
BENCHMARK(BM_RankStoredVectors)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_BareDotProducts)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
} // namespace corvane
