#pragma once

#include "articles/embedding/text_embedder.h"
#include "articles/search/embedding_index.h"
#include "articles/search/semantic_search.h"
#include "articles/search/sheet_indexing.h"

#include <functional>
#include <memory>

namespace corvane {

class AiSettingsSource;
class AppDatabase;
class DatabaseWorkQueue;
class TrackedSettings;

// What a search of one (map, sheet) pair reads, writes and embeds with.
struct OnDeviceSearchServices {
  AppDatabase& database;
  DatabaseWorkQueue& queue; // the map's
  TrackedSettings& settings;
  const AiSettingsSource& aiSettings;
  EmbeddingIndexState& index;
  // A new, unloaded embedder for a model id.
  std::function<std::shared_ptr<TextEmbedder>(const QString& model)> createEmbedder;
};

// Ranks a sheet's nodes by meaning on this computer: each node's text is embedded once and its
// vector kept in the node row; a search embeds the nodes still without one, then the query, and
// ranks the stored vectors by cosine similarity. Loading and embedding run on a worker; the UI
// thread only reads rows, queues the writes and reports.
class OnDeviceSemanticSearch : public SemanticSearch {
 public:
  explicit OnDeviceSemanticSearch(OnDeviceSearchServices services);
  ~OnDeviceSemanticSearch() override;

  QString modelName() const override;
  QCoro::Task<> prepare(const SemanticSearchRequest& request, SemanticSearchReporter& reporter) override;
  QCoro::Task<QStringList> rank(const SemanticSearchRequest& request) override;

 private:
  // The loaded embedder for the model, replacing one made for another model. Throws
  // std::logic_error "Embedding model failed to load: <model>" when it cannot load.
  QCoro::Task<std::shared_ptr<TextEmbedder>> loadEmbedder(QString model);

  OnDeviceSearchServices services_;
  std::shared_ptr<TextEmbedder> embedder_;
  QString embedderModel_;
  QString runModel_; // the model the last prepare settled on
  NodeInFlight inFlight_;
};

} // namespace corvane
