#pragma once

#include "ai/providers/model_profile.h"

namespace corvane::test {

// A recommended-model catalogue entry with just what the settings read of it.
inline RecommendedModel catalogueEntry(const char* id, ToolCallingSupport standing, qint64 size, const char* runtime = "ollama") {
  RecommendedModel model;
  model.modelId = QString::fromLatin1(id);
  model.standing = standing;
  model.sizeBytes = size;
  model.runtime = QString::fromLatin1(runtime);
  return model;
}

} // namespace corvane::test
