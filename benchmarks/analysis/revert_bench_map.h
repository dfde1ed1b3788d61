/*
 * Builds a map document in memory, changes it as a finished run would have, and collects the
 * journal events that describe each change. Only then are the document, the run, its nodes, its
 * events and the contribution rows written to the database, so the stored map is already in its
 * state after the run. The events are tied to the document by map node ids and title hashes, so an
 * edit to one side needs the matching edit to the other.
 */
#pragma once

// A real database holding a run that added 1,885 nodes to a map of 10,000, for the benchmarks of
// reverting it.
#include "analysis/engine/hashes/analysis_hash.h"
#include "analysis/engine/hashes/field_hashes.h"
#include "analysis/runs/journal/analysis_journal.h"
#include "analysis/runs/journal/run_events.h"
#include "large_map.h"
#include "unlocked_database.h"
#include "view/canvas/analysis_marks.h"

namespace corvane::bench {

inline constexpr int kMapNodes = 10'000;
inline constexpr int kLayers = 40;
// Counts the 40 layers and 1,845 modules. The run's root is a node the map already has, so its
// journal row comes on top of these.
inline constexpr int kRunNodes = 1'885;
inline constexpr int kUserNodes = kMapNodes - kRunNodes;
inline const QString kRun = QStringLiteral("r");

// Stands for a node with a title only: the other two fields get the hash of an empty string.
inline QString hashesOf(const QString& title) {
  FieldHashes hashes;
  hashes.t = analysisHash(collapseWhitespace(title));
  hashes.d = analysisHash(QString());
  hashes.n = analysisHash(QString());
  return hashes.format();
}

inline AnalysisRunNode runNode(const QString& key, std::optional<QString> parentKey, const QString& title, int level, const QString& mapNodeId) {
  AnalysisRunNode node;
  node.key = key;
  node.parentKey = std::move(parentKey);
  node.kind = QStringLiteral("module");
  node.title = title;
  node.detail = QStringLiteral("What the module does, in a sentence of ordinary length.");
  node.evidence = {QStringLiteral("src/") + key + QStringLiteral(".ts")};
  node.level = level;
  node.status = AnalysisNodeStatus::expanded;
  node.mapNodeId = mapNodeId;
  return node;
}

// The user's 8,115 nodes of the large map, then the run's: 40 layers under the root with 46 or 47
// modules each. One module in 25 was renamed since, so it and its layer stay; the run also
// rewrote the titles of 200 of the user's nodes, moved 50 and marked 200, and its updates wrote
// 100 AI contributions.
struct RevertBench : UnlockedDatabase {
  RevertBench() {
    MapDocument document = largeMap(kUserNodes);
    AnalysisRun run;
    run.id = kRun;
    run.mapId = document.id;
    run.sheetId = document.sheets.first().id;
    run.rootPath = QStringLiteral("/projects/shop");
    run.perspective = QStringLiteral("architecture");
    run.modelId = QStringLiteral("model");
    run.maxLevel = 4;
    run.startedAt = QDateTime::fromMSecsSinceEpoch(1'600'000'000'000);

    QList<AnalysisRunNode> runNodes;
    QList<AnalysisRunEvent> events;
    QList<AddedNodeEntry> layers;
    QHash<QString, QList<AddedNodeEntry>> modulesOfLayer;
    // Adds one node to the document and to the run's rows, and returns the entry for its parent's
    // event. The hashes come from the original title even when the node is renamed, so a renamed
    // node's text no longer matches them.
    const auto addRunNode = [&](const QString& id, const QString& parentId, const QString& key, std::optional<QString> parentKey,
                                int level, bool renamed) {
      const QString title = QStringLiteral("The module ") + key + QStringLiteral(" of ordinary name");
      MapNode node = document.nodes.first();
      node.id = id;
      // Read before the append below: for a layer, parentId refers to a string inside
      // document.nodes, which appending may reallocate.
      node.parentId = parentId;
      node.text = renamed ? QStringLiteral("Renamed by the user") : title;
      node.noteHtml.reset();
      node.icons.clear();
      node.attributes = {{analysis_attribute::key, key}, {analysis_attribute::runId, kRun}, {analysis_attribute::hash, hashesOf(title)},
                         {analysis_attribute::role, QStringLiteral("service")}};
      document.nodes.append(node);
      runNodes << runNode(key, std::move(parentKey), title, level, id);
      return AddedNodeEntry{key, id, hashesOf(title)};
    };
    int made = 0;
    for (int layer = 0; layer < kLayers; ++layer, ++made) {
      const QString layerId = QStringLiteral("a%1").arg(layer);
      layers << addRunNode(layerId, document.nodes.first().id, QStringLiteral("l%1").arg(layer), QStringLiteral("root"), 1, false);
    }
    // The counter carries on from the 40 layers, so 1,845 modules follow, dealt out in turn:
    // module 43 goes to layer 3 as key l3.m43 and node a3.43. The first five layers get 47. The 74
    // renamed modules all fall on the eight layers whose number is a multiple of 5.
    for (int module = 0; made < kRunNodes; ++module, ++made) {
      const int layer = module % kLayers;
      const QString layerId = QStringLiteral("a%1").arg(layer);
      const QString key = QStringLiteral("l%1.m%2").arg(layer).arg(module);
      modulesOfLayer[layerId] << addRunNode(QStringLiteral("a%1.%2").arg(layer).arg(module), layerId, key, QStringLiteral("l%1").arg(layer),
                                            2, module % 25 == 0);
    }
    events << nodesAddedEvent(QStringLiteral("root"), document.nodes.first().id, layers, {}, {});
    // The hash is keyed by map node id (a3), not by analysis key (l3).
    for (const AddedNodeEntry& layer : layers) events << nodesAddedEvent(layer.key, layer.id, modulesOfLayer.value(layer.id), {}, {});

    // Starts at 1 to leave the root alone. The old title is copied before it is overwritten, since
    // the event must carry it.
    for (int i = 1; i <= 200; ++i) {
      MapNode& node = document.nodes[i];
      const QString before = node.text;
      node.text = QStringLiteral("The title the analysis gave node %1").arg(i);
      FieldHashes after;
      after.t = analysisHash(collapseWhitespace(node.text));
      const QStringList contributions = i <= 100 ? QStringList{QStringLiteral("c%1").arg(i)} : QStringList{};
      events << nodeUpdatedEvent(QStringLiteral("u%1").arg(i), node.id, JournalJson{{"text", before.toStdString()}}, after.format(),
                                 std::nullopt, contributions);
    }
    // Only the event is made here; the node keeps the parent it has, which the event names beside
    // node 1. The ranges of the three loops do not overlap, so no user node gets two kinds of
    // change.
    for (int i = 300; i < 350; ++i) {
      MapNode& node = document.nodes[i];
      events << nodeMovedEvent(QStringLiteral("v%1").arg(i), node.id, document.nodes[1].id, *node.parentId);
    }
    for (int i = 500; i < 700; ++i) {
      MapNode& node = document.nodes[i];
      node.attributes.append({analysis_attribute::stale, QStringLiteral("2024-01-01T00:00:00Z")});
      events << markedEvent(QStringLiteral("w%1").arg(i), node.id, {{analysis_attribute::stale, QStringLiteral("2024-01-01T00:00:00Z")}}, {});
    }

    store.insertMapDocument(document);
    journal.createRun(run, runNode(QStringLiteral("root"), std::nullopt, QStringLiteral("shop"), 0, document.nodes.first().id));
    journal.insertRunNodes(kRun, runNodes, 1);
    journal.appendEvents(kRun, events);
    // The ids c1 to c100 repeat those listed in the first 100 update events, on the same nodes.
    for (int i = 1; i <= 100; ++i)
      store.execute(QStringLiteral("INSERT INTO ai_contributions (id, node_id, map_id, contribution_type, model_name, added_at) "
                                   "VALUES (?, ?, ?, 'analysis', 'model', 5)"),
                    {QStringLiteral("c%1").arg(i), document.nodes[i].id, document.id});
  }

  // Initialised before the constructor's body runs, which already writes through it.
  AnalysisJournal journal{store};
};

} // namespace corvane::bench
