// The map store beside the floor of the same rows read or written with plain prepared statements
// in one transaction: loading and inserting a 10,000-node map, a stamped write of 1,000 nodes, and
// removing and restoring a 5,000-node branch. "rows" counts the rows of one iteration.
#include "bare_rows.h"
#include "large_map.h"
#include "storage/sql/statement.h"
#include "unlocked_database.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace corvane {
namespace {

constexpr int kMapNodes = 10'000;
// The branch benchmarks build a map of twice this size, 10,000 nodes, because one child of the
// root in a binary tree heads only about half of it.
constexpr int kBranchNodes = 5'000;
constexpr int kStampedNodes = 1'000;

// A binary tree of nodes under one root, ids padded so they sort as they were made.
MapDocument largeDocument(const QString& mapId, int nodeCount) {
  // The sheet becomes "m-s" and node 1 becomes "m-n00001" for the map "m". The floors, textChanges
  // and kBranchRoot spell these ids out by hand, so a change to either pattern has to be made
  // there too. Five digits keep the ids in order up to 99,999.
  return bench::largeMap(nodeCount, {.mapId = mapId,
                                     .sheetId = mapId + QStringLiteral("-s"),
                                     .nodeId = [mapId](int i) { return mapId + QStringLiteral("-n%1").arg(i, 5, 10, QLatin1Char('0')); }});
}

// An unlocked application database; with a node count, it holds the map "m" of that size.
struct Bench : bench::UnlockedDatabase {
  explicit Bench(int nodeCount = 0) {
    if (nodeCount > 0) store.insertMapDocument(largeDocument(QStringLiteral("m"), nodeCount));
  }
  sql::Connection& db() { return store.connection(); }
};

using bench::insertAll;
using bench::readAll;

void BM_LoadMapDocument(benchmark::State& state) {
  Bench bench(kMapNodes);
  for (auto _ : state) {
    // The document is destroyed at the end of each pass, so freeing its nodes is part of the
    // measured time.
    MapDocument document = bench.store.loadMapDocument(QStringLiteral("m"));
    benchmark::DoNotOptimize(document.nodes.data());
  }
  state.counters["rows"] = kMapNodes;
}
BENCHMARK(BM_LoadMapDocument)->Unit(benchmark::kMillisecond);

void BM_LoadMapDocumentFloor(benchmark::State& state) {
  Bench bench(kMapNodes);
  auto& db = bench.db();
  for (auto _ : state) {
    db.inTransaction([&] {
      readAll(db, "SELECT * FROM maps WHERE id = ?", {QStringLiteral("m")});
      readAll(db, "SELECT * FROM sheets WHERE map_id = ? ORDER BY display_order", {QStringLiteral("m")});
      readAll(db, "SELECT * FROM nodes WHERE map_id = ? ORDER BY origin_id", {QStringLiteral("m")});
      // Edges and boundaries are looked up by the sheet id that largeDocument gives. If the two
      // drifted apart, these queries would match nothing and the floor would look faster without
      // any error.
      readAll(db, "SELECT * FROM edges WHERE sheet_id = ?", {QStringLiteral("m-s")});
      readAll(db, "SELECT * FROM named_styles WHERE map_id = ?", {QStringLiteral("m")});
      readAll(db, "SELECT * FROM boundaries WHERE sheet_id = ?", {QStringLiteral("m-s")});
    });
  }
  state.counters["rows"] = kMapNodes;
}
BENCHMARK(BM_LoadMapDocumentFloor)->Unit(benchmark::kMillisecond);

// Times `insert` of map "m" and deletes it again, untimed, after each run.
template <class Insert>
void timeInsertions(benchmark::State& state, Bench& bench, Insert&& insert) {
  // Each run has to begin without the map, so the caller hands over a database that does not hold
  // "m", and the deletion restores that state before the next run.
  for (auto _ : state) {
    insert();
    state.PauseTiming();
    bench.store.deleteMap(QStringLiteral("m"));
    state.ResumeTiming();
  }
  state.counters["rows"] = kMapNodes;
}

void BM_InsertMapDocument(benchmark::State& state) {
  Bench bench;
  // Built once ahead of the loop, so generating the nodes and their text does not count as
  // insertion time.
  const MapDocument document = largeDocument(QStringLiteral("m"), kMapNodes);
  timeInsertions(state, bench, [&] { bench.store.insertMapDocument(document); });
}
BENCHMARK(BM_InsertMapDocument)->Unit(benchmark::kMillisecond);

void BM_InsertMapDocumentFloor(benchmark::State& state) {
  Bench bench(kMapNodes);
  auto& db = bench.db();
  // The floor writes the very rows the store produced: the map is inserted once, read back table
  // by table, and replayed by insertAll, which takes its column list from the first row of each
  // table.
  QList<QPair<QString, QList<sql::SqlRow>>> tables;
  for (const char* table : {"maps", "sheets", "nodes", "edges", "boundaries"})
    tables.append({QString::fromLatin1(table), db.selectRows(QStringLiteral("SELECT * FROM %1").arg(table))});
  // The map was only needed as a source of rows. Left in place, it would still be there when the
  // first timed insert writes the same rows.
  bench.store.deleteMap(QStringLiteral("m"));
  timeInsertions(state, bench, [&] {
    db.inTransaction([&] {
      for (const auto& [table, rows] : tables) insertAll(db, table, rows);
    });
  });
}
BENCHMARK(BM_InsertMapDocumentFloor)->Unit(benchmark::kMillisecond);

QHash<QString, schema::NodesCompanion> textChanges(int count, int round) {
  QHash<QString, schema::NodesCompanion> changes;
  for (int i = 0; i < count; ++i) {
    schema::NodesCompanion companion;
    // The round is part of the text so that every pass changes the stored value: node 7 goes from
    // "Edited 7 in round 0" to "Edited 7 in round 1". The store and its floor both take their
    // changes from here and so write the same texts.
    companion.nodeText = QStringLiteral("Edited %1 in round %2").arg(i).arg(round);
    changes.insert(QStringLiteral("m-n%1").arg(i, 5, 10, QLatin1Char('0')), companion);
  }
  return changes;
}

void BM_StampedWriteOfNodes(benchmark::State& state) {
  Bench bench(kMapNodes);
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Formatting a thousand strings and filling the hash happens with the clock stopped; only the
    // write is measured.
    const auto changes = textChanges(kStampedNodes, round++);
    state.ResumeTiming();
    bench.store.writeNodeCompanions(QStringLiteral("m"), changes);
  }
  state.counters["rows"] = kStampedNodes;
}
BENCHMARK(BM_StampedWriteOfNodes)->Unit(benchmark::kMillisecond);

void BM_StampedWriteOfNodesFloor(benchmark::State& state) {
  Bench bench(kMapNodes);
  auto& db = bench.db();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto changes = textChanges(kStampedNodes, round++);
    state.ResumeTiming();
    db.inTransaction([&] {
      // Prepared once per pass and rebound for each node, so the floor pays for one parse and a
      // thousand updates by id.
      sql::Statement statement(db.handle(), QStringLiteral("UPDATE nodes SET node_text = ? WHERE id = ?"));
      for (auto it = changes.begin(); it != changes.end(); ++it) {
        statement.bindAll({it->nodeText.value(), it.key()});
        statement.step();
      }
    });
  }
  state.counters["rows"] = kStampedNodes;
}
BENCHMARK(BM_StampedWriteOfNodesFloor)->Unit(benchmark::kMillisecond);

// The branch below n00001 of a 10,000-node binary tree holds about half the map.
const QString kBranchRoot = QStringLiteral("m-n00001");

void BM_RemoveAndRestoreBranch(benchmark::State& state) {
  Bench bench(2 * kBranchNodes);
  qint64 rows = 0;
  for (auto _ : state) {
    // Removal and restoration are timed as one unit. Restoring also puts the branch back for the
    // next pass, which removes it again under the same root id.
    const RemovedBranchRows removed = bench.store.removeNode(kBranchRoot, true);
    bench.store.restoreRemovedBranch(removed);
    // Counted from the result because the branch is not exactly kBranchNodes. Levels 0 to 12 of
    // the tree hold 8,191 nodes, 4,095 of them under node 1, and the 1,809 nodes of the unfinished
    // last level all fall on its side, which makes 5,904.
    rows = removed.nodes.size();
  }
  state.counters["rows"] = double(rows);
}
BENCHMARK(BM_RemoveAndRestoreBranch)->Unit(benchmark::kMillisecond);

void BM_RemoveAndRestoreBranchFloor(benchmark::State& state) {
  Bench bench(2 * kBranchNodes);
  auto& db = bench.db();
  // The ids are gathered once, outside the timing, so the floor does not pay for walking the tree.
  // They stay valid for every pass because the rows are inserted again with their ids unchanged.
  const QList<sql::SqlRow> branch = bench.store.selectBranchDescendants(kBranchRoot);
  QStringList ids{kBranchRoot};
  for (const auto& row : branch) ids << std::get<QString>(row[QStringLiteral("id")]);
  qint64 rows = 0;
  for (auto _ : state) {
    db.inTransaction([&] {
      QList<sql::SqlRow> nodes, edges;
      sql::Statement node(db.handle(), QStringLiteral("SELECT * FROM nodes WHERE id = ?"));
      sql::Statement edge(db.handle(), QStringLiteral("SELECT * FROM edges WHERE source_id = ? OR target_id = ?"));
      sql::Statement dropNode(db.handle(), QStringLiteral("DELETE FROM nodes WHERE id = ?"));
      sql::Statement dropEdge(db.handle(), QStringLiteral("DELETE FROM edges WHERE source_id = ? OR target_id = ?"));
      for (const auto& id : ids) {
        node.bindAll({id});
        while (node.step()) nodes.append(node.row());
        edge.bindAll({id, id});
        while (edge.step()) edges.append(edge.row());
        // Dropping the edges before moving to the next id keeps an edge with both ends in the
        // branch from being collected twice. The relation from node 21 to node 7 is one: whichever
        // end comes first takes it, and the other finds nothing, so it is inserted again only
        // once.
        dropEdge.bindAll({id, id});
        dropEdge.step();
        dropNode.bindAll({id});
        dropNode.step();
      }
      insertAll(db, QStringLiteral("nodes"), nodes);
      insertAll(db, QStringLiteral("edges"), edges);
      rows = nodes.size();
    });
  }
  state.counters["rows"] = double(rows);
}
BENCHMARK(BM_RemoveAndRestoreBranchFloor)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace corvane
