/*
 * Follows search postings from their JSON form to ranked papers. decodePostings turns gaps into
 * absolute codes and pairs them with weight codes, arxivIdOfCode writes a code as an id, and
 * scoreArticleHits merges the records of the terms into one ranked, limited list. The local
 * helpers build records from absolute codes and flatten results into strings, so that a failed
 * comparison is easy to read.
 */
#include "articles/corpus/search_scoring.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvane {
namespace {

using nlohmann::json;

// A code is the month times 100,000 plus the sequence number: 150100001 splits into 1501 and 1.
// Months before 1501 pad the sequence to four digits, later ones to five, so 150000123 gives
// 1500.0123. A negative code has no id.
TEST(ArxivIdOfCodeTest, WritesFourOrFiveSequenceDigitsByMonth) {
  EXPECT_EQ(arxivIdOfCode(70400001), QStringLiteral("0704.0001"));
  EXPECT_EQ(arxivIdOfCode(150100001), QStringLiteral("1501.00001"));
  EXPECT_EQ(arxivIdOfCode(150000123), QStringLiteral("1500.0123"));
  EXPECT_EQ(arxivIdOfCode(0), QStringLiteral("0000.0000"));
  EXPECT_FALSE(arxivIdOfCode(-1));
}

// A negative code marks a posting that carries its id as text; otherwise the number is written.
// Either is followed by a colon and the weight code.
std::vector<QString> codesAndIds(const std::vector<Posting>& postings) {
  std::vector<QString> out;
  for (const Posting& p : postings)
    out.push_back((p.code >= 0 ? QString::number(p.code) : p.textId) + u':' + QString::number(p.weightCode));
  return out;
}

TEST(DecodePostingsTest, SumsGapsThenReadsTextIdsAsFarAsBothListsReach) {
  // The gaps add up to 100, 105, 105 and 112. The zero gap keeps a second posting for 105, and 112
  // is dropped because there is no fourth weight. Likewise the weight 9 has no text id.
  const json record = {{"n", {100, 5, 0, 7}}, {"nw", {1, 2, 3}}, {"s", {"hep-th/9901001"}}, {"sw", {513, 9}}};
  EXPECT_EQ(codesAndIds(decodePostings(record)),
            (std::vector<QString>{"100:1", "105:2", "105:3", "hep-th/9901001:513"}));
}

TEST(DecodePostingsTest, ABadValueEndsItsPairButNotTheOther) {
  const std::int64_t top = std::numeric_limits<std::int64_t>::max();
  // Values before the bad one are kept. In the first row the gap -3 ends the numeric pair after
  // 10, yet "x" is still read from the text pair. In the overflow row the first code is already
  // the largest signed value, so adding 1 must be refused before the sum is formed.
  const struct {
    const char* name;
    json record;
    std::vector<QString> expected;
  } cases[] = {
      {"negative gap", {{"n", {10, -3, 4}}, {"nw", {1, 1, 1}}, {"s", {"x"}}, {"sw", {2}}}, {"10:1", "x:2"}},
      {"negative weight", {{"n", {10, 4}}, {"nw", {1, -1}}}, {"10:1"}},
      {"sum would overflow", {{"n", {top, 1}}, {"nw", {1, 1}}}, {QString::number(top) + ":1"}},
      {"unsigned beyond the signed range", {{"n", {std::numeric_limits<std::uint64_t>::max()}}, {"nw", {1}}}, {}},
      {"non-integer", {{"n", {1.5}}, {"nw", {1}}, {"s", {3}}, {"sw", {1}}}, {}},
      {"lists of the wrong type", {{"n", "12"}, {"nw", {1}}}, {}},
      {"no object", json::array(), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(codesAndIds(decodePostings(c.record)), c.expected) << c.name;
}

// One bucket record from (code, weight code) pairs given as absolute codes.
json recordOf(std::initializer_list<std::pair<std::int64_t, std::int64_t>> postings) {
  // The first gap counts from zero and so equals the first code. A code lower than the one before
  // it yields a negative gap, at which decodePostings ends the list.
  json gaps = json::array(), weights = json::array();
  std::int64_t previous = 0;
  for (const auto& [code, weight] : postings) {
    gaps.push_back(code - previous);
    weights.push_back(weight);
    previous = code;
  }
  return {{"n", gaps}, {"nw", weights}};
}

constexpr std::int64_t kA = 240100001;  // 2401.00001
constexpr std::int64_t kB = 240100002;
constexpr std::int64_t kC = 240100003;
// Packs a weight code: the low byte is the strength, the rest the high value. marked(5, 9) is 5 *
// 256 + 9 = 1289, while a plain weight below 256 has a high value of 0 and so is not marked.
constexpr std::int64_t marked(std::int64_t high, std::int64_t strength) { return high * 256 + strength; }

std::vector<QString> idsOf(const std::vector<ArticleHit>& hits) {
  std::vector<QString> ids;
  for (const ArticleHit& hit : hits) ids.push_back(hit.id);
  return ids;
}

TEST(ScoreArticleHitsTest, RanksByEachRuleInTurn) {
  // Each row isolates one rule. With a primary count of 1, marked(1, 1) beats a plain 200 because
  // it makes a full match. Between marked(5, 9) and marked(1, 1) the differences are 5 - 1 = 4 and
  // 1 - 1 = 0, so the second paper leads despite its lower strength. In the row on largest low
  // bytes, kA holds 3 and 1 and is ranked by 3, ahead of kB with 2.
  const struct {
    const char* name;
    std::vector<ScoredTerm> terms;
    int primaryCount;
    std::vector<QString> order;
  } cases[] = {
      {"higher score first", {{1.0, true, {recordOf({{kA, 2}, {kB, 9}})}}}, 0, {"2401.00002", "2401.00001"}},
      {"equal score: id ascending", {{1.0, true, {recordOf({{kA, 5}, {kB, 5}})}}}, 0, {"2401.00001", "2401.00002"}},
      {"full match before a higher score", {{1.0, true, {recordOf({{kA, marked(1, 1)}, {kB, 200}})}}}, 1,
       {"2401.00001", "2401.00002"}},
      {"among full matches the smaller high value minus primary count first",
       {{1.0, true, {recordOf({{kA, marked(5, 9)}, {kB, marked(1, 1)}})}}}, 1, {"2401.00002", "2401.00001"}},
      {"only primary terms count as marked: graph marked is a full match whatever theory holds",
       {{2.0, true, {recordOf({{kA, marked(1, 1)}})}}, {1.0, false, {recordOf({{kB, 250}, {kA, 1}})}}}, 1,
       {"2401.00001", "2401.00002"}},
      {"strength of a paper is the largest low byte of its postings",
       {{1.0, true, {recordOf({{kA, 3}}), recordOf({{kA, 1}, {kB, 2}})}}}, 0, {"2401.00001", "2401.00002"}},
      {"all-zero strength gets no entry", {{1.0, true, {recordOf({{kA, 0}, {kB, 1}})}}}, 0, {"2401.00002"}},
      {"equal score: id text order where it differs from code order",
       {{1.0, true, {recordOf({{70409999, 5}, {70412345, 5}, {999900001, 5}, {1000000000, 5}}),
                     json{{"s", {"0704.2"}}, {"sw", {5}}}}}},
       0, {"0704.12345", "0704.2", "0704.9999", "10000.00000", "9999.00001"}},
  };
  // The limit of 10 exceeds the number of papers in any row, so nothing is cut off and the order
  // alone is tested.
  for (const auto& c : cases) EXPECT_EQ(idsOf(scoreArticleHits(c.terms, c.primaryCount, 10)), c.order) << c.name;
}

TEST(ScoreArticleHitsTest, KeepsTheBestLimitAndRoundsCoverage) {
  std::vector<ScoredTerm> terms = {
      {1.0, true, {recordOf({{kA, 1}, {kB, 1}, {kC, 1}})}},
      {2.0, true, {recordOf({{kC, 1}}), json{{"s", {"hep-th/9901001"}}, {"sw", {4}}}}},
  };
  // Coverage is the matched share of the term weights: the text id matches 2 of 3, rounded to
  // 0.6667, and kC matches both terms. The text id still comes first, with strength 4 against 1,
  // so coverage does not decide the order. kA and kB fall to the limit.
  const std::vector<ArticleHit> hits = scoreArticleHits(terms, 0, 2);
  EXPECT_EQ(hits, (std::vector<ArticleHit>{{"hep-th/9901001", 0.6667}, {"2401.00003", 1.0}}));
  EXPECT_TRUE(scoreArticleHits(terms, 0, 0).empty());
  // With a total weight of zero the share would be 0 / 0, which is NaN; the hit has to report 0
  // instead.
  EXPECT_TRUE(scoreArticleHits({{0.0, true, {recordOf({{kA, 1}})}}}, 0, 5).front().coverage == 0.0);
}

TEST(ScoreArticleHitsTest, CountsPostingsOfBothListsOverAllRecords) {
  const std::vector<ScoredTerm> terms = {{1.0, true, {recordOf({{kA, 1}, {kB, 1}}), json{{"s", {"x"}}, {"sw", {1}}}}},
                                         {1.0, false, {recordOf({{kC, 1}})}}};
  // Two numeric postings, one text posting and one from the term that is not primary: 2 + 1 + 1 =
  // 4.
  EXPECT_EQ(postingCount(terms), 4u);
}

} // namespace
} // namespace corvane
