/*
 * Checks the helpers that turn weighted texts into a search: the joined query with its term
 * weights, the test for words specific enough to search by, the index languages, the key of a
 * grounding request and the threshold of a strong hit. They run on literal values; the language
 * test wraps its JSON index in an ArticleCorpus built without a store.
 */
#include "articles/corpus/article_corpus.h"
#include "articles/corpus/search_query.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(WeightedQueryTest, JoinsTextsAndGivesEachTermItsLargestWeight) {
  // "graph" occurs with 0.25 and 1.0 and keeps 1.0; "networks" rises from 0.25 to 0.5. The stop
  // words "of" and "the" stay in the joined query but get no weight.
  const WeightedQuery query = weightedQuery({{QStringLiteral("Graph networks"), 0.25},
                                             {QStringLiteral("graph of the molecules"), 1.0},
                                             {QStringLiteral("Networks"), 0.5}});
  EXPECT_EQ(query.query, QStringLiteral("Graph networks graph of the molecules Networks"));
  const QHash<QString, double> expected{
      {QStringLiteral("graph"), 1.0}, {QStringLiteral("networks"), 0.5}, {QStringLiteral("molecules"), 1.0}};
  EXPECT_EQ(query.weights, expected);
}

TEST(HasSpecificWordTest, GenericWordsNumbersAndStopWordsAreNotSpecific) {
  EXPECT_FALSE(hasSpecificWord(QString()));
  EXPECT_FALSE(hasSpecificWord(QStringLiteral("An Overview of the main ideas")));
  EXPECT_FALSE(hasSpecificWord(QStringLiteral("Topic 12 and 0x1F, question 2026")));
  EXPECT_TRUE(hasSpecificWord(QStringLiteral("Overview of transformers")));
  EXPECT_TRUE(hasSpecificWord(QStringLiteral("0x1G")));  // not a hexadecimal numeral
  EXPECT_TRUE(hasSpecificWord(QStringLiteral("12b")));

  const QList<WeightedText> vague{{QStringLiteral("Summary"), 1.0}};
  EXPECT_FALSE(anyHasSpecificWord(vague));
  // Of the focus, the second text alone counts: "entropy" in the first place does not make the
  // vague query specific, while in the second place, as in the next check, it does.
  EXPECT_FALSE(anyHasSpecificWord(vague, GroundingFocus{QStringLiteral("entropy"), QStringLiteral("an overview, still?")}));
  EXPECT_TRUE(anyHasSpecificWord(vague, GroundingFocus{std::nullopt, QStringLiteral("what about entropy?")}));
  EXPECT_TRUE(anyHasSpecificWord({{QStringLiteral("Summary"), 1.0}, {QStringLiteral("Entropy"), 0.5}}));
}

TEST(IndexLanguagesTest, TakesNonEmptyTextsElseEnglish) {
  const auto languagesOf = [](nlohmann::json index) {
    return indexLanguages(ArticleCorpus(nullptr, QStringLiteral("v1"), nlohmann::json::object(), std::move(index)));
  };
  EXPECT_EQ(languagesOf({{"languages", {"de", "", 3, "fr"}}}), (QStringList{QStringLiteral("de"), QStringLiteral("fr")}));
  // An array without one usable entry is treated like a missing one, so the result is not empty.
  EXPECT_EQ(languagesOf({{"languages", {"", 1}}}), QStringList{QStringLiteral("en")});
  EXPECT_EQ(languagesOf({{"languages", "de"}}), QStringList{QStringLiteral("en")});
  EXPECT_EQ(languagesOf(nlohmann::json::object()), QStringList{QStringLiteral("en")});
}

TEST(GroundingKeyTest, WritesWeightsTextsAndFocusWithSeparators) {
  const QList<WeightedText> texts{{QStringLiteral("node"), 1.0}, {QStringLiteral("parent"), 0.5}};
  EXPECT_EQ(groundingKey(texts), QStringLiteral("1\u0001node\u00020.5\u0001parent"));
  // The focus adds U+0003 and the question, then U+0001 and the earlier text. That last separator
  // is written even when there is no earlier text.
  EXPECT_EQ(groundingKey(texts, GroundingFocus{std::nullopt, QStringLiteral("why?")}),
            QStringLiteral("1\u0001node\u00020.5\u0001parent\u0002\u0003why?\u0001"));
  EXPECT_EQ(groundingKey(texts, GroundingFocus{QStringLiteral("before"), QStringLiteral("why?")}),
            QStringLiteral("1\u0001node\u00020.5\u0001parent\u0002\u0003why?\u0001before"));
  // The weight belongs to the key, so the same text weighted differently counts as another
  // request.
  EXPECT_NE(groundingKey({{QStringLiteral("a"), 1.0}}), groundingKey({{QStringLiteral("a"), 0.5}}));
}

TEST(IsStrongHitTest, NeedsHalfTheQuery) {
  // The bound is inclusive: 0.5 is strong.
  EXPECT_TRUE(isStrongHit({QStringLiteral("1"), 0.5}));
  EXPECT_FALSE(isStrongHit({QStringLiteral("1"), 0.4999}));
}

} // namespace
} // namespace corvane
