#pragma once

#include "articles/embedding/text_embedder.h"

#include <cstdint>

namespace corvane {

// An embedder that needs no model file: every (stemmed) word and each of its 3-grams adds a signed
// weight to one of 384 hashed slots, so texts sharing words or word parts point the same way.
class HashingEmbedder : public TextEmbedder {
 public:
  static constexpr int kDimension = 384;

  bool load() override { return true; }
  std::vector<float> embed(const QString& text) override;
  void dispose() override {}
};

// The word with a plural or verb ending removed, so "runs" and "run" meet.
QString stemForHashing(const QString& word);
// 32-bit FNV-1a over the UTF-16 code units, low 31 bits kept.
uint32_t hashForEmbedding(const QString& text);

} // namespace corvane
