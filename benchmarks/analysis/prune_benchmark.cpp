// Pruning a sheet's journal when it is analysed again: 50 old runs of 2,000 nodes each (and their
// events) deleted beside the three newest, against the same DELETE statements issued by hand in
// one transaction.
#include "analysis/runs/journal/analysis_journal.h"
#include "analysis/runs/journal/run_events.h"
#include "large_map.h"
#include "run_rows.h"
#include "storage/sql/statement.h"
#include "storage/store/id_chunks.h"
#include "unlocked_database.h"

#include <benchmark/benchmark.h>

namespace corvane {
namespace {

constexpr int kOldRuns = 50;
constexpr int kKeptRuns = 3;
constexpr int kNodesPerRun = 2'000;
constexpr int kEventsPerRun = 40;
const QString kSheet = QStringLiteral("s");

// The map "m" and a template run "t" of 2,000 nodes and 40 events on another sheet, whose rows
// each iteration copies into the runs of the sheet to prune.
struct Bench : bench::UnlockedDatabase {
  Bench() {
    store.insertMapDocument(bench::largeMap(1));
    journal.createRun(runOf(QStringLiteral("t"), 0, QStringLiteral("template")), bench::runNode(std::nullopt, QStringLiteral("root"), 0));
    bench::expandToTwoThousandNodes(journal, QStringLiteral("t"));
    QList<AnalysisRunEvent> events;
    for (int i = 0; i < kEventsPerRun; ++i)
      events << nodesAddedEvent(QStringLiteral("root"), QStringLiteral("n0"), {{QStringLiteral("l%1").arg(i), QStringLiteral("n%1").arg(i), QString()}}, {}, {});
    journal.appendEvents(QStringLiteral("t"), events);
    nodeColumns = columnsOf(QStringLiteral("analysis_run_nodes"), {QStringLiteral("run_id")});
    eventColumns = columnsOf(QStringLiteral("analysis_run_events"), {QStringLiteral("run_id"), QStringLiteral("seq")});
  }

  static AnalysisRun runOf(const QString& id, qint64 startedMs, const QString& sheetId) {
    AnalysisRun run = bench::benchRun(QStringLiteral("model"), 3, id, sheetId);
    run.startedAt = QDateTime::fromMSecsSinceEpoch(startedMs);
    return run;
  }

  QString columnsOf(const QString& table, const QStringList& without) {
    QStringList columns;
    for (const sql::SqlRow& row : store.connection().selectRows(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
      if (const QString name = std::get<QString>(row.value(QStringLiteral("name"))); !without.contains(name)) columns << name;
    return columns.join(QStringLiteral(", "));
  }

  // The sheet's runs, oldest first, each a copy of the template's nodes and events; the ids of
  // the old ones.
  QStringList fillSheet() {
    sql::Connection& db = store.connection();
    QStringList old;
    db.inTransaction([&] {
      for (int i = 0; i < kOldRuns + kKeptRuns; ++i) {
        const QString id = QStringLiteral("r%1").arg(i);
        AnalysisRun run = runOf(id, 1'000 + i, kSheet);
        run.state = AnalysisRunState::finished;
        journal.createRun(run, bench::runNode(std::nullopt, QStringLiteral("root"), 0));
        db.execute(QStringLiteral("DELETE FROM analysis_run_nodes WHERE run_id = ?"), {id});
        db.execute(QStringLiteral("INSERT INTO analysis_run_nodes (run_id, %1) SELECT ?, %1 FROM analysis_run_nodes WHERE run_id = 't'")
                       .arg(nodeColumns),
                   {id});
        db.execute(QStringLiteral("INSERT INTO analysis_run_events (run_id, %1) SELECT ?, %1 FROM analysis_run_events WHERE run_id = 't'")
                       .arg(eventColumns),
                   {id});
        if (i < kOldRuns) old << id;
      }
    });
    return old;
  }

  void emptySheet() {
    sql::Connection& db = store.connection();
    db.inTransaction([&] {
      for (const QString& table : {QStringLiteral("analysis_run_events"), QStringLiteral("analysis_run_nodes")})
        db.execute(QStringLiteral("DELETE FROM %1 WHERE run_id IN (SELECT id FROM analysis_runs WHERE sheet_id = ?)").arg(table), {kSheet});
      db.execute(QStringLiteral("DELETE FROM analysis_runs WHERE sheet_id = ?"), {kSheet});
    });
  }

  AnalysisJournal journal{store};
  QString nodeColumns;
  QString eventColumns;
};

void BM_PruneRunsOfSheet(benchmark::State& state) {
  Bench bench;
  for (auto _ : state) {
    state.PauseTiming();
    bench.fillSheet();
    state.ResumeTiming();
    const int pruned = bench.journal.pruneRunsOfSheet(kSheet);
    state.PauseTiming();
    if (pruned != kOldRuns) state.SkipWithError("the prune missed runs");
    bench.emptySheet();
    state.ResumeTiming();
  }
  state.counters["runs"] = kOldRuns;
  state.counters["nodes"] = kOldRuns * kNodesPerRun;
}
BENCHMARK(BM_PruneRunsOfSheet)->Unit(benchmark::kMillisecond)->Iterations(10);

// The floor: the prune's three DELETE statements over ids known in advance, prepared and stepped
// by hand in one transaction.
void BM_PruneRunsOfSheetFloor(benchmark::State& state) {
  Bench bench;
  sql::Connection& db = bench.store.connection();
  for (auto _ : state) {
    state.PauseTiming();
    const QStringList old = bench.fillSheet();
    const sql::SqlArgs ids(old.cbegin(), old.cend());
    state.ResumeTiming();
    db.execute(QStringLiteral("BEGIN"));
    for (const QString& table : {QStringLiteral("analysis_run_events WHERE run_id"), QStringLiteral("analysis_run_nodes WHERE run_id"),
                                 QStringLiteral("analysis_runs WHERE id")}) {
      sql::Statement statement(db.handle(), QStringLiteral("DELETE FROM %1 IN (%2)").arg(table, store::placeholders(ids.size())));
      statement.bindAll(ids);
      while (statement.step()) {
      }
    }
    db.execute(QStringLiteral("COMMIT"));
    state.PauseTiming();
    bench.emptySheet();
    state.ResumeTiming();
  }
  state.counters["runs"] = kOldRuns;
  state.counters["nodes"] = kOldRuns * kNodesPerRun;
}
BENCHMARK(BM_PruneRunsOfSheetFloor)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
} // namespace corvane
