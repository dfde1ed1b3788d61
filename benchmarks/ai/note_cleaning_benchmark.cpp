// The cleaning of a research reply into a note, as the panel runs it once the reply ended: 200 KB
// of prose with inline and display math, and 200 KB of unclosed "\(" (which a backtracking
// expression reads to the end once per mark); each beside the floor of one bare pass that copies
// every character of the same text. The `bytes` counter makes the linear growth visible across
// the sizes.

#include "ai/map/research/note_cleaning.h"

#include <benchmark/benchmark.h>

namespace corvane {
namespace {

QString proseWithMath(qsizetype size) {
  const QString paragraph = QStringLiteral(
      "## Surface codes\nThe threshold $p_{th} \\approx 1\\%$ holds when \\(d \\geq 3\\) and <i>noise</i> is local.\n"
      "$$E = \\sum_i Z_i < 0$$\n1. A list item with *emphasis* and a `code` span.\n\n");
  QString text;
  text.reserve(size + paragraph.size());
  while (text.size() < size) text += paragraph;
  text.truncate(size);
  return text;
}

QString unclosedParens(qsizetype size) { return QStringLiteral("\\(").repeated(size / 2); }

// The floor: one pass over the text that copies each character.
QString barePass(const QString& text) {
  QString copy;
  copy.reserve(text.size());
  for (const QChar c : text) copy += c;
  return copy;
}

template <QString (*Make)(qsizetype)>
void BM_CleanNote(benchmark::State& state) {
  const QString text = Make(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(cleanNoteText(text));
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

template <QString (*Make)(qsizetype)>
void BM_BarePass(benchmark::State& state) {
  const QString text = Make(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(barePass(text));
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

BENCHMARK_TEMPLATE(BM_CleanNote, proseWithMath)->Arg(100'000)->Arg(200'000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_BarePass, proseWithMath)->Arg(100'000)->Arg(200'000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_CleanNote, unclosedParens)->Arg(100'000)->Arg(200'000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_BarePass, unclosedParens)->Arg(100'000)->Arg(200'000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace corvane
