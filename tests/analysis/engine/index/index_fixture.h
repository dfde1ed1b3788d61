#pragma once

#include "ai/providers/jobs/ai_job_registry.h"
#include "analysis/engine/index/analysis_indexer.h"
#include "articles/embedding/hashing_embedder.h"
#include "articles/search/embedding_progress.h"
#include "commands_fixture.h"
#include "settings/ai_settings_source.h"
#include "support/sealed_settings.h"

#include <mutex>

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

// A real encrypted database and sealed settings under the application's indexer, which embeds
// with the hashing model; the AI settings are loaded and name it.
class IndexFixture : public CommandsFixture {
 protected:
  IndexFixture() {
    AiSettings ai = AiSettings::defaults();
    ai.loaded = true;
    aiSettings.set(ai);
  }

  int vectorCount(const QString& mapId) { return int(count("nodes", "map_id = ? AND embedding IS NOT NULL", {mapId})); }
  int nodeCount(const QString& mapId) { return int(count("nodes", "map_id = ?", {mapId})); }
  void addNode(const QString& id, const QString& mapId, const QString& sheetId, const QString& text) {
    db().execute(QStringLiteral("INSERT INTO nodes (id, map_id, sheet_id, node_text, created_at, modified_at) VALUES (?, ?, ?, ?, 1, 1)"),
                 {id, mapId, sheetId, text});
  }

  SealedSettings sealed;
  AiSettingsSource aiSettings;
  EmbeddingIndexState index;
  EmbeddingProgressNotifier progress;
  AiJobRegistry jobs;
  QList<std::shared_ptr<RecordingEmbedder>> embedders;
  bool embedderLoads = true;
  AnalysisIndexer indexer{AnalysisIndexerServices{
      store, sealed.tracked, aiSettings, index, progress, jobs, [this](const QString& mapId) -> DatabaseWorkQueue& { return histories.queue(mapId); },
      [this](const QString&) {
        embedders << std::make_shared<RecordingEmbedder>(embedderLoads);
        return embedders.back();
      }}};
};

} // namespace corvane::test
