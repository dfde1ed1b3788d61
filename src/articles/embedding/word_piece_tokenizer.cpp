/*
 * Turns text into the fixed-length list of token ids that the sentence model takes. The vocabulary
 * is read once into a map from token to line number; encoding lower-cases the text, splits it at
 * white space and breaks each word into known pieces until the list is full.
 */
#include "articles/embedding/word_piece_tokenizer.h"

#include <QRegularExpression>

namespace corvane {

namespace {
constexpr int kLongestWord = 200;
// These ids serve only when the vocabulary has no entry for the marker.
constexpr int64_t kDefaultUnknown = 100;
constexpr int64_t kDefaultStart = 101;
constexpr int64_t kDefaultEnd = 102;
constexpr int64_t kDefaultPad = 0;
} // namespace

WordPieceTokenizer WordPieceTokenizer::fromVocabulary(const QString& text) {
  QHash<QString, int64_t> vocabulary;
  // Empty lines stay in the list, since dropping them would shift the id of every later token. If
  // a token occurs twice, the later line wins.
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (qsizetype k = 0; k < lines.size(); ++k) {
    const QString token = lines.at(k).trimmed();
    if (!token.isEmpty()) vocabulary.insert(token, k);
  }
  return WordPieceTokenizer(std::move(vocabulary));
}

void WordPieceTokenizer::appendPieces(const QString& word, std::vector<int64_t>& pieces) const {
  const int64_t unknown = idOf(QStringLiteral("[UNK]"), kDefaultUnknown);
  if (word.size() > kLongestWord) {
    pieces.push_back(unknown);
    return;
  }
  // Pieces gather here first, so a word that fails halfway gives one [UNK] and no leftovers. With
  // "play" and "##ing" as the only matching entries, "playing" shrinks to "play", then matches
  // "##ing" from position 4.
  std::vector<int64_t> found;
  qsizetype start = 0;
  while (start < word.size()) {
    qsizetype end = word.size();
    int64_t match = -1;
    for (; end > start; --end) {
      QString piece = word.mid(start, end - start);
      if (start > 0) piece.prepend(QLatin1String("##"));
      const auto it = vocabulary_.constFind(piece);
      if (it != vocabulary_.constEnd()) {
        match = it.value();
        break;
      }
    }
    if (match < 0) {
      pieces.push_back(unknown);
      return;
    }
    found.push_back(match);
    start = end;
  }
  pieces.insert(pieces.end(), found.begin(), found.end());
}

std::vector<int64_t> WordPieceTokenizer::encode(const QString& text) const {
  static const QRegularExpression spaces(QStringLiteral("\\s+"));
  std::vector<int64_t> ids;
  ids.reserve(kSequenceLength);
  ids.push_back(idOf(QStringLiteral("[CLS]"), kDefaultStart));
  const QStringList words = text.toLower().trimmed().split(spaces, Qt::SkipEmptyParts);
  std::vector<int64_t> pieces;
  for (const QString& word : words) {
    pieces.clear();
    appendPieces(word, pieces);
    bool cut = false;
    for (const int64_t piece : pieces) {
      // The last place is kept for [SEP], so at most 126 pieces follow [CLS].
      if (ids.size() >= kSequenceLength - 1) {
        cut = true;
        break;
      }
      ids.push_back(piece);
    }
    if (cut || ids.size() >= kSequenceLength - 1) break;
  }
  ids.push_back(idOf(QStringLiteral("[SEP]"), kDefaultEnd));
  ids.resize(kSequenceLength, idOf(QStringLiteral("[PAD]"), kDefaultPad));
  return ids;
}

} // namespace corvane
