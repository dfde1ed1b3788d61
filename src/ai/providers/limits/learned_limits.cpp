/*
 * Forwards to both stores: reload only starts their loads and returns without awaiting them.
 */
#include "ai/providers/limits/learned_limits.h"

#include "app/log/fire_and_forget.h"

namespace corvane {

void LearnedLimits::reload() {
  fireAndForget(outputs->load());
  fireAndForget(contexts->load());
}

void LearnedLimits::clear() {
  outputs->clear();
  contexts->clear();
}

} // namespace corvane
