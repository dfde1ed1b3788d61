#pragma once

#include "analysis/engine/index/analysis_index_result.h"
#include "analysis/engine/index/map_indexing.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace corvane {

class AiJobRegistry;
class AiSettingsSource;
class AppDatabase;
class DatabaseWorkQueue;
class EmbeddingProgressNotifier;
class TrackedSettings;

// What the application's indexer reads, writes, embeds with and watches.
struct AnalysisIndexerServices {
  AppDatabase& database;
  TrackedSettings& settings;
  const AiSettingsSource& aiSettings; // the configured embedding model
  EmbeddingIndexState& index;
  EmbeddingProgressNotifier& progress; // shared with the find bar
  const AiJobRegistry& jobs;           // an analysis taking the model stops a job
  std::function<DatabaseWorkQueue&(const QString& mapId)> queueOf;
  EmbedderFactory createEmbedder;
};

// Indexes maps for search after their analyses, one job per map for the whole application. A job
// shows itself in the shared embedding progress only when it found that progress free (nothing
// preparing, indexing or ranking) and only while no later task started it again; a user's cancel
// of that progress stops the job.
class AnalysisIndexer {
 public:
  explicit AnalysisIndexer(AnalysisIndexerServices services);
  ~AnalysisIndexer();
  AnalysisIndexer(const AnalysisIndexer&) = delete;
  AnalysisIndexer& operator=(const AnalysisIndexer&) = delete;

  // Embeds the map's nodes that lack a vector. A request for a map whose job runs gets that job's
  // answer and has the job index the map once more when its pass ends done (the counts add up);
  // only the first request's progress and cancel check count. The job stops at its next node when
  // `cancelled` says so, the indexer is disposed, an analysis takes the model or the user cancels
  // the progress the job shows.
  QCoro::Task<AnalysisIndexResult> indexMap(QString mapId, IndexProgress progress = {}, IndexCancelCheck cancelled = {});
  bool isIndexing(const QString& mapId) const;
  // Every running job stops at its next check.
  void dispose();

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

} // namespace corvane
