#pragma once

// The map both share benchmarks read: one sheet of nodes with the rows that hang on them, in a
// real SQLCipher database.
#include "share_bench_support.h"

#include "large_map.h"
#include "unlocked_database.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace corvane::bench {

// One sheet, nodes four to a parent with node links; the database below adds a chat message per
// 50 nodes and a contribution per 100.
inline MapDocument mapOf(int nodeCount) {
  return largeMap(nodeCount, {.title = QStringLiteral("Benchmark"), .fanOut = 4, .nodeLinks = true});
}

// An unlocked database in a temporary folder holding the map "m" of `nodeCount` nodes.
struct Database : UnlockedDatabase {
  // An empty database.
  Database() = default;

  explicit Database(int nodeCount) {
    store.insertMapDocument(mapOf(nodeCount));
    auto& db = store.connection();
    db.inTransaction([&] {
      for (int i = 0; i < nodeCount; i += 50)
        db.execute("INSERT INTO node_chat_messages (id, map_id, node_id, role, content, created_at) VALUES (?, 'm', ?, "
                   "'user', 'A question about this node', 1700000000)",
                   {QStringLiteral("chat%1").arg(i), QStringLiteral("n%1").arg(i)});
      for (int i = 0; i < nodeCount; i += 100)
        db.execute("INSERT INTO ai_contributions (id, node_id, map_id, contribution_type, model_name, added_at) VALUES "
                   "(?, ?, 'm', 'extend', 'model', 1700000000)",
                   {QStringLiteral("ai%1").arg(i), QStringLiteral("n%1").arg(i)});
    });
  }
};

// One fixture per map size, built on first use and kept for the whole run.
template <class Fixture>
Fixture& builtOnce(int nodeCount) {
  application();
  static std::map<int, std::unique_ptr<Fixture>> fixtures;
  auto& fixture = fixtures[nodeCount];
  if (!fixture) fixture = std::make_unique<Fixture>(nodeCount);
  return *fixture;
}

// The time of one iteration per node of the map, in microseconds.
inline void perNode(benchmark::State& state) {
  state.counters["us_per_node"] = benchmark::Counter(double(state.range(0)) / 1e6,
                                                     benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace corvane::bench
