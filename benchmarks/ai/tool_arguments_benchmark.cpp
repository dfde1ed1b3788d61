// Broken tool arguments of 10 KB to 1 MB, read the way a call is: coerceToolArguments (as the
// tool registry does) and parseTextToolCalls (a text-protocol reply holding them), beside the
// floor of a bare nlohmann::json parse of the repaired text in the same run. Two shapes: one
// long string value behind a bare known key and a comment, and a flat object of many keys with
// comments and missing commas.
#include "ai/providers/json/argument_readers.h"
#include "ai/providers/json/json_repair.h"
#include "ai/providers/tools/text_tool_protocol.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <string>

namespace corvane {

const char kBuildLogLevel[] = "warn";

namespace {

const std::vector<std::string> kNames{"query"};

std::string brokenText(int shape, size_t bytes) {
  if (shape == 0) return "{query: \"" + std::string(bytes, 'x') + "\" // the search\n}";
  std::string text = "{\n";
  for (size_t key = 0; text.size() < bytes; ++key)
    text += "  \"k" + std::to_string(key) + "\": \"value\" // note\n";
  return text + "  \"last\": \"v\"\n}";
}

std::string repaired(const std::string& text) {
  return insertMissingCommas(quoteKnownKeys(stripJsonComments(text), kNames));
}

void BM_CoerceToolArguments(benchmark::State& state) {
  const nlohmann::json given(brokenText(int(state.range(0)), size_t(state.range(1))));
  for (auto _ : state) benchmark::DoNotOptimize(coerceToolArguments(given, kNames));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(given.get_ref<const std::string&>().size()));
}

void BM_ParseTextToolCalls(benchmark::State& state) {
  const QString reply = QString::fromStdString("Searching. <tool_call>{\"name\": \"search\", \"arguments\": " +
                                               brokenText(int(state.range(0)), size_t(state.range(1))) + "}</tool_call>");
  for (auto _ : state) benchmark::DoNotOptimize(parseTextToolCalls(reply));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(reply.size()));
}

// The floor: what a strict reader alone spends on the text once it is repaired.
void BM_BareParseOfRepaired(benchmark::State& state) {
  const std::string text = repaired(brokenText(int(state.range(0)), size_t(state.range(1))));
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"shape", "bytes"})->Unit(benchmark::kMicrosecond);
  for (int shape : {0, 1})
    for (int64_t bytes : {10'000, 100'000, 1'000'000}) benchmark->Args({shape, bytes});
}

BENCHMARK(BM_BareParseOfRepaired)->Apply(sizes);
BENCHMARK(BM_CoerceToolArguments)->Apply(sizes);
BENCHMARK(BM_ParseTextToolCalls)->Apply(sizes);

} // namespace
} // namespace corvane

BENCHMARK_MAIN();
