// The analysis entries of the map menu and the marks of every node of a 2,000-node analysed sheet,
// beside the floor of reading the sheet's run summary and the map's overview they are made from.
#include "analysis/runs/journal/analysis_journal.h"
#include "analysis/runs/journal/current_analysis.h"
#include "analysis/runs/journal/run_readings.h"
#include "analysis/runs/menu/analysis_menu_entries.h"
#include "large_map.h"
#include "run_rows.h"
#include "unlocked_database.h"
#include "view/canvas/analysis_marks.h"

#include <benchmark/benchmark.h>

namespace corvane {
namespace {

constexpr int kNodes = 2'000;

// Every node analysed; one in three no longer found, one in ten given up on, one in twenty cut short.
MapDocument analysedMap() {
  MapDocument document = bench::largeMap(kNodes);
  for (int i = 0; i < document.nodes.size(); ++i) {
    NodeAttributeList& attributes = document.nodes[i].attributes;
    attributes.append({analysis_attribute::key, QStringLiteral("module.k%1").arg(i)});
    if (i % 3 == 0) attributes.append({analysis_attribute::stale, QStringLiteral("2024-01-01T00:00:00Z")});
    if (i % 10 == 0) attributes.append({analysis_attribute::incomplete, QStringLiteral("timeout")});
    if (i % 20 == 0) attributes.append({analysis_attribute::truncated, QStringLiteral("%1").arg(i % 7)});
  }
  return document;
}

struct Bench : bench::UnlockedDatabase {
  Bench() {
    store.insertMapDocument(document);
    journal.createRun(bench::benchRun(QStringLiteral("model"), 4), bench::runNode(std::nullopt, QStringLiteral("root"), 0));
    bench::expandToTwoThousandNodes(journal, QStringLiteral("r"));
  }

  MapDocument document = analysedMap();
  AnalysisJournal journal{store};
  CurrentAnalysis current;
};

const QString kMap = QStringLiteral("m");
const QString kSheet = QStringLiteral("s");

// Opening the menu on a sheet the canvas shows: the entries from fresh readings, and every node's
// marks as the canvas and node menus work them out.
void BM_MenuEntriesAndMarks(benchmark::State& state) {
  Bench bench;
  for (auto _ : state) {
    AnalysisMenuState menu{readMapAnalysisOverview(bench.store, kMap), readRunSummary(bench.store, bench.current, kMap, kSheet),
                           false};
    const QList<AnalysisMenuEntry> entries = analysisMenuEntries(menu);
    const QSet<QString> stale = staleNodeIdsBySheet(bench.document.nodes).value(kSheet);
    qsizetype marks = 0;
    for (const MapNode& node : bench.document.nodes) marks += analysisMarksOf(node, stale.contains(node.id)).size();
    benchmark::DoNotOptimize(entries.size() + marks);
  }
  state.counters["nodes"] = kNodes;
}
BENCHMARK(BM_MenuEntriesAndMarks)->Unit(benchmark::kMillisecond);

void BM_SummaryAndOverviewFloor(benchmark::State& state) {
  Bench bench;
  for (auto _ : state) {
    const auto overview = readMapAnalysisOverview(bench.store, kMap);
    const auto summary = readRunSummary(bench.store, bench.current, kMap, kSheet);
    benchmark::DoNotOptimize(overview->liveSheets.size() + summary->nodeCount);
  }
  state.counters["nodes"] = kNodes;
}
BENCHMARK(BM_SummaryAndOverviewFloor)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace corvane
