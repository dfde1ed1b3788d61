/*
 * Stores embedding vectors as blobs, scores them by cosine and turns scores into short result
 * lists. A search scores each stored blob against one query, takes the floor and cut for its model
 * and passes the scored ids to the ranking. Cosine is computed in two places that must stay in
 * step, since both are meant to give identical scores.
 */
#include "articles/embedding/embedding_vectors.h"

#include "articles/embedding/embedding_text.h"

#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvane {

QByteArray embeddingToBytes(const std::vector<float>& vector) {
  // The bytes can start uninitialised because the loop writes all four bytes of every component.
  QByteArray bytes(static_cast<qsizetype>(vector.size() * sizeof(float)), Qt::Uninitialized);
  for (size_t i = 0; i < vector.size(); ++i) qToLittleEndian(vector[i], bytes.data() + i * sizeof(float));
  return bytes;
}

bool decodeEmbeddingInto(const QByteArray& blob, std::vector<float>& vector) {
  if (blob.isEmpty() || blob.size() % static_cast<qsizetype>(sizeof(float)) != 0) return false;
  vector.resize(static_cast<size_t>(blob.size()) / sizeof(float));
  for (size_t i = 0; i < vector.size(); ++i) vector[i] = qFromLittleEndian<float>(blob.constData() + i * sizeof(float));
  return true;
}

std::optional<std::vector<float>> bytesToEmbedding(const QByteArray& blob) {
  std::vector<float> vector;
  if (!decodeEmbeddingInto(blob, vector)) return std::nullopt;
  return vector;
}

double cosineSimilarity(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size() || a.empty()) return 0.0;
  double dot = 0.0, normA = 0.0, normB = 0.0;
  for (size_t i = 0; i < a.size(); ++i) {
    dot += static_cast<double>(a[i]) * b[i];
    normA += static_cast<double>(a[i]) * a[i];
    normB += static_cast<double>(b[i]) * b[i];
  }
  // A zero norm would make the quotient 0/0, and a NaN score has no place in the ordering used for
  // ranking.
  if (normA == 0.0 || normB == 0.0) return 0.0;
  // For (3, 4) and (4, 3) the dot product is 24 and both sums of squares are 25, so the result is
  // 24 / (5 * 5) = 0.96.
  return dot / (std::sqrt(normA) * std::sqrt(normB));
}

// Holds a reference to the caller's vector, not a copy. That vector must outlive this object and
// stay unchanged, because its norm is summed only here.
CosineQuery::CosineQuery(const std::vector<float>& query) : query_(query) {
  for (const float c : query_) norm_ += static_cast<double>(c) * c;
}

std::optional<double> CosineQuery::similarityTo(const QByteArray& blob) const {
  if (blob.isEmpty() || blob.size() % static_cast<qsizetype>(sizeof(float)) != 0) return std::nullopt;
  const size_t size = static_cast<size_t>(blob.size()) / sizeof(float);
  // A well-formed blob of another length scores 0 rather than none, so none means only that the
  // blob holds no vector.
  if (size != query_.size()) return 0.0;
  // The sums in the order cosineSimilarity takes them, so every score is the same to the bit.
  const char* data = blob.constData();
  double dot = 0.0, norm = 0.0;
  for (size_t i = 0; i < size; ++i) {
    const float b = qFromLittleEndian<float>(data + i * sizeof(float));
    dot += static_cast<double>(query_[i]) * b;
    norm += static_cast<double>(b) * b;
  }
  if (norm_ == 0.0 || norm == 0.0) return 0.0;
  return dot / (std::sqrt(norm_) * std::sqrt(norm));
}

SemanticThresholds semanticThresholds(const QString& model) {
  if (model == QLatin1String(kSentenceModelId)) return {0.21, 0.6};
  return {0.3, 0.5};
}

std::vector<std::pair<QString, double>> rankScoredNodeMatches(std::vector<std::pair<QString, double>> scored, double floor,
                                                              double cut) {
  if (scored.empty()) return {};
  double best = scored.front().second;
  for (const auto& entry : scored) best = std::max(best, entry.second);
  if (best < floor) return {};
  // With floor 0.3 and cut 0.5, a best score of 0.8 gives a cutoff of 0.4, while a best of 0.5
  // gives 0.25 and the floor of 0.3 takes over.
  const double cutoff = std::max(floor, cut * best);
  // Only the scores at the cutoff or above are ordered: on a large sheet they are few.
  std::erase_if(scored, [cutoff](const auto& entry) { return entry.second < cutoff; });
  // Stable, so equal scores keep their input order. Sorting best first also means the first entry
  // met for an id carries its best score, which the duplicate check below relies on.
  std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::pair<QString, double>> kept;
  QSet<QString> seen;
  for (auto& entry : scored) {
    if (kept.size() >= size_t(kMaxSemanticResults)) break;
    if (seen.contains(entry.first)) continue;
    // The id must be recorded before the entry is moved from on the next line.
    seen.insert(entry.first);
    kept.push_back(std::move(entry));
  }
  return kept;
}

QStringList rankNodeMatches(std::vector<std::pair<QString, double>> scored, double floor, double cut) {
  QStringList ids;
  for (auto& [id, score] : rankScoredNodeMatches(std::move(scored), floor, cut)) ids << std::move(id);
  return ids;
}

} // namespace corvane
