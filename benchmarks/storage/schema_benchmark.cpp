// Creating the schema, and the dangling-data sweep of a database with 100,000 nodes and 1,000
// orphans, each beside its floor: reading every node row once with one prepared statement.
//   cmake --preset release && cmake --build --preset release --target storage_schema_benchmark
//   build/release/benchmarks/storage/storage_schema_benchmark

#include "storage/schema/dangling_sweep.h"
#include "storage/schema/schema_inspection.h"
#include "storage/schema/schema_upgrade.h"
#include "storage/store/boundary_writes.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace corvane;

QByteArray benchmarkKey() { return QByteArray(32, '\x5a'); }

// Tied to the 100 sheets of 1,000 nodes written out in buildSweepDatabase. With a larger count,
// node 100,000 would land on sheet s100, which is never inserted, and would add to the orphans.
constexpr int kNodes = 100'000;
constexpr int kOrphans = 1'000;

// 100,000 nodes on 100 sheets of one map; 500 nodes on a sheet that is gone and 500 nodes whose
// parent is gone, each with a child, and 100 boundaries naming a missing node.
QString buildSweepDatabase(const QTemporaryDir& dir) {
  const QString path = dir.filePath("template.db");
  auto db = sql::Connection::open(path, benchmarkKey());
  schema::createSchema(*db);
  // One transaction for all the rows; otherwise SQLite would commit each of the more than 100,000
  // inserts on its own.
  db->inTransaction([&] {
    db->execute("INSERT INTO maps (id, title, source_format, created_at, modified_at) VALUES ('m', 'M', 'native', 1, 1)");
    for (int s = 0; s < 100; ++s)
      db->execute("INSERT INTO sheets (id, map_id, title, root_node_id) VALUES (?, 'm', 'S', ?)",
                  {QStringLiteral("s%1").arg(s), QStringLiteral("n%1").arg(s * 1000)});
    const QString insert = QStringLiteral(
        "INSERT INTO nodes (id, map_id, sheet_id, parent_id, node_text, created_at, modified_at) VALUES (?, 'm', ?, ?, "
        "'text of a node', 1, 1)");
    for (int i = 0; i < kNodes; ++i) {
      const int sheet = i / 1000;
      // Each sheet is one root with 999 direct children: node 2,000 is the root of s2 and has a
      // null parent, and node 2,345 hangs from n2000.
      const bool root = i % 1000 == 0;
      db->execute(insert, {QStringLiteral("n%1").arg(i), QStringLiteral("s%1").arg(sheet),
                           root ? sql::SqlValue() : sql::SqlValue(QStringLiteral("n%1").arg(sheet * 1000))});
    }
    for (int i = 0; i < kOrphans / 2; ++i) {
      // Two different kinds of orphan: the "lost" nodes have no parent and name a missing sheet,
      // while the "broken" ones sit on the existing sheet s1 and name a missing parent.
      db->execute(insert, {QStringLiteral("lost%1").arg(i), QStringLiteral("gone"), sql::SqlValue()});
      db->execute(insert, {QStringLiteral("broken%1").arg(i), QStringLiteral("s1"), QStringLiteral("missing%1").arg(i)});
    }
    // Each boundary mixes a node that exists with one that does not: b7 names n1007, which is on
    // s1, and "ghost".
    for (int b = 0; b < 100; ++b)
      db->execute("INSERT INTO boundaries (id, map_id, sheet_id, node_ids_json) VALUES (?, 'm', 's1', ?)",
                  {QStringLiteral("b%1").arg(b), QStringLiteral("[\"n%1\",\"ghost\"]").arg(1000 + b)});
  });
  return path;
}

void readAllNodes(sql::Connection& db) {
  qint64 chars = 0;
  db.forEachRow("SELECT * FROM nodes", {}, [&](const sql::Statement& row) {
    for (int c = 0; c < row.columnCount(); ++c) {
      sql::SqlValue value = row.value(c);
      // Keeps the compiler from dropping the column reads, whose values are not used otherwise.
      // The counter below goes up once per row.
      benchmark::DoNotOptimize(value);
    }
    ++chars;
  });
  benchmark::DoNotOptimize(chars);
}

void BM_CreateSchema(benchmark::State& state) {
  QTemporaryDir dir;
  int n = 0;
  for (auto _ : state) {
    // A new file name for every pass, so the schema is always created in an empty database.
    // Opening the file is timed here and in the floor alike.
    auto db = sql::Connection::open(dir.filePath(QStringLiteral("new%1.db").arg(n++)), benchmarkKey());
    sql::migrate(*db, schema::kSchemaVersion, schema::appSchemaStrategy({}));
  }
}
BENCHMARK(BM_CreateSchema)->Unit(benchmark::kMillisecond);

// Floor of the schema creation: opening a keyed file and writing one table.
void BM_CreateSchemaFloor(benchmark::State& state) {
  QTemporaryDir dir;
  int n = 0;
  for (auto _ : state) {
    auto db = sql::Connection::open(dir.filePath(QStringLiteral("floor%1.db").arg(n++)), benchmarkKey());
    db->execute("CREATE TABLE t (a)");
  }
}
BENCHMARK(BM_CreateSchemaFloor)->Unit(benchmark::kMillisecond);

struct SweepData {
  // Has to stay above templatePath: members are initialised in the order they are declared, and
  // building the template needs the directory to exist.
  QTemporaryDir dir;
  QString templatePath = buildSweepDatabase(dir);
};

SweepData& sweepData() {
  // Built on first use and shared by the sweep and its floor. Both first ask for it before their
  // timing loops, so the build is not measured. The template must stay unchanged, which is why the
  // sweep runs on a copy.
  static SweepData data;
  return data;
}

void BM_ReadAllNodesFloor(benchmark::State& state) {
  auto db = sql::Connection::open(sweepData().templatePath, benchmarkKey());
  for (auto _ : state) readAllNodes(*db);
}
BENCHMARK(BM_ReadAllNodesFloor)->Unit(benchmark::kMillisecond);

void BM_Sweep(benchmark::State& state) {
  const QString copy = sweepData().dir.filePath("sweep.db");
  for (auto _ : state) {
    state.PauseTiming();
    // QFile::copy does not overwrite an existing file. Without the removal, the second pass would
    // open the database already swept by the first.
    QFile::remove(copy);
    QFile::copy(sweepData().templatePath, copy);
    auto db = sql::Connection::open(copy, benchmarkKey());
    state.ResumeTiming();
    const auto outcome = schema::sweepDanglingRows(*db, store::sweepBoundaryWrites(*db));
    // Stops the benchmark with an error when the sweep fails or finds nothing, so that a pass
    // without real work is not reported as a fast one.
    if (outcome.failure || outcome.removedCounts.isEmpty()) state.SkipWithError("the sweep removed nothing");
  }
}
BENCHMARK(BM_Sweep)->Unit(benchmark::kMillisecond);

} // namespace
