#include "articles/search/semantic_ranking.h"

#include "app/log/log.h"
#include "articles/embedding/embedding_vectors.h"

#include <QHash>

#include <algorithm>

namespace corvane {

namespace {
// Scores have no log field kind of their own; three decimals as a fixed text keep them short.
EnumLogField scoreField(const QString& key, double score) { return EnumLogField(key, QString::number(score, 'f', 3)); }
} // namespace

SemanticRanking rankRowsByMeaning(const std::vector<float>& query, const QList<NodeEmbeddingRow>& rows,
                                  const QString& model) {
  std::vector<std::pair<QString, double>> scored;
  scored.reserve(size_t(rows.size()));
  std::vector<float> vector; // one buffer for every row
  for (const NodeEmbeddingRow& row : rows) {
    if (!row.embedding || !decodeEmbeddingInto(*row.embedding, vector)) continue;
    scored.emplace_back(row.id, cosineSimilarity(query, vector));
  }
  const auto thresholds = semanticThresholds(model);
  SemanticRanking ranking;
  ranking.scored = int(scored.size());
  ranking.floor = thresholds.floor;
  ranking.cut = thresholds.cut;
  const auto started = std::chrono::steady_clock::now();
  QHash<QString, double> scoreOf;
  for (const auto& [id, score] : scored) {
    ranking.best = std::max(ranking.best, score);
    if (!scoreOf.contains(id)) scoreOf.insert(id, score);
    else scoreOf[id] = std::max(scoreOf[id], score);
  }
  ranking.cutoff = std::max(thresholds.floor, thresholds.cut * ranking.best);
  ranking.ids = rankNodeMatches(std::move(scored), thresholds.floor, thresholds.cut);
  ranking.took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  if (!ranking.ids.isEmpty()) ranking.last = scoreOf.value(ranking.ids.last());
  return ranking;
}

void logSemanticRanking(const SemanticRanking& ranking, const QString& model) {
  LogFields fields{IdLogField(QStringLiteral("model"), model), CountLogField(QStringLiteral("scored"), ranking.scored),
                   CountLogField(QStringLiteral("kept"), ranking.ids.size()),
                   scoreField(QStringLiteral("best"), ranking.best)};
  if (ranking.last) fields.append(scoreField(QStringLiteral("last"), *ranking.last));
  fields << scoreField(QStringLiteral("cutoff"), ranking.cutoff) << scoreField(QStringLiteral("floor"), ranking.floor)
         << scoreField(QStringLiteral("cut"), ranking.cut) << DurationLogField(QStringLiteral("took"), ranking.took);
  Log::debug(QStringLiteral("[search] semantic ranking"), fields);
}

} // namespace corvane
