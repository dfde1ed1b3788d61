/*
 * Runs tokenizeQuery over a table of texts and then over words at the length limit. Text is folded
 * before it is split and filtered, so ligatures, full-width forms and capitals meet the same stop
 * words and limits as plain letters.
 */
#include "articles/corpus/query_terms.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

struct TermCase {
  const char* name;
  QString text;
  QStringList terms;
};

TEST(TokenizeQueryTest, FoldsAndSplitsTextIntoTerms) {
  const QString fortyOne(41, u'x');
  const QString forty(40, u'y');
  // Two code points but four UTF-16 units, so counting units or splitting surrogate pairs would
  // show up here.
  const QString gothic = QString::fromUcs4(U"\U00010330\U00010331");  // two letters outside the BMP
  const TermCase cases[] = {
      {"empty", QString(), {}},
      {"stop words, one letter and punctuation", QStringLiteral("the a of ... x ! y"), {}},
      {"lower case, order and duplicates kept", QStringLiteral("The theory of GRAPHS graphs"),
       {QStringLiteral("theory"), QStringLiteral("graphs"), QStringLiteral("graphs")}},
      {"ligature unfolds", QString::fromUtf8("\xEF\xAC\x81ne"), {QStringLiteral("fine")}},
      {"full-width letters and digits", QString::fromUtf8("\xEF\xBC\xA7\xEF\xBC\xB0\xEF\xBC\xB5\xEF\xBC\x94"),
       {QStringLiteral("gpu4")}},
      {"forty code points kept, forty-one skipped", fortyOne + u' ' + forty, {forty}},
      {"non-BMP letters count as one code point each", gothic, {gothic}},
      {"punctuation inside splits", QStringLiteral("x-ray b2b"), {QStringLiteral("ray"), QStringLiteral("b2b")}},
      {"stop word after folding", QStringLiteral("WITHIN Within"), {}},
  };
  for (const TermCase& c : cases) EXPECT_EQ(tokenizeQuery(c.text), c.terms) << c.name;
}

TEST(TokenizeQueryTest, FortyNonBmpCodePointsAreOneTermThoughSurrogatesDoubleTheLength) {
  QString forty;
  for (int i = 0; i < 40; ++i) forty += QString::fromUcs4(U"\U00010330");
  ASSERT_EQ(forty.size(), 80);
  // A limit measured with size() would see 80 and drop this word. One more letter makes 41 code
  // points, and the whole word is then dropped rather than cut to forty.
  EXPECT_EQ(tokenizeQuery(forty), QStringList{forty});
  EXPECT_TRUE(tokenizeQuery(forty + QString::fromUcs4(U"\U00010330")).isEmpty());
}

} // namespace
} // namespace corvane
