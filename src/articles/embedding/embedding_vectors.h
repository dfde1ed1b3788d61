#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace corvane {

// The stored form of a vector: its float32 components, little-endian, 4 bytes each.
QByteArray embeddingToBytes(const std::vector<float>& vector);
// None for a blob that is empty or whose length is not a multiple of 4.
std::optional<std::vector<float>> bytesToEmbedding(const QByteArray& blob);
// The same into `vector`, reusing its storage; false (and `vector` untouched) for no vector.
bool decodeEmbeddingInto(const QByteArray& blob, std::vector<float>& vector);

// 0 when the lengths differ, a vector is empty or a norm is 0.
double cosineSimilarity(const std::vector<float>& a, const std::vector<float>& b);

// cosineSimilarity of one query with many stored vectors: the query's norm is worked out once and
// each blob is read where it lies, never decoded into a vector of its own.
class CosineQuery {
 public:
  explicit CosineQuery(const std::vector<float>& query);
  // cosineSimilarity(query, *bytesToEmbedding(blob)) to the last bit; none when the blob holds no
  // vector.
  std::optional<double> similarityTo(const QByteArray& blob) const;

 private:
  const std::vector<float>& query_;
  double norm_ = 0.0;  // the sum of squares, as cosineSimilarity adds it up
};

// How far below the best match a result may score (cut x best), and the score nothing under
// counts as a match.
struct SemanticThresholds {
  double floor = 0.3;
  double cut = 0.5;
};
SemanticThresholds semanticThresholds(const QString& model);

inline constexpr int kMaxSemanticResults = 25;

// The node ids scoring at least max(floor, cut x best), best first, each once, at most 25; none when
// even the best is under the floor.
QStringList rankNodeMatches(std::vector<std::pair<QString, double>> scored, double floor, double cut);
// The same with the score each id is ranked by (its best).
std::vector<std::pair<QString, double>> rankScoredNodeMatches(std::vector<std::pair<QString, double>> scored, double floor,
                                                              double cut);

} // namespace corvane
