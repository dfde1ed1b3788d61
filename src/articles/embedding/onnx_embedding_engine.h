#pragma once

#include "articles/embedding/text_embedder.h"
#include "articles/embedding/word_piece_tokenizer.h"

#include <QString>

#include <memory>
#include <mutex>
#include <optional>

struct OrtSession;

namespace corvane {

class OnnxRuntime;

// The on-device sentence model run by ONNX Runtime. The session is made straight from the model
// file shipped with the application (never from a copy elsewhere), so a stale or planted copy in a
// shared folder is never read. `embed` may run on a worker; calls on one engine run one at a time.
class OnnxEmbeddingEngine : public TextEmbedder {
 public:
  // `runtime` outlives the engine.
  OnnxEmbeddingEngine(OnnxRuntime& runtime, QString modelPath, QString vocabularyPath);
  ~OnnxEmbeddingEngine() override;

  // Loads once. False after a failure, whose text `failure` keeps.
  bool load() override;
  // Throws std::logic_error with the kept failure text, or "OnnxEmbeddingEngine not initialised".
  std::vector<float> embed(const QString& text) override;
  void dispose() override;

  std::optional<QString> failure() const;

 private:
  void createSession();
  void releaseSession();

  OnnxRuntime& runtime_;
  QString modelPath_;
  QString vocabularyPath_;
  mutable std::mutex mutex_;
  OrtSession* session_ = nullptr;
  std::optional<WordPieceTokenizer> tokenizer_;
  bool loaded_ = false;
  std::optional<QString> failure_;
};

} // namespace corvane
