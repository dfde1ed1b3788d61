/*
 * Picks the text embedder for a model id. The sentence model gets the ONNX engine, with its model
 * and vocabulary paths built from the data folder; other ids get the hashing embedder.
 */
#include "articles/embedding/create_embedder.h"

#include "articles/embedding/embedding_text.h"
#include "articles/embedding/hashing_embedder.h"
#include "articles/embedding/onnx_embedding_engine.h"

#include <QDir>

namespace corvane {

QString embeddingModelPath(const QString& dataFolder) {
  return QDir(dataFolder).filePath(QStringLiteral("assets/models/embedding_model.onnx"));
}

QString embeddingVocabularyPath(const QString& dataFolder) {
  return QDir(dataFolder).filePath(QStringLiteral("assets/models/bert_vocab.txt"));
}

std::shared_ptr<TextEmbedder> createEmbedder(const QString& modelId, OnnxRuntime& runtime, const QString& dataFolder) {
  if (modelId == QLatin1String(kSentenceModelId)) {
    return std::make_shared<OnnxEmbeddingEngine>(runtime, embeddingModelPath(dataFolder),
                                                 embeddingVocabularyPath(dataFolder));
  }
  // An empty or unknown id also ends here, so the caller gets an embedder and not null; runtime
  // and dataFolder play no part.
  return std::make_shared<HashingEmbedder>();
}

} // namespace corvane
