#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

namespace corvane {

// Splits a text into the sentence model's word pieces: [CLS], the pieces, [SEP], then [PAD] up to
// the model's fixed input length.
class WordPieceTokenizer {
 public:
  static constexpr int kSequenceLength = 128;

  // Line k of the vocabulary (counting empty lines), trimmed, is token k; empty lines name nothing.
  static WordPieceTokenizer fromVocabulary(const QString& text);
  explicit WordPieceTokenizer(QHash<QString, int64_t> vocabulary) : vocabulary_(std::move(vocabulary)) {}

  // Exactly kSequenceLength ids.
  std::vector<int64_t> encode(const QString& text) const;

  int64_t idOf(const QString& token, int64_t fallback) const { return vocabulary_.value(token, fallback); }
  qsizetype size() const { return vocabulary_.size(); }

 private:
  // Appends the word's pieces by greedy longest match, or one [UNK] when some position matches
  // nothing or the word is too long to be a real word.
  void appendPieces(const QString& word, std::vector<int64_t>& pieces) const;

  QHash<QString, int64_t> vocabulary_;
};

} // namespace corvane
