#pragma once

#include <QString>

#include <vector>

namespace corvane {

// Turns a text into a fixed-length vector whose cosine with another text's vector says how close
// their meanings are.
class TextEmbedder {
 public:
  virtual ~TextEmbedder() = default;
  // Whether the embedder is ready; loads what it needs the first time.
  virtual bool load() = 0;
  // Throws std::logic_error when the embedder is not ready.
  virtual std::vector<float> embed(const QString& text) = 0;
  // Releases what the embedder holds; a later `load` makes it ready again.
  virtual void dispose() = 0;
};

} // namespace corvane
