/*
 * Pins the model-free embedder, which turns text into a 384-component vector by hashing words,
 * their 3-grams and their stems. The stemmer and the hash are tested on their own and then through
 * embed, where golden components catch a change in any step. Vectors are either all zeros, when
 * the text holds no word, or of length 1, which the last test relies on.
 */
#include "articles/embedding/hashing_embedder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace corvane {
namespace {

// Summing in double keeps rounding across 384 float components well below the 1e-6 tolerance used
// by the caller.
double norm(const std::vector<float>& v) {
  double sum = 0;
  for (float c : v) sum += double(c) * c;
  return std::sqrt(sum);
}

// Keyed by component index, so comparing two maps also checks that no other component was touched.
std::map<int, float> nonZero(const std::vector<float>& v) {
  std::map<int, float> components;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] != 0.0f) components[int(i)] = v[i];
  }
  return components;
}

TEST(HashingEmbedderTest, StemsEndingsInOrderAndOnlyLongEnoughWords) {
  // At most one ending goes: "readings" loses its "s" and keeps "ing". "bus", "sing" and "used"
  // are too short to be cut, and "runn" shows that a doubled consonant is left as it is.
  const std::pair<const char*, const char*> cases[] = {
      {"running", "runn"}, {"runs", "run"}, {"bus", "bus"},   {"sing", "sing"}, {"walked", "walk"},
      {"boxes", "box"},    {"used", "used"}, {"readings", "reading"}, {"cats", "cat"},
  };
  for (const auto& [word, stem] : cases) EXPECT_EQ(stemForHashing(QString::fromUtf8(word)), QString::fromUtf8(stem)) << word;
}

TEST(HashingEmbedderTest, EmptyOrPunctuationOnlyTextGivesZeros) {
  HashingEmbedder embedder;
  // The last text has letters only in its markup; hashing it unstripped would give components for
  // "p" or "nbsp".
  for (const char* text : {"", "   ", "?!,.;", "<p>&nbsp;</p>"}) {
    const auto v = embedder.embed(QString::fromUtf8(text));
    ASSERT_EQ(v.size(), 384u);
    EXPECT_TRUE(nonZero(v).empty()) << text;
  }
}

TEST(HashingEmbedderTest, NonEmptyTextHasUnitLength) {
  HashingEmbedder embedder;
  for (const char* text : {"a", "Running cars", "Über 100 Straßen", "x-y-z 42"}) {
    EXPECT_NEAR(norm(embedder.embed(QString::fromUtf8(text))), 1.0, 1e-6) << text;
  }
}

// Reference values from an independent implementation of the same hashing (float32 components, each
// addition formed in double): the word hash, its 3-gram hashes, the stem and the sign bit.
TEST(HashingEmbedderTest, MatchesGoldenVectors) {
  HashingEmbedder embedder;
  const std::map<int, float> running{{74, -0.19983692467212677f}, {92, 0.19983692467212677f},
                                     {97, 0.7707996368408203f}, {300, 0.57096266746521f}};
  EXPECT_EQ(nonZero(embedder.embed(QStringLiteral("Running  cars"))), running);
  // Non-ASCII letters are word characters and hash by their UTF-16 units.
  const std::map<int, float> cafe{{30, -0.2165408730506897f}, {124, 0.6186882257461548f},
                                  {254, -0.6186882257461548f}, {280, 0.2165408730506897f},
                                  {305, 0.2165408730506897f}, {309, 0.2165408730506897f},
                                  {381, 0.2165408730506897f}};
  EXPECT_EQ(nonZero(embedder.embed(QString::fromUtf8("Café <b>crème</b>"))), cafe);
  EXPECT_EQ(hashForEmbedding(QStringLiteral("car")), 74733793u);
  EXPECT_EQ(hashForEmbedding(QString::fromUtf8("é")), 1812687940u);
}

TEST(HashingEmbedderTest, SharedWordsScoreCloserThanUnrelatedOnes) {
  HashingEmbedder embedder;
  // Both sides have unit length, so the dot product is already the cosine. "repairing cars" and
  // "car repair" share no whole word and meet through stems and 3-grams.
  const auto dot = [](const std::vector<float>& a, const std::vector<float>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += double(a[i]) * b[i];
    return sum;
  };
  const auto query = embedder.embed(QStringLiteral("repairing cars"));
  EXPECT_GT(dot(query, embedder.embed(QStringLiteral("car repair"))),
            dot(query, embedder.embed(QStringLiteral("garden flowers"))));
}

} // namespace
} // namespace corvane
