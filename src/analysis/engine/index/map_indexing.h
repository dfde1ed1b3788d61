#pragma once

#include "analysis/engine/index/analysis_index_result.h"
#include "articles/embedding/text_embedder.h"
#include "articles/search/embedding_index.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace corvane {

class AppDatabase;
class DatabaseWorkQueue;
class TrackedSettings;

// A new, unloaded embedder for a model id.
using EmbedderFactory = std::function<std::shared_ptr<TextEmbedder>(const QString& model)>;

// What indexing a map reads, writes and embeds with.
struct MapIndexServices {
  AppDatabase& database;
  DatabaseWorkQueue& queue; // the map's
  TrackedSettings& settings;
  EmbeddingIndexState& index;
  EmbedderFactory createEmbedder;
};

// Embeds the nodes of every sheet of the map that hold no vector (edits and new nodes clear it, a
// model change clears all: the index version is made the model's first), sheet by sheet, each on
// the search's worker and stored through the map's work queue. Reports 0 of the total, then each
// node; a cancel leaves the rest without a vector (the node already sent to the worker is still
// stored). Never throws: a failure ends failed, or skipped when the cancel check now says so.
QCoro::Task<AnalysisIndexResult> indexMapNodes(MapIndexServices services, QString mapId, QString model, IndexProgress progress,
                                               IndexCancelCheck cancelled);

} // namespace corvane
