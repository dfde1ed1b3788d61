/*
 * Builds the two callbacks that tie a client to the learned output ceilings. Both hold the store
 * weakly, so they do not keep it alive: once it is gone, the lookup gives no ceiling and the reset
 * does nothing.
 */
#include "ai/providers/limits/learned_output_limit.h"

#include "ai/providers/limits/model_limit_key.h"
#include "ai/providers/limits/output_limit_store.h"

namespace corvane {

std::function<std::optional<int>(const AiSettings&)> learnedOutputLimit(std::weak_ptr<OutputLimitStore> store) {
  return [store = std::move(store)](const AiSettings& settings) -> std::optional<int> {
    const auto held = store.lock();
    if (!held) return std::nullopt;
    const auto ceiling = held->entryFor(modelLimitKey(settings));
    if (!ceiling) return std::nullopt;
    // A ceiling found by the probe is at most 2,000,000, which fits an int.
    return int(*ceiling);
  };
}

std::function<void(const AiSettings&)> outputCapNotice(std::weak_ptr<OutputLimitStore> store) {
  return [store = std::move(store)](const AiSettings& settings) {
    if (const auto held = store.lock()) held->forget(modelLimitKey(settings));
  };
}

} // namespace corvane
