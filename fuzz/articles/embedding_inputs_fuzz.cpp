// Outside text on its way to a vector: a vocabulary file, a node's title, note and detail, and a
// stored embedding blob from a damaged or merged database.
#include "articles/embedding/embedding_text.h"
#include "articles/embedding/embedding_vectors.h"
#include "articles/embedding/hashing_embedder.h"
#include "articles/embedding/word_piece_tokenizer.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString text = QString::fromUtf8(bytes);

  const auto tokenizer = corvane::WordPieceTokenizer::fromVocabulary(text);
  if (tokenizer.encode(text).size() != corvane::WordPieceTokenizer::kSequenceLength) std::abort();

  for (const char* model : {corvane::kSentenceModelId, "local-hash-384"}) {
    (void)corvane::nodeTextForEmbedding(QString::fromLatin1(model), text, text, text);
  }
  if (corvane::HashingEmbedder().embed(text).size() != corvane::HashingEmbedder::kDimension) std::abort();

  if (const auto vector = corvane::bytesToEmbedding(bytes)) {
    if (corvane::embeddingToBytes(*vector) != bytes) std::abort();
    (void)corvane::cosineSimilarity(*vector, *vector);
  }
  return 0;
}
