/*
 * Covers three steps an embedding goes through: being stored as bytes, being scored by cosine, and
 * being ranked against other nodes. The byte form from embeddingToBytes feeds both
 * bytesToEmbedding and CosineQuery, which lets the tests hold direct scoring of a blob against
 * scoring of its decoded vector. Ranking takes its floor and cut from semanticThresholds by model
 * id, except where a test passes its own numbers.
 */
#include "articles/embedding/embedding_vectors.h"

#include "articles/embedding/embedding_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace corvane {
namespace {

TEST(EmbeddingVectorsTest, BlobRoundTripsAndRefusesWhatIsNoVector) {
  // 3.25e-8 and the largest float would suffer from any rounding or narrowing on the way, so the
  // round trip has to keep every bit of them.
  const std::vector<float> vector{1.0f, -0.5f, 3.25e-8f, std::numeric_limits<float>::max()};
  const QByteArray blob = embeddingToBytes(vector);
  ASSERT_EQ(blob.size(), 16);
  EXPECT_EQ(blob.left(4), QByteArray::fromHex("0000803f"));  // 1.0f little-endian
  EXPECT_EQ(bytesToEmbedding(blob), vector);
  // An empty blob is refused, not read as a vector without components. Seven bytes are not a whole
  // number of 4-byte floats; four zero bytes are, and give one component of 0.
  EXPECT_EQ(bytesToEmbedding(QByteArray()), std::nullopt);
  EXPECT_EQ(bytesToEmbedding(QByteArray(7, '\0')), std::nullopt);
  EXPECT_EQ(bytesToEmbedding(QByteArray(4, '\0')), std::vector<float>{0.0f});
}

TEST(EmbeddingVectorsTest, CosineIsZeroForMismatchedOrEmptyOrZeroVectors) {
  // Comparing the shared prefix would give 1.0 here; a length mismatch has to give 0.
  EXPECT_DOUBLE_EQ(cosineSimilarity({1, 0}, {1, 0, 0}), 0.0);
  EXPECT_DOUBLE_EQ(cosineSimilarity({}, {}), 0.0);
  EXPECT_DOUBLE_EQ(cosineSimilarity({0, 0}, {1, 1}), 0.0);
  EXPECT_NEAR(cosineSimilarity({1, 1}, {2, 2}), 1.0, 1e-12);
  EXPECT_NEAR(cosineSimilarity({1, 0}, {0, 3}), 0.0, 1e-12);
  EXPECT_NEAR(cosineSimilarity({1, 0}, {-1, 0}), -1.0, 1e-12);
}

// A query scored against stored blobs gives cosineSimilarity of the decoded vector, bit for bit.
TEST(EmbeddingVectorsTest, AQueryScoresStoredBlobsExactlyAsTheirDecodedVectors) {
  std::mt19937 random(11);
  std::normal_distribution<float> normal;
  const auto randomVector = [&](size_t size) {
    std::vector<float> vector(size);
    for (float& c : vector) c = normal(random);
    return vector;
  };
  const std::vector<float> query = randomVector(384);
  const CosineQuery scoring(query);
  // The last two have 3 and 2 components against the query's 384. Their blobs still decode, so
  // they must score 0 as mismatched instead of returning nullopt like the 7-byte blob below.
  const std::vector<std::vector<float>> stored{randomVector(384), randomVector(384), query, std::vector<float>(384, 0.0f),
                                               randomVector(3), {std::numeric_limits<float>::max(), 1e-30f}};
  for (const auto& vector : stored) {
    SCOPED_TRACE(vector.size());
    const auto score = scoring.similarityTo(embeddingToBytes(vector));
    ASSERT_TRUE(score.has_value());
    EXPECT_EQ(*score, cosineSimilarity(query, vector));
  }
  EXPECT_EQ(scoring.similarityTo(QByteArray()), std::nullopt);
  EXPECT_EQ(scoring.similarityTo(QByteArray(7, '\0')), std::nullopt);
  EXPECT_EQ(CosineQuery(std::vector<float>(384, 0.0f)).similarityTo(embeddingToBytes(query)), 0.0);
}

// (model, scores) and the results expected: the cutoff is max(floor, cut x best).
TEST(EmbeddingVectorsTest, RanksAboveTheModelsCutoff) {
  const QString sentence = QString::fromLatin1(kSentenceModelId);
  const QString hashing = QStringLiteral("local-hash-384");
  const struct {
    QString model;
    std::vector<std::pair<QString, double>> scored;
    QStringList expected;
  } cases[] = {
      // best 0.5: cutoff 0.3
      {sentence, {{"a", 0.29}, {"b", 0.5}, {"c", 0.3}}, {"b", "c"}},
      // best 0.2 is under the floor 0.21
      {sentence, {{"a", 0.2}, {"b", 0.1}}, {}},
      // best 0.9: cutoff 0.45
      {hashing, {{"a", 0.44}, {"b", 0.9}, {"c", 0.45}}, {"b", "c"}},
      // best 0.29 is under the floor 0.3
      {hashing, {{"a", 0.29}}, {}},
      // a node scored twice appears once
      {hashing, {{"a", 0.8}, {"a", 0.7}, {"b", 0.6}}, {"a", "b"}},
      {hashing, {}, {}},
  };
  for (const auto& c : cases) {
    const auto thresholds = semanticThresholds(c.model);
    // A score equal to the cutoff stays: with cutoff 0.3, "c" at 0.3 is kept and "a" at 0.29 goes.
    EXPECT_EQ(rankNodeMatches(c.scored, thresholds.floor, thresholds.cut), c.expected) << c.model.toStdString();
  }
}

TEST(EmbeddingVectorsTest, KeepsTheTwentyFiveBest) {
  std::vector<std::pair<QString, double>> scored;
  // Scores run from 0.9 down to 0.875, well above the cutoff max(0.3, 0.5 x 0.9) = 0.45, so only
  // the size limit can drop the 26th.
  for (int i = 0; i < 26; ++i) scored.emplace_back(QString::number(i), 0.9 - i * 0.001);
  const QStringList ranked = rankNodeMatches(scored, 0.3, 0.5);
  ASSERT_EQ(ranked.size(), 25);
  EXPECT_EQ(ranked.front(), QStringLiteral("0"));
  EXPECT_EQ(ranked.back(), QStringLiteral("24"));
}

} // namespace
} // namespace corvane
