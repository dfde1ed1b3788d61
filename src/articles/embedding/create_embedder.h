#pragma once

#include "articles/embedding/text_embedder.h"

#include <QString>

#include <memory>

namespace corvane {

class OnnxRuntime;

// Where the sentence model and its vocabulary sit in the application's data folder.
QString embeddingModelPath(const QString& dataFolder);
QString embeddingVocabularyPath(const QString& dataFolder);

// The sentence model's id gives an unloaded ONNX engine over the data folder's model; every other
// id gives the hashing embedder. `runtime` outlives the embedder.
std::shared_ptr<TextEmbedder> createEmbedder(const QString& modelId, OnnxRuntime& runtime, const QString& dataFolder);

} // namespace corvane
