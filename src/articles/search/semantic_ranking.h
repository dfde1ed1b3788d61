#pragma once

#include "articles/search/node_embedding_rows.h"

#include <QStringList>

#include <chrono>
#include <vector>

namespace corvane {

// The ranked node ids of one search with what the log reports about them.
struct SemanticRanking {
  QStringList ids;
  int scored = 0;
  double best = 0.0;
  std::optional<double> last; // score of the last result
  double cutoff = 0.0;
  double floor = 0.0;
  double cut = 0.0;
  std::chrono::microseconds took{0};
};

// Scores every row whose blob is a vector against the query and ranks them with the model's
// thresholds. Pure: runs on a worker.
SemanticRanking rankRowsByMeaning(const std::vector<float>& query, const QList<NodeEmbeddingRow>& rows,
                                  const QString& model);

// Logs "[search] semantic ranking" with the ranking's figures.
void logSemanticRanking(const SemanticRanking& ranking, const QString& model);

} // namespace corvane
