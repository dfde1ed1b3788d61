#include "articles/embedding/embedding_text.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(EmbeddingTextTest, StripsTagsAndDecodesEntities) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"<p>One</p><p>two</p>", "One two"},
      {"a<br>b<BR/>c<br  />d</DIV>e", "a b c d e"},
      {"<b>bold</b>text", "bold text"},
      {"&amp;lt; &nbsp;x&quot;&gt;", "< x\">"},  // decoded in order, &amp; first
      {"  many \n\t spaces  ", "many spaces"},
      {"1 < 2 and 3 > 2", "1 2"},  // an unclosed "<" runs to the next ">"
  };
  for (const auto& [html, text] : cases) EXPECT_EQ(stripHtmlForEmbedding(QString::fromUtf8(html)), QString::fromUtf8(text)) << html;
  EXPECT_EQ(queryEmbeddingText(QStringLiteral(" <i>car</i> ")), QStringLiteral("car"));
}

TEST(EmbeddingTextTest, SentenceModelRepeatsTheTitleAndCutsTheBodyAtAWord) {
  const QString model = QString::fromLatin1(kSentenceModelId);
  EXPECT_EQ(nodeTextForEmbedding(model, QStringLiteral(" Car "), QStringLiteral("<p>note</p>"), QStringLiteral("detail")),
            QStringLiteral("Car. Car. detail note"));
  EXPECT_EQ(nodeTextForEmbedding(model, QStringLiteral("T"), {}, {}), QStringLiteral("T. T."));

  // 99 letters, a space, then more: the 101st character is not a space, so the cut goes back to
  // the space, dropping the partial word.
  const QString word99(99, QLatin1Char('a'));
  EXPECT_EQ(nodeTextForEmbedding(model, QStringLiteral("T"), {}, QStringLiteral("b ") + word99),
            QStringLiteral("T. T. b"));
  // Exactly 100 characters before a space: kept whole.
  const QString word100(100, QLatin1Char('c'));
  EXPECT_EQ(nodeTextForEmbedding(model, QStringLiteral("T"), QStringLiteral("tail"), word100),
            QStringLiteral("T. T. ") + word100);
  // No space within the first 100 characters: the hard cut stands.
  EXPECT_EQ(nodeTextForEmbedding(model, QStringLiteral("T"), {}, QString(150, QLatin1Char('d'))),
            QStringLiteral("T. T. ") + QString(100, QLatin1Char('d')));
}

TEST(EmbeddingTextTest, HashingModelJoinsTitleDetailAndNoteByLines) {
  EXPECT_EQ(nodeTextForEmbedding(QStringLiteral("local-hash-384"), QStringLiteral("Title"), QStringLiteral("<p>note</p>"),
                                 QStringLiteral("<b>detail</b>")),
            QStringLiteral("Title\ndetail\nnote"));
  EXPECT_EQ(nodeTextForEmbedding(QStringLiteral("local-hash-384"), QStringLiteral("Title "), {}, {}), QStringLiteral("Title"));
  // Nothing is cut for the hashing model.
  const QString longDetail = QStringList(60, QStringLiteral("word")).join(QLatin1Char(' '));
  EXPECT_EQ(nodeTextForEmbedding(QStringLiteral("local-hash-384"), QStringLiteral("T"), {}, longDetail),
            QStringLiteral("T\n") + longDetail);
}

} // namespace
} // namespace corvane
