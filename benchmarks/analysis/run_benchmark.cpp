// A whole analysis run as the user waits for it: 100 nodes written into a sheet of 2,000 (ten
// under the lens root, then nine under each of those), the model answering at once, through the
// real engine: the run loop, the journal, the node merge and the edit applier on an encrypted
// database. The floor, in the same run: the same eleven batches through bare applyEditBatch
// calls, each on a freshly loaded document; the merges that make those batches are not timed.
#include "ai/map/apply/edit_batch.h"
#include "analysis/engine/merge/expansion_merge.h"
#include "analysis/engine/run/analysis_run_engine.h"
#include "analysis/runs/journal/analysis_journal.h"
#include "large_map.h"
#include "model/commands/undo_histories.h"
#include "scripted_answers.h"
#include "sheet_fixture.h"
#include "storage/store/maps/map_document_provider.h"
#include "support/await_task.h"
#include "unlocked_database.h"
#include "view/canvas/analysis_marks.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace corvane {
namespace {

constexpr int kSheetNodes = 2'000;
constexpr int kLayers = 10;
constexpr int kModulesPerLayer = 9;
const QString kRunAt = QStringLiteral("2027-01-01T00:00:00.000Z");

// Map "m" whose sheet "s" holds 2,000 nodes under the lens root "n0".
struct Sheet : bench::UnlockedDatabase {
  Sheet() {
    bench::ensureGuiApplication();
    MapDocument map = bench::largeMap(kSheetNodes);
    map.nodes.first().attributes.append({analysis_attribute::key, QStringLiteral("root")});
    store.insertMapDocument(map);
  }

  MapDocumentProvider documents{store};
  UndoHistories histories{store, documents};
};

ExpansionWriterContext writerContext() {
  return {.mapId = QStringLiteral("m"), .sheetId = QStringLiteral("s"), .rootNodeId = QStringLiteral("n0"), .runId = QStringLiteral("run-1"),
          .runAt = kRunAt, .projectName = QStringLiteral("shop"), .modelName = QStringLiteral("Qwen 3 (8B)"),
          .lens = lensInfo(AnalysisLens::architecture)};
}

// What the model answers: ten layers under the root, nine modules under each layer.
std::shared_ptr<test::Script> script() {
  auto answers = std::make_shared<test::Script>();
  answers->answers[QStringLiteral("root")] = {test::childrenAnswer(QStringLiteral("a"), kLayers)};
  for (int i = 1; i <= kLayers; ++i) {
    const QString layer = QStringLiteral("a.%1").arg(i);
    answers->answers[layer] = {test::childrenAnswer(layer, kModulesPerLayer)};
  }
  return answers;
}

void BM_AnalysisRunOf100Nodes(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto sheet = std::make_unique<Sheet>();
    AnalysisJournal journal(sheet->store);
    const std::shared_ptr<test::Script> answers = script();
    AnalysisEngineSetup setup;
    setup.request = {.runId = QStringLiteral("run-1"), .rootPath = QStringLiteral("/projects/shop"), .mapId = QStringLiteral("m"),
                     .sheetId = QStringLiteral("s"), .lens = QStringLiteral("architecture"), .modelId = QStringLiteral("qwen3:8b"),
                     .rootKind = QStringLiteral("system"), .rootTitle = QStringLiteral("shop — Architecture")};
    setup.limits.maxLevel = 2;
    setup.writer = writerContext();
    setup.ask = [answers](ExpansionTarget target, std::shared_ptr<CancelToken> stop, QString, QSet<QString> known) {
      return test::answer(answers, std::move(target), std::move(stop), std::move(known));
    };
    setup.digest = [answers](ExpansionTarget, std::shared_ptr<CancelToken> stop) { return test::digestOf(answers, std::move(stop)); };
    state.ResumeTiming();

    AnalysisRunEngine engine(sheet->store, sheet->histories.queue(QStringLiteral("m")), journal, std::move(setup));
    const RunOutcome outcome = test::awaitTask(engine.start());

    state.PauseTiming();
    if (outcome.state != AnalysisRunState::finished || engine.writer().nodeIdsByKey().size() != 1 + kLayers * (1 + kModulesPerLayer))
      state.SkipWithError("the run did not write its 100 nodes");
    sheet.reset();
    state.ResumeTiming();
  }
  state.counters["nodes"] = kLayers * (1 + kModulesPerLayer);
}
BENCHMARK(BM_AnalysisRunOf100Nodes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The node id of an analysis key on the sheet.
QString nodeIdOfKey(const MapDocument& document, const QString& key) {
  for (const MapNode& node : document.nodes)
    if (analysisKeyOf(node) == key) return node.id;
  return {};
}

void BM_AnalysisRunOf100NodesFloor(benchmark::State& state) {
  const std::shared_ptr<test::Script> answers = script();
  QStringList expanded{QStringLiteral("root")};
  for (int i = 1; i <= kLayers; ++i) expanded << QStringLiteral("a.%1").arg(i);
  for (auto _ : state) {
    state.PauseTiming();
    auto sheet = std::make_unique<Sheet>();
    DatabaseWorkQueue& queue = sheet->histories.queue(QStringLiteral("m"));
    const ExpansionWriterContext context = writerContext();
    int created = 0;
    state.ResumeTiming();

    for (const QString& key : expanded) {
      const MapDocument document = sheet->store.loadMapDocument(QStringLiteral("m"));
      state.PauseTiming();
      const QString parentId = nodeIdOfKey(document, key);
      const AnalysedTree tree = buildAnalysedTree(document.nodesOnSheet(context.sheetId), context.lens, context.rootNodeId, context.sheetId);
      const ExpansionMerge plan = mergeExpansion(answers->answers.value(key).first().children, parentId, kRunAt, context.runId, tree);
      EditBatchInput input{.edits = plan.edits, .reservedAttributes = attributesWithRelocations(plan), .modelName = context.modelName,
                           .sheetId = context.sheetId};
      NodeMeasurer measurer;
      state.ResumeTiming();
      const EditBatchOutcome outcome = test::awaitTask(applyEditBatch(
          sheet->store, [](int applied) { return QStringLiteral("Analysis of shop (%1 changes)").arg(applied); }, std::move(input), document,
          measurer, queue, nullptr));
      created += int(outcome.created.size());
    }

    state.PauseTiming();
    if (created != kLayers * (1 + kModulesPerLayer)) state.SkipWithError("the batches did not add 100 nodes");
    sheet.reset();
    state.ResumeTiming();
  }
  state.counters["nodes"] = kLayers * (1 + kModulesPerLayer);
}
BENCHMARK(BM_AnalysisRunOf100NodesFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace corvane
