#pragma once

#include <chrono>
#include <optional>

namespace corvane {

// The budget of one agent run. The article agent and the codebase analysis each build their own.
struct AgentLimits {
  // Model turns before the closing turn.
  int maxTurns = 6;
  std::chrono::milliseconds timeBudget{std::chrono::seconds(600)};
  int maxToolCalls = 8;
  // None: no cap per turn.
  std::optional<int> maxToolCallsPerTurn;
  // Tokens asked for on top of the prompt when the context window is fitted before the run.
  int outputReserve = 8192;
};

} // namespace corvane
