#pragma once

#include <functional>

namespace corvane {

// Runs `work(part)` for each of `parts` parts, possibly at once on several threads, and returns
// when all are done: the canvas hands its bands' threads (`runInParts`) to work split by shard.
using PartsRunner = std::function<void(int parts, const std::function<void(int part)>& work)>;

} // namespace corvane
