// The map-edit applier beside the floors of what it cannot avoid, in the same run: new children
// against one bare placement of the same nodes, the deletion of a 25,000-level chain's top
// against one walk of the chain, and the row step of an AI batch against plain prepared
// statements in one transaction.
#include "ai/map/apply/ai_contribution_rows.h"
#include "ai/map/apply/map_edits_apply.h"
#include "model/unpositioned_placement.h"
#include "sheet_fixture.h"
#include "storage/sql/statement.h"
#include "unlocked_database.h"

#include <QUuid>

#include <benchmark/benchmark.h>

namespace corvane {
namespace {

using bench::benchmarkMap;
using bench::ensureGuiApplication;
using bench::generatedSheet;

constexpr int kChainLevels = 25'000;
constexpr int kRows = 1'000;
// New children go under this many of the sheet's first nodes, as a model spreads them.
constexpr int kParents = 10;

// An unlocked application database holding the map "map".
bench::UnlockedDatabase& bench() {
  static bench::UnlockedDatabase shared;
  return shared;
}

// The id a node of the generated sheet gets: a version-4 UUID as real maps have, so that short
// ids clash as rarely as they do there.
QString uuidOf(int index) {
  static QStringList ids;
  while (ids.size() <= index) ids << QUuid::createUuid().toString(QUuid::WithoutBraces);
  return ids[index];
}

// A sheet of `count` placed nodes with UUID ids.
MapDocument placedSheet(int count, NodeMeasurer& measurer) {
  QList<MapNode> nodes = generatedSheet(count);
  for (MapNode& node : nodes) {
    node.id = uuidOf(node.id.mid(5).toInt());
    if (node.parentId) node.parentId = uuidOf(node.parentId->mid(5).toInt());
  }
  QHash<QString, MapNode> placed;
  for (const MapNode& node : placeUnpositionedNodes(nodes, nodes.first().id, measurer)) placed.insert(node.id, node);
  for (MapNode& node : nodes) node = placed.value(node.id, node);
  nodes.first().positionX = nodes.first().positionY = 0.0;
  return benchmarkMap({nodes});
}

MapEdits addChildren(int count) {
  MapEdits edits;
  for (int i = 0; i < count; ++i)
    edits << MapEdit{.action = MapEditAction::addChild, .parentId = uuidOf(i % kParents),
                     .text = QStringLiteral("Proposed topic %1").arg(i)};
  return edits;
}

void BM_ApplyAddChildren(benchmark::State& state) {
  ensureGuiApplication();
  NodeMeasurer measurer;
  const MapDocument document = placedSheet(int(state.range(0)), measurer);
  const MapEdits edits = addChildren(int(state.range(1)));
  for (auto _ : state) {
    MapEditsApplyResult result = applyMapEdits(bench().store, edits, std::nullopt, document, measurer, "model", "sheet");
    benchmark::DoNotOptimize(result.commands.data());
  }
  state.counters["edits"] = double(edits.size());
}
BENCHMARK(BM_ApplyAddChildren)->ArgsProduct({{1'000, 10'000}, {100, 1'000}})->Unit(benchmark::kMillisecond);

// The floor: the same sheet with the same new nodes placed once by the whole-sheet layout.
void BM_PlaceAddedChildrenFloor(benchmark::State& state) {
  ensureGuiApplication();
  NodeMeasurer measurer;
  const MapDocument document = placedSheet(int(state.range(0)), measurer);
  QList<MapNode> nodes = document.nodes;
  for (int i = 0; i < state.range(1); ++i) {
    MapNode node;
    node.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    node.mapId = document.id;
    node.sheetId = QStringLiteral("sheet");
    node.parentId = uuidOf(i % kParents);
    node.text = QStringLiteral("Proposed topic %1").arg(i);
    nodes << node;
  }
  // As in the applier, the new nodes show the AI badge and have never been measured: each run
  // places them with a copy of the warm sheet measurer that knows nothing of them.
  QSet<QString> added;
  for (qsizetype i = document.nodes.size(); i < nodes.size(); ++i) added.insert(nodes[i].id);
  for (auto _ : state) {
    state.PauseTiming();
    NodeMeasurer after = measurer.withMoreBadges(added);
    state.ResumeTiming();
    benchmark::DoNotOptimize(placeUnpositionedNodes(nodes, uuidOf(0), after).data());
  }
}
BENCHMARK(BM_PlaceAddedChildrenFloor)->ArgsProduct({{1'000, 10'000}, {100, 1'000}})->Unit(benchmark::kMillisecond);

MapDocument chain() {
  QList<MapNode> nodes;
  for (int i = 0; i < kChainLevels; ++i) {
    MapNode node;
    node.id = QStringLiteral("c%1").arg(i);
    node.mapId = QStringLiteral("map");
    node.sheetId = QStringLiteral("sheet");
    if (i > 0) node.parentId = QStringLiteral("c%1").arg(i - 1);
    node.text = QStringLiteral("Level");
    node.positionX = 200.0 * i;
    node.positionY = 0.0;
    nodes << node;
  }
  return benchmarkMap({nodes});
}

void BM_DeleteChainTop(benchmark::State& state) {
  ensureGuiApplication();
  NodeMeasurer measurer;
  const MapDocument document = chain();
  const MapEdits edits{MapEdit{.action = MapEditAction::deleteNode, .nodeId = QStringLiteral("c1")}};
  for (auto _ : state) {
    MapEditsApplyResult result = applyMapEdits(bench().store, edits, std::nullopt, document, measurer, "model", "sheet");
    benchmark::DoNotOptimize(result.commands.data());
  }
}
BENCHMARK(BM_DeleteChainTop)->Unit(benchmark::kMillisecond);

// The floor: the sheet's nodes taken once, a children index built and the chain walked once.
void BM_WalkChainFloor(benchmark::State& state) {
  const MapDocument document = chain();
  for (auto _ : state) {
    const QList<MapNode> nodes = document.nodesOnSheet(QStringLiteral("sheet"));
    QHash<QString, QStringList> children;
    for (const MapNode& node : nodes)
      if (node.parentId) children[*node.parentId] << node.id;
    QSet<QString> below;
    std::vector<QString> pending{QStringLiteral("c1")};
    while (!pending.empty()) {
      const QString id = std::move(pending.back());
      pending.pop_back();
      below.insert(id);
      for (const QString& child : children.value(id)) pending.push_back(child);
    }
    benchmark::DoNotOptimize(below.size());
  }
}
BENCHMARK(BM_WalkChainFloor)->Unit(benchmark::kMillisecond);

QList<schema::AiContributionsCompanion> contributionRows() {
  QList<schema::AiContributionsCompanion> rows;
  const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
  for (int i = 0; i < kRows; ++i) {
    schema::AiContributionsCompanion row;
    row.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    row.nodeId = QStringLiteral("node-%1").arg(i);
    row.mapId = QStringLiteral("map");
    row.contributionType = QStringLiteral("child_node");
    row.modelName = QStringLiteral("model");
    row.addedAt = now;
    row.contentPreview = std::optional<QString>(QStringLiteral("Proposed topic %1").arg(i));
    rows << row;
  }
  return rows;
}

void insertMapOnce() {
  static const bool inserted = [] {
    bench().store.insertMapDocument(benchmarkMap({generatedSheet(10)}));
    return true;
  }();
  (void)inserted;
}

// Times `write` and deletes the rows again, untimed, after each run.
template <class Write>
void timeRowWrites(benchmark::State& state, Write&& write) {
  insertMapOnce();
  auto& db = bench().store.connection();
  for (auto _ : state) {
    write();
    state.PauseTiming();
    db.execute(QStringLiteral("DELETE FROM ai_contributions"));
    state.ResumeTiming();
  }
  state.counters["rows"] = kRows;
}

void BM_WriteContributionRows(benchmark::State& state) {
  const auto rows = contributionRows();
  timeRowWrites(state, [&] { saveAiContributions(bench().store, rows); });
}
BENCHMARK(BM_WriteContributionRows)->Unit(benchmark::kMillisecond);

void BM_WriteContributionRowsFloor(benchmark::State& state) {
  const auto rows = contributionRows();
  auto& db = bench().store.connection();
  timeRowWrites(state, [&] {
    db.inTransaction([&] {
      sql::Statement insert(db.handle(),
                            QStringLiteral("INSERT INTO ai_contributions (id, node_id, map_id, contribution_type, "
                                           "model_name, added_at, content_preview) VALUES (?, ?, ?, ?, ?, ?, ?)"));
      for (const auto& row : rows) {
        insert.bindAll({row.id.value(), row.nodeId.value(), row.mapId.value(), row.contributionType.value(),
                        row.modelName.value(), row.addedAt.value().toMSecsSinceEpoch() / 1000,
                        *row.contentPreview.value()});
        insert.step();
      }
    });
  });
}
BENCHMARK(BM_WriteContributionRowsFloor)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace corvane
