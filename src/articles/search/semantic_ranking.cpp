/*
 * Scores node vectors against a query vector, keeps the ids that pass the model's thresholds and
 * collects figures for the log. `rankRowsByMeaning` fills a `SemanticRanking` without logging, and
 * `logSemanticRanking` writes it out separately.
 */
#include "articles/search/semantic_ranking.h"

#include "app/log/log.h"
#include "articles/embedding/embedding_vectors.h"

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
  const CosineQuery scoring(query);
  // `best` starts at 0, so it stays 0 when every score is negative.
  SemanticRanking ranking;
  for (const NodeEmbeddingRow& row : rows) {
    if (!row.embedding) continue;
    const std::optional<double> score = scoring.similarityTo(*row.embedding);
    // Blobs that give no score are skipped and are not counted in `scored` either.
    if (!score) continue;
    scored.emplace_back(row.id, *score);
    ranking.best = std::max(ranking.best, *score);
  }
  const auto thresholds = semanticThresholds(model);
  // Counted before the vector is moved into the ranking call below.
  ranking.scored = int(scored.size());
  ranking.floor = thresholds.floor;
  ranking.cut = thresholds.cut;
  // The time covers filtering and sorting, not the scoring loop above.
  const auto started = std::chrono::steady_clock::now();
  // The limit is relative to the best score but never below the floor. With floor 0.3 and cut 0.5,
  // a best of 0.8 gives 0.4, while a best of 0.4 gives 0.2 and the floor of 0.3 applies.
  ranking.cutoff = std::max(thresholds.floor, thresholds.cut * ranking.best);
  // An id ranks by its best score, which is the score the last result is reported with.
  const auto kept = rankScoredNodeMatches(std::move(scored), thresholds.floor, thresholds.cut);
  for (const auto& [id, score] : kept) ranking.ids << id;
  ranking.took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  // Stays unset when nothing was kept, and the log then leaves the field out.
  if (!kept.empty()) ranking.last = kept.back().second;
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
