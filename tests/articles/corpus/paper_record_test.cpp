/*
 * Feeds ids, records and JSON held in memory to the functions that prepare papers for the corpus,
 * with no store or server behind them. An id gives a shard key, and that key gives its group. Hit
 * counts give the followed topics, to which topicsToKeep adds the pinned ones.
 */
#include "articles/corpus/paper_record.h"
#include "settings/topic_interest.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// The sequence number divided by 500 gives the last part of these keys: 12345 / 500 is 24, hence
// 024, and 999 / 500 is 1. In an old-style id the subject class is dropped, so math.AG files under
// math.
TEST(PaperShardKeyTest, MapsEachIdStyleToItsShard) {
  const QString otherOf1501 = paperShardKey(QStringLiteral("1501.1234"));
  const QList<std::pair<QString, QString>> cases = {
      {"2409.12345", "2409/024"},
      {"1412.1234", "1412/002"},
      {"1501.00499", "1501/000"},
      {"0704.0001", "0704/000"},
      {"hep-th/9901001", "old/hep-th/9901/000"},
      {"math.AG/0309999", "old/math/0309/001"},
      {"cond-mat-mes/0102600", "old/cond-mat-mes/0102/001"},
  };
  for (const auto& [id, key] : cases) EXPECT_EQ(paperShardKey(id), key) << id.toStdString();
  // Digit counts that do not fit their month fall to "other/" and a hash prefix.
  for (const QString id : {"1501.1234", "1412.12345", "not an id", ""}) {
    const QString key = paperShardKey(id);
    EXPECT_TRUE(key.startsWith("other/")) << id.toStdString();
    // Six characters of "other/" plus two of the hash.
    EXPECT_EQ(key.size(), 8);
  }
  EXPECT_NE(otherOf1501, paperShardKey(QStringLiteral("1412.12345")));
  EXPECT_EQ(shardGroup("2409/024"), "2409");
  EXPECT_EQ(shardGroup("old/hep-th/9901/000"), "old");
  EXPECT_EQ(shardGroup(otherOf1501), "other");
}

TEST(PaperSummaryTest, FoldsWhiteSpaceAndCutsAtTwoThousandCodePoints) {
  PaperRecord record{.id = "1", .title = "T", .categories = {"cs.AI"}, .created = "2024-01-02", .abstract = " a \n\t b  "};
  PaperSummary summary = paperSummary(record, "Label", 5);
  EXPECT_EQ(summary.abstract, "a b");
  EXPECT_EQ(summary.year, "2024");
  EXPECT_EQ(summary.topicLabel, "Label");
  EXPECT_EQ(summary.extra, 5);
  // 1,999 emoji (two UTF-16 units each), a blank, then more: the cut counts code points and
  // drops the trailing blank.
  const QString emoji = QString::fromUcs4(U"\U0001F600");
  record.abstract = emoji.repeated(1999) + QStringLiteral(" tail");
  summary = paperSummary(record, std::nullopt, nullptr);
  EXPECT_EQ(summary.abstract, emoji.repeated(1999) + QStringLiteral("…"));
  // Exactly 2,000 code points, though 4,000 UTF-16 units, pass uncut and get no ellipsis.
  record.abstract = emoji.repeated(2000);
  EXPECT_EQ(paperSummary(record, std::nullopt, nullptr).abstract, emoji.repeated(2000));
  record.created = "202";
  EXPECT_FALSE(paperSummary(record, std::nullopt, nullptr).year);
}

TEST(ParseNoveltyTest, ReadsClaimsAndCountsSkippingWrongKinds) {
  EXPECT_FALSE(parseNovelty(nlohmann::json::array()));
  EXPECT_FALSE(parseNovelty(nullptr));
  // Entries whose claim is not text are skipped, and a missing sentence reads as empty. The count
  // 4.7 is truncated to 4; the text "2" is no number and gives 0.
  const auto info = parseNovelty(nlohmann::json::parse(
      R"({"new_claims":[{"claim":"A","sentence":"S"},{"claim":3},{"claim":"B"},"x"],"claims":4.7,"prior_papers":"2","novelty":0.5})"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->claims, (QList<NoveltyClaim>{{"A", "S"}, {"B", ""}}));
  EXPECT_EQ(info->claimCount, 4);
  EXPECT_EQ(info->priorPaperCount, 0);
  EXPECT_EQ(info->score, 0.5);
  // 1e300 fits no integer type, so a direct conversion would be undefined behavior; the count
  // falls back to 0.
  EXPECT_EQ(parseNovelty(nlohmann::json::parse(R"({"claims":1e300})"))->claimCount, 0);
}

TEST(PrimaryCategoriesTest, CountsEachFirstCategoryOnce) {
  EXPECT_EQ(primaryCategories({{"cs.AI", "cs.LG"}, {"cs.AI"}, {}, {"math.CO"}}), (QStringList{"cs.AI", "math.CO"}));
}

TEST(FollowedTopicsTest, FollowsFromThreeHitsByCountThenCodeAtMostFive) {
  TopicInterest interest;
  // c, g, f and e lead with 9, 6, 5 and 4 hits. Of the codes tied at 3, a sorts first and takes
  // the fifth and last place; d has 2 and falls short.
  interest.counts = {{"b", 3}, {"a", 3}, {"c", 9}, {"d", 2}, {"e", 4}, {"f", 5}, {"g", 6}, {"h", 3}};
  // Six reach the threshold; the sixth (h, the last of the ties by code) is not followed.
  EXPECT_EQ(followedTopics(interest), (QStringList{"c", "g", "f", "e", "a"}));
  // Pins follow in code order: d is kept in spite of its 2 hits, and c, already followed, is not
  // listed twice.
  interest.pinned = {"z", "d", "c"};
  EXPECT_EQ(topicsToKeep(interest), (QStringList{"c", "g", "f", "e", "a", "d", "z"}));
  EXPECT_TRUE(followedTopics(TopicInterest{}).isEmpty());
}

} // namespace
} // namespace corvane
