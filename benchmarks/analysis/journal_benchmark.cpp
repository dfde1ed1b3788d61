// The run journal beside the floor of the same rows read or written with plain prepared
// statements: folding a run's 10,000 events into its change summary, the summary of a run of
// 2,000 nodes, the stale marks of a 10,000-node map and one expansion of 12 children.
#include "analysis/runs/journal/analysis_journal.h"
#include "analysis/runs/journal/current_analysis.h"
#include "analysis/runs/journal/run_change_summary.h"
#include "analysis/runs/journal/run_events.h"
#include "analysis/runs/journal/run_readings.h"
#include "bare_rows.h"
#include "large_map.h"
#include "run_rows.h"
#include "storage/sql/statement.h"
#include "unlocked_database.h"

#include <benchmark/benchmark.h>

namespace corvane {
namespace {

// The sizes are not all free to change. kRunNodes is only the reported counter, as the run itself
// is filled by expandToTwoThousandNodes, and kChildren is tied to the 13 key placeholders written
// out in the expansion floor.
constexpr int kEvents = 10'000;
constexpr int kRunNodes = 2'000;
constexpr int kMapNodes = 10'000;
constexpr int kChildren = 12;

// An unlocked database with the map "m" of `mapNodes` nodes and its run "r".
struct Bench : bench::UnlockedDatabase {
  explicit Bench(int mapNodes = 1) {
    store.insertMapDocument(bench::largeMap(mapNodes));
    const AnalysisRun run = bench::benchRun(QStringLiteral("model"), 4);
    // The run starts with one node, the root at level 0 without a parent. The expansion floor
    // relies on that when it starts counting at 1.
    journal.createRun(run, node(std::nullopt, QStringLiteral("root"), 0));
  }

  static AnalysisRunNode node(std::optional<QString> parentKey, QString key, int level) {
    return bench::runNode(std::move(parentKey), std::move(key), level);
  }

  sql::Connection& db() { return store.connection(); }
  AnalysisJournal journal{store};
  CurrentAnalysis current;
};

using bench::readAll;

// Runs a statement to its end and drops any rows it yields. The arguments are bound in order, one
// for each question mark.
void runStatement(sql::Connection& db, const QString& sql, const sql::SqlArgs& args) {
  sql::Statement statement(db.handle(), sql);
  statement.bindAll(args);
  while (statement.step()) {
  }
}

// A run's trail as the engine writes it: additions, updates, moves and marks in turn.
void appendEvents(Bench& bench) {
  QList<AnalysisRunEvent> events;
  for (int i = 0; i < kEvents; ++i) {
    const QString id = QStringLiteral("n%1").arg(i % 2'000);
    const QString key = QStringLiteral("module.k%1").arg(i % 2'000);
    switch (i % 4) {
      case 0: events << nodesAddedEvent(QStringLiteral("root"), QStringLiteral("n0"), {{key, id, QStringLiteral("t:00000000")}}, {}, {}); break;
      case 1:
        events << nodeUpdatedEvent(key, id, JournalJson{{"text", "The title before"}}, QStringLiteral("t:11111111;d:22222222"),
                                   std::nullopt, {QStringLiteral("c%1").arg(i)});
        break;
      case 2: events << nodeMovedEvent(key, id, QStringLiteral("n1"), QStringLiteral("n2")); break;
      default: events << markedEvent(key, id, {{QStringLiteral("cvx.analysisStale"), QStringLiteral("1")}}, {}); break;
    }
  }
  bench.journal.appendEvents(QStringLiteral("r"), events);
}

// Reads the events and folds them in each iteration. Set beside the fold alone and the bare read,
// it shows which half the time goes to.
void BM_RunChangeSummary(benchmark::State& state) {
  Bench bench;
  appendEvents(bench);
  for (auto _ : state) {
    const RunChangeSummary summary = readRunChangeSummary(bench.journal, QStringLiteral("r"));
    benchmark::DoNotOptimize(summary.addedNodes.size());
  }
  state.counters["events"] = kEvents;
}
BENCHMARK(BM_RunChangeSummary)->Unit(benchmark::kMillisecond);

// The fold alone, over events already read.
void BM_RunChangeSummaryFold(benchmark::State& state) {
  Bench bench;
  appendEvents(bench);
  // Read once before the loop, so the database has no part in the measured time.
  const QList<AnalysisRunEvent> events = bench.journal.eventsOf(QStringLiteral("r"));
  for (auto _ : state) benchmark::DoNotOptimize(RunChangeSummary::fromEvents(events).addedNodes.size());
  state.counters["events"] = kEvents;
}
BENCHMARK(BM_RunChangeSummaryFold)->Unit(benchmark::kMillisecond);

// Selects the same run's events in order without folding them. The bound of -1 lets a sequence
// number of 0 through as well.
void BM_RunChangeSummaryFloor(benchmark::State& state) {
  Bench bench;
  appendEvents(bench);
  for (auto _ : state)
    benchmark::DoNotOptimize(readAll(bench.db(),
                                     QStringLiteral("SELECT seq, kind, payload_json, at_ms FROM analysis_run_events "
                                                    "WHERE run_id = ? AND seq > ? ORDER BY seq"),
                                     {QStringLiteral("r"), qint64(-1)}));
  state.counters["events"] = kEvents;
}
BENCHMARK(BM_RunChangeSummaryFloor)->Unit(benchmark::kMillisecond);

// A run of 2,000 nodes: the root's 40 children with 49 children each, then a few events.
void expandRun(Bench& bench) {
  bench::expandToTwoThousandNodes(bench.journal, QStringLiteral("r"));
  // The floor's last query looks for the newest event of just these two kinds, so the trail must
  // hold them for it to find a row.
  bench.journal.appendEvents(QStringLiteral("r"), {bannerDismissedEvent(), resumedEvent()});
}

void BM_ReadRunSummary(benchmark::State& state) {
  Bench bench;
  expandRun(bench);
  for (auto _ : state) {
    // The result is dereferenced unchecked below, which relies on map "m" having the run that
    // Bench created.
    const auto summary = readRunSummary(bench.store, bench.current, QStringLiteral("m"), std::nullopt);
    benchmark::DoNotOptimize(summary->openNodeCount);
  }
  state.counters["nodes"] = kRunNodes;
}
BENCHMARK(BM_ReadRunSummary)->Unit(benchmark::kMillisecond);

void BM_ReadRunSummaryFloor(benchmark::State& state) {
  Bench bench;
  expandRun(bench);
  const sql::SqlArgs run{QStringLiteral("r")};
  for (auto _ : state) {
    // Finds the map's latest run; rowid decides between runs that started in the same millisecond.
    readAll(bench.db(), QStringLiteral("SELECT * FROM analysis_runs WHERE map_id = ? ORDER BY started_at_ms DESC, rowid DESC LIMIT 1"),
            {QStringLiteral("m")});
    // One transaction, so the run's row and its nodes' statuses come from the same state of the
    // database.
    bench.db().inTransaction([&] {
      readAll(bench.db(), QStringLiteral("SELECT * FROM analysis_runs WHERE id = ?"), run);
      benchmark::DoNotOptimize(readAll(bench.db(), QStringLiteral("SELECT status, level FROM analysis_run_nodes WHERE run_id = ?"), run));
    });
    readAll(bench.db(),
            QStringLiteral("SELECT seq, kind, payload_json, at_ms FROM analysis_run_events WHERE run_id = ? AND kind IN (?, ?) "
                           "ORDER BY seq DESC LIMIT 1"),
            {QStringLiteral("r"), QStringLiteral("bannerDismissed"), QStringLiteral("resumed")});
  }
  state.counters["nodes"] = kRunNodes;
}
BENCHMARK(BM_ReadRunSummaryFloor)->Unit(benchmark::kMillisecond);

// Every node of the map analysed, one in three of them marked stale.
void markStale(Bench& bench) {
  // A single transaction spares a commit for each of the 10,000 updates.
  bench.db().inTransaction([&] {
    for (int i = 0; i < kMapNodes; ++i) {
      // The JSON array stays open here, so that a third entry can follow; the bracket is added
      // when the value is bound. Node 3 gets three entries, node 4 only two. Counting from 0 to
      // 9,999, 3,334 nodes are marked.
      QString attributes = QStringLiteral(R"([{"key":"cvx.analysisKey","value":"module.k%1"},{"key":"cvx.analysisRole","value":"service"})").arg(i);
      if (i % 3 == 0) attributes += QStringLiteral(R"(,{"key":"cvx.analysisStale","value":"2024-01-01T00:00:00Z"})");
      runStatement(bench.db(), QStringLiteral("UPDATE nodes SET attributes_json = ? WHERE id = ?"),
                   {attributes + u']', QStringLiteral("n%1").arg(i)});
    }
  });
}

void BM_ReadStaleMarks(benchmark::State& state) {
  Bench bench(kMapNodes);
  markStale(bench);
  for (auto _ : state) benchmark::DoNotOptimize(readStaleMarks(bench.store, QStringLiteral("m")).size());
  state.counters["nodes"] = kMapNodes;
}
BENCHMARK(BM_ReadStaleMarks)->Unit(benchmark::kMillisecond);

// The pattern starts with a wildcard, so the attribute text of the map's nodes has to be searched
// through. The rows found are read but their JSON is not parsed here.
void BM_ReadStaleMarksFloor(benchmark::State& state) {
  Bench bench(kMapNodes);
  markStale(bench);
  for (auto _ : state)
    benchmark::DoNotOptimize(readAll(bench.db(),
                                     QStringLiteral("SELECT id, sheet_id, attributes_json FROM nodes WHERE map_id = ? AND attributes_json LIKE ?"),
                                     {QStringLiteral("m"), QStringLiteral("%cvx.analysisStale%")}));
  state.counters["nodes"] = kMapNodes;
}
BENCHMARK(BM_ReadStaleMarksFloor)->Unit(benchmark::kMillisecond);

// The iteration is part of the key, as in i0.c0 to i0.c11 and then i1.c0, so each expansion adds
// new nodes to the run instead of meeting those of an earlier one.
QList<AnalysisRunNode> childrenOf(int iteration) {
  QList<AnalysisRunNode> children;
  for (int j = 0; j < kChildren; ++j) children << Bench::node(QStringLiteral("root"), QStringLiteral("i%1.c%2").arg(iteration).arg(j), 1);
  return children;
}

void BM_RecordExpansion(benchmark::State& state) {
  Bench bench;
  const AnalysisRunNode root = Bench::node(std::nullopt, QStringLiteral("root"), 0);
  int iteration = 0;
  for (auto _ : state) {
    // Building the children is kept out of the measured time, here and in the floor.
    state.PauseTiming();
    const QList<AnalysisRunNode> children = childrenOf(iteration++);
    state.ResumeTiming();
    // The run grows by 12 nodes with each iteration. The floor adds the same 100 to bytes_read in
    // its last statement.
    bench.journal.recordExpansion(QStringLiteral("r"), {root, children, 100, true});
  }
  state.counters["children"] = kChildren;
}
BENCHMARK(BM_RecordExpansion)->Unit(benchmark::kMicrosecond);

// The same statements, written by hand in one transaction.
void BM_RecordExpansionFloor(benchmark::State& state) {
  Bench bench;
  const AnalysisRunNode root = Bench::node(std::nullopt, QStringLiteral("root"), 0);
  // The root is already there, so the first child takes position 1.
  qint64 nodeCount = 1;
  int iteration = 0;
  QString insert = QStringLiteral(
      "INSERT INTO analysis_run_nodes (run_id, node_key, position, parent_key, kind, title, detail, level, status, attempts, failure, "
      "leaf_reason, dropped_children, evidence_json, evidence_stamps_json, bytes_read, map_node_id) VALUES ");
  // Each child needs 17 values: run, key and position, then the 14 from toRowValues in the order
  // of the columns above. Twelve children bind 204 values to one INSERT.
  for (int j = 0; j < kChildren; ++j) insert += j ? QStringLiteral(", (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                                   : QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  for (auto _ : state) {
    state.PauseTiming();
    const QList<AnalysisRunNode> children = childrenOf(iteration++);
    state.ResumeTiming();
    sql::Connection& db = bench.db();
    // The checks, the root's update, the new rows and the run's totals are committed together, so
    // the floor pays for one commit per expansion.
    db.inTransaction([&] {
      readAll(db, QStringLiteral("SELECT r.state, r.node_count, EXISTS (SELECT 1 FROM maps m WHERE m.id = r.map_id) FROM analysis_runs r WHERE r.id = ?"),
              {QStringLiteral("r")});
      // 14 values: the run, the root's key and 12 child keys, to match the placeholders below.
      sql::SqlArgs keys{QStringLiteral("r"), root.key};
      for (const AnalysisRunNode& child : children) keys << child.key;
      readAll(db, QStringLiteral("SELECT * FROM analysis_run_nodes WHERE run_id = ? AND node_key IN (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              keys);
      runStatement(db,
                   QStringLiteral("UPDATE analysis_run_nodes SET parent_key = ?, kind = ?, title = ?, detail = ?, level = ?, status = ?, "
                                  "attempts = ?, failure = ?, leaf_reason = ?, dropped_children = ?, evidence_json = ?, "
                                  "evidence_stamps_json = ?, bytes_read = ?, map_node_id = ? WHERE run_id = ? AND node_key = ?"),
                   root.toRowValues() << QStringLiteral("r") << root.key);
      sql::SqlArgs rows;
      // Positions run on from the nodes already stored: 1 to 12 in the first iteration, 13 to 24
      // in the second.
      for (qsizetype j = 0; j < children.size(); ++j) rows << QStringLiteral("r") << children[j].key << nodeCount + j << children[j].toRowValues();
      runStatement(db, insert, rows);
      runStatement(db,
                   QStringLiteral("UPDATE analysis_runs SET level = ?, bytes_read = bytes_read + ?, requests = requests + ?, "
                                  "node_count = node_count + ?, updated_at_ms = ? WHERE id = ?"),
                   {qint64(0), qint64(100), qint64(1), qint64(kChildren), qint64(0), QStringLiteral("r")});
    });
    // Kept by hand instead of being read back from the run's row, so it must grow by the same
    // amount as node_count above.
    nodeCount += kChildren;
  }
  state.counters["children"] = kChildren;
}
BENCHMARK(BM_RecordExpansionFloor)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace corvane
