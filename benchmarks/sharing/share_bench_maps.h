#pragma once

// The map both share benchmarks read: one sheet of nodes with the rows that hang on them, in a
// real SQLCipher database.
#include "share_bench_support.h"

#include "model/map_document.h"
#include "unlocked_database.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace corvane::bench {

inline QDateTime at(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC); }

// One sheet, nodes four to a parent with text, a note, attributes and icons; an edge per 20
// nodes, a boundary per 200, a chat message per 50 and a contribution per 100.
inline MapDocument mapOf(int nodeCount) {
  MapDocument document;
  document.id = QStringLiteral("m");
  document.title = QStringLiteral("Benchmark");
  document.createdAt = document.modifiedAt = at(1'700'000'000);
  const auto id = [](int i) { return QStringLiteral("n%1").arg(i); };
  document.sheets.append({QStringLiteral("s"), document.id, QStringLiteral("Sheet"), id(0), 0});
  for (int i = 0; i < nodeCount; ++i) {
    MapNode node;
    node.id = id(i);
    node.mapId = document.id;
    node.sheetId = QStringLiteral("s");
    if (i > 0) node.parentId = id((i - 1) / 4);
    node.text = QStringLiteral("Node number %1 with a title of ordinary length").arg(i);
    node.noteHtml = QStringLiteral("<p>A short note</p>");
    node.positionX = i * 1.5;
    node.positionY = i * -0.5;
    node.createdAt = node.modifiedAt = at(1'700'000'000 + i);
    node.attributes = {{QStringLiteral("owner"), QStringLiteral("ana")}};
    node.icons = {QStringLiteral("star")};
    if (i % 30 == 7) node.link = QStringLiteral("node:") + id(i / 2);
    document.nodes.append(node);
    if (i % 20 == 1) document.relations.append({node.id + "-r", document.id, "s", node.id, id(i / 3), std::nullopt, {}});
    if (i % 200 == 1) document.boundaries.append({node.id + "-b", document.id, "s", {node.id, id(i + 1)}, std::nullopt, std::nullopt});
  }
  return document;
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
