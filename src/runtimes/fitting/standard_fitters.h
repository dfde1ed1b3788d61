#pragma once

#include "ai/providers/ai_client.h"
#include "ai/providers/limits/context_limit_store.h"

#include <memory>

namespace corvane {
class TrackedSettings;
}

namespace corvane::runtimes {

struct StandardFitters {
  ContextFitter ollama;
  ContextFitter lmStudio;
};

// The application's context fitters over the real drivers; LM Studio's socket authenticates
// with the passkey in `settings`, and its loads and unloads are shown in `activities`.
StandardFitters standardContextFitters(TrackedSettings& settings, std::shared_ptr<ModelActivityRegistry> activities,
                                       std::shared_ptr<ContextLimitStore> store);

} // namespace corvane::runtimes
