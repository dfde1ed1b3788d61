#pragma once

#include "ai/providers/limits/context_limit_store.h"
#include "ai/providers/limits/output_limit_store.h"

#include <memory>

namespace corvane {

// Both learned-limit stores of one run. They are read again at each unlock (a read while locked
// is empty) and emptied at lock and at a data-directory switch, so no limit of another data
// directory or of a locked session stays in memory.
struct LearnedLimits {
  explicit LearnedLimits(TrackedSettings& settings)
      : outputs(std::make_shared<OutputLimitStore>(settings)), contexts(std::make_shared<ContextLimitStore>(settings)) {}

  void reload();
  void clear();

  std::shared_ptr<OutputLimitStore> outputs;
  std::shared_ptr<ContextLimitStore> contexts;
};

} // namespace corvane
