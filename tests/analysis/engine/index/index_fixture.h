#pragma once

#include "ai/providers/jobs/ai_job_registry.h"
#include "analysis/engine/index/analysis_indexer.h"
#include "articles/embedding/hashing_embedder.h"
#include "articles/search/embedding_progress.h"
#include "storage/store/app_database.h"
#include "model/commands/undo_histories.h"
#include "settings/ai_settings_source.h"
#include "support/sealed_settings.h"

#include <mutex>
#include <stdexcept>

namespace corvane::test {

// The hashing embedder, recording what it embeds; one that is told to fails to load.
class RecordingEmbedder : public TextEmbedder {
 public:
  explicit RecordingEmbedder(bool loads = true) : loads_(loads) {}
  bool load() override { return loads_; }
  std::vector<float> embed(const QString& text) override {
    std::lock_guard lock(mutex_);
    texts_ << text;
    return HashingEmbedder().embed(text);
  }
  void dispose() override {}
  QStringList texts() const {
    std::lock_guard lock(mutex_);
    return texts_;
  }

 private:
  bool loads_;
  mutable std::mutex mutex_;
  QStringList texts_;
};

// The application's indexer over a real map store and sealed settings, embedding with the hashing
// model; the AI settings are loaded and name it.
struct SearchIndexing {
  SearchIndexing(AppDatabase& store, UndoHistories& histories) : store(store), histories(histories) {
    AiSettings ai = AiSettings::defaults();
    ai.loaded = true;
    aiSettings.set(ai);
  }

  AppDatabase& store;
  UndoHistories& histories;
  SealedSettings sealed;
  AiSettingsSource aiSettings;
  EmbeddingIndexState index;
  EmbeddingProgressNotifier progress;
  AiJobRegistry jobs;
  QList<std::shared_ptr<RecordingEmbedder>> embedders;
  bool embedderLoads = true;
  bool queueFails = false;
  AnalysisIndexer indexer{AnalysisIndexerServices{
      store, sealed.tracked, aiSettings, index, progress, jobs,
      [this](const QString& mapId) -> DatabaseWorkQueue& {
        if (queueFails) throw std::runtime_error("no work queue");
        return histories.queue(mapId);
      },
      [this](const QString&) {
        embedders << std::make_shared<RecordingEmbedder>(embedderLoads);
        return embedders.back();
      }}};
};

// How many of a map's nodes hold a vector.
inline int vectorCount(AppDatabase& store, const QString& mapId) {
  const auto rows = store.connection().selectRows(
      QStringLiteral("SELECT COUNT(*) AS n FROM nodes WHERE map_id = ? AND embedding IS NOT NULL"), {mapId});
  return int(std::get<qint64>(rows.value(0).value(QStringLiteral("n"))));
}

} // namespace corvane::test
