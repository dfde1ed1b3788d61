// The console output of a long "lms get" read the way a download reads it: LmsOutputParser over
// chunks of the given size, beside a floor that only runs the three control-sequence patterns over
// the same chunks. The output is "\r"-redrawn progress lines with colour and cursor escapes and a
// spinner, then a line that never ends (half the output). Arguments: chunk characters, output
// megabytes (1 and 2 at one chunk size show the cost is linear).
#include "runtimes/lms_output_parser.h"

#include <QRegularExpression>
#include <benchmark/benchmark.h>

namespace corvane {

const char kBuildLogLevel[] = "warn";

namespace runtimes {
namespace {

QString consoleOutput(qsizetype totalCharacters) {
  const QString esc(QChar(0x1B));
  QString output;
  output.reserve(totalCharacters + 200);
  const qsizetype redrawn = totalCharacters / 2;
  for (qint64 done = 0; output.size() < redrawn; ++done) {
    output += esc + "[2K" + esc + "[1G" + QChar(0x280B) + " [=====>    ] " + esc + "[32m" + QString::number(done) +
              " B / 4 GiB" + esc + "[0m\r";
  }
  output += QString(totalCharacters - output.size(), u'x');
  return output;
}

QList<QStringView> chunksOf(const QString& output, qsizetype size) {
  QList<QStringView> chunks;
  for (qsizetype at = 0; at < output.size(); at += size) chunks.append(QStringView(output).mid(at, size));
  return chunks;
}

void BM_LmsOutputParser(benchmark::State& state) {
  const QString output = consoleOutput(state.range(1) << 20);
  const auto chunks = chunksOf(output, state.range(0));
  for (auto _ : state) {
    LmsOutputParser parser;
    qsizetype events = 0;
    for (const QStringView chunk : chunks) events += parser.feed(chunk).size();
    benchmark::DoNotOptimize(events);
  }
  state.SetBytesProcessed(state.iterations() * output.size() * 2);
}

void BM_StripPatternsAlone(benchmark::State& state) {
  const QRegularExpression patterns[] = {
      QRegularExpression(QStringLiteral("\\x1B\\][^\\x07\\x1B]*(?:\\x07|\\x1B\\\\)")),
      QRegularExpression(QStringLiteral("\\x1B\\[[0-9;?]*[ -/]*[@-~]")),
      QRegularExpression(QStringLiteral("\\x1B[()][A-Za-z0-9]")),
  };
  const QString output = consoleOutput(state.range(1) << 20);
  const auto chunks = chunksOf(output, state.range(0));
  for (auto _ : state) {
    qsizetype left = 0;
    for (const QStringView chunk : chunks) {
      QString text = chunk.toString();
      for (const QRegularExpression& pattern : patterns) text.remove(pattern);
      left += text.size();
    }
    benchmark::DoNotOptimize(left);
  }
  state.SetBytesProcessed(state.iterations() * output.size() * 2);
}

void chunkShapes(benchmark::internal::Benchmark* benchmark) {
  for (const int chunk : {1, 64, 4096}) benchmark->Args({chunk, 2});
  benchmark->Args({64, 1});
  benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_LmsOutputParser)->Apply(chunkShapes);
BENCHMARK(BM_StripPatternsAlone)->Apply(chunkShapes);

} // namespace
} // namespace runtimes
} // namespace corvane

BENCHMARK_MAIN();
