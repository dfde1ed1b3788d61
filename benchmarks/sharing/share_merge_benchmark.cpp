// Merging a received share into its copy, in real SQLCipher databases of 1,000, 10,000 and 50,000
// nodes: the sender changed 10% of the nodes, added 5% and deleted 5% since the copy was taken.
// Planning and applying are timed together, and the revert on its own, each beside the floor of
// the same run: SELECT * of both copies' rows, then the changed rows written by plain prepared
// statements in one transaction.
#include "share_bench_maps.h"
#include "share_bench_support.h"
#include "sharing/map_rows.h"
#include "sharing/merge_apply.h"
#include "sharing/merge_planning.h"
#include "sharing/share_transfer_build.h"
#include "storage/schema/table_definitions.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace corvane {
namespace {

using bench::Database;
using bench::perNode;
using bench::wait;

QString nodeId(int i) { return QStringLiteral("n%1").arg(i); }

// The sender's copy after its edits, the receiver's copy as it was before, and the file between.
struct Pair {
  explicit Pair(int nodeCount) : sender(nodeCount) {
    const ShareTransfer first = wait(buildShareTransfer(sender.store, {}, "m"));
    applyMergePlanNow(receiver.store, wait(planShareMerge(receiver.store, first)));
    receiverMapId = std::get<QString>(receiver.store.selectRows("SELECT id FROM maps").first()["id"]);
    edit(nodeCount);
    transfer = wait(buildShareTransfer(sender.store, {}, "m"));
  }

  void edit(int nodeCount) {
    AppDatabase& store = sender.store;
    QStringList changed;
    for (int i = 5; i < nodeCount; i += 10) changed << nodeId(i);
    store.writeStamped("nodes", "m", changed, [&] {
      store.execute("UPDATE nodes SET node_text = node_text || ' changed', modified_at = modified_at + 1 WHERE "
                    "CAST(substr(id, 2) AS INTEGER) % 10 = 5");
    });
    QList<schema::NodesCompanion> added;
    for (int i = 0; i < nodeCount / 20; ++i) {
      MapNode node;
      node.id = QStringLiteral("added%1").arg(i);
      node.mapId = "m";
      node.sheetId = "s";
      node.parentId = nodeId(i * 7 % nodeCount / 20 * 20);
      node.text = QStringLiteral("Added node %1").arg(i);
      node.createdAt = node.modifiedAt = bench::at(1'800'000'000);
      added << node.toRow();
    }
    store.upsertNodes(added);
    store.deleteWithTombstones("nodes", "map_id = 'm' AND CAST(substr(id, 2) AS INTEGER) % 20 = 3 AND id LIKE 'n%'", {});
    changedCount = changed.size();
    addedCount = added.size();
  }

  // What any merge must at least do: read both row sets and write the changes as plain statements.
  void floor() {
    for (const schema::TableDefinition* table : schema::kSyncedTables) {
      benchmark::DoNotOptimize(selectMapRows(sender.store, *table, "m"));
      benchmark::DoNotOptimize(selectMapRows(receiver.store, *table, receiverMapId));
    }
    // Committed like the merge; the rows it deletes are the ones it inserts again, so every run
    // starts from the same copy.
    auto& db = receiver.store.connection();
    db.inTransaction([&] {
      for (qsizetype i = 0; i < changedCount; ++i)
        db.execute("UPDATE nodes SET node_text = node_text, modified_at = ? WHERE map_id = ? AND origin_id = ?",
                   {qint64(1'800'000'000), receiverMapId, nodeId(int(i) * 10 + 5)});
      for (qsizetype i = 0; i < addedCount; ++i) {
        const QString id = QStringLiteral("floor%1").arg(i);
        db.execute("DELETE FROM nodes WHERE map_id = ? AND origin_id = ?", {receiverMapId, id});
        db.execute("INSERT INTO nodes (id, map_id, sheet_id, parent_id, node_text, created_at, modified_at, origin_id) "
                   "VALUES (?, ?, 'x', NULL, 'added', 0, 0, ?)",
                   {id, receiverMapId, id});
      }
    });
  }

  Database sender;
  Database receiver;
  QString receiverMapId;
  ShareTransfer transfer;
  qsizetype changedCount = 0;
  qsizetype addedCount = 0;
};

Pair& pairOf(int nodeCount) { return bench::builtOnce<Pair>(nodeCount); }

void BM_PlanAndApply(benchmark::State& state) {
  Pair& pair = pairOf(int(state.range(0)));
  for (auto _ : state) {
    const AppliedImport applied = applyMergePlanNow(pair.receiver.store, wait(planShareMerge(pair.receiver.store, pair.transfer)));
    state.PauseTiming();
    revertShareImportNow(pair.receiver.store, applied);
    state.ResumeTiming();
  }
  perNode(state);
}

void BM_Revert(benchmark::State& state) {
  Pair& pair = pairOf(int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    const AppliedImport applied = applyMergePlanNow(pair.receiver.store, wait(planShareMerge(pair.receiver.store, pair.transfer)));
    state.ResumeTiming();
    benchmark::DoNotOptimize(revertShareImportNow(pair.receiver.store, applied));
  }
  perNode(state);
}

void BM_MergeFloor(benchmark::State& state) {
  Pair& pair = pairOf(int(state.range(0)));
  for (auto _ : state) pair.floor();
  perNode(state);
}

BENCHMARK(BM_PlanAndApply)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Revert)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MergeFloor)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace corvane
