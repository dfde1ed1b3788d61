#include "articles/embedding/word_piece_tokenizer.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Ids: [PAD] 0, [UNK] 1, [CLS] 2, [SEP] 3, line 4 empty, then the words.
WordPieceTokenizer tokenizer() {
  return WordPieceTokenizer::fromVocabulary(
      QStringLiteral("[PAD]\n[UNK]\n[CLS]\n[SEP]\n\n un \nrun\n##believ\n##able\n##ning\ncar\n##s\nword\n"));
}

std::vector<int64_t> padded(std::vector<int64_t> ids, int64_t pad = 0) {
  ids.resize(128, pad);
  return ids;
}

TEST(WordPieceTokenizerTest, VocabularyLinesAreIdsAndEmptyLinesNameNothing) {
  const auto t = tokenizer();
  EXPECT_EQ(t.idOf(QStringLiteral("un"), -1), 5);  // trimmed, counted after the empty line
  EXPECT_EQ(t.idOf(QString(), -1), -1);
  EXPECT_EQ(t.size(), 12);
}

TEST(WordPieceTokenizerTest, SplitsWordsIntoLongestPieces) {
  const auto t = tokenizer();
  const struct {
    const char* text;
    std::vector<int64_t> ids;
  } cases[] = {
      {"", {2, 3}},
      {"  Unbelievable  CARS ", {2, 5, 7, 8, 10, 11, 3}},
      {"running", {2, 6, 9, 3}},
      // No piece fits "x": the whole word is one [UNK], the next word still reads.
      {"unbelievx car", {2, 1, 10, 3}},
      {"xyz", {2, 1, 3}},
  };
  for (const auto& c : cases) EXPECT_EQ(t.encode(QString::fromUtf8(c.text)), padded(c.ids)) << c.text;
}

TEST(WordPieceTokenizerTest, OverlongWordIsOneUnknown) {
  const auto t = tokenizer();
  EXPECT_EQ(t.encode(QString(201, QLatin1Char('a')) + QStringLiteral(" car")), padded({2, 1, 10, 3}));
}

TEST(WordPieceTokenizerTest, LongTextIsCutInsideAWordAndEndsWithSep) {
  const auto t = tokenizer();
  QStringList words(300, QStringLiteral("word"));
  auto ids = t.encode(words.join(QLatin1Char(' ')));
  ASSERT_EQ(ids.size(), 128u);
  EXPECT_EQ(ids.front(), 2);
  EXPECT_EQ(ids.back(), 3);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 0), 0);

  // 125 single-piece words leave one slot: a two-piece word is cut to its first piece and no
  // further word is read.
  QStringList fill(125, QStringLiteral("car"));
  ids = t.encode(fill.join(QLatin1Char(' ')) + QStringLiteral(" cars word"));
  EXPECT_EQ(ids[126], 10);
  EXPECT_EQ(ids[127], 3);
}

TEST(WordPieceTokenizerTest, MissingSpecialTokensFallBackToTheModelsIds) {
  const auto t = WordPieceTokenizer::fromVocabulary(QStringLiteral("car\n"));
  EXPECT_EQ(t.encode(QStringLiteral("car truck")), padded({101, 0, 100, 102}));
}

} // namespace
} // namespace corvane
