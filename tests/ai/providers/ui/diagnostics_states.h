#pragma once

#include "ai/providers/diagnostics/connection_test_state.h"

#include <chrono>
#include <utility>

namespace corvane::test {

// A connection test state of a local Ollama model with the given stage statuses and details, in
// stage order.
inline ConnectionTestState diagnosticsState(LlmDiagnosticPhase phase, QList<std::pair<LlmDiagnosticStatus, QString>> stages) {
  ConnectionTestState state;
  state.phase = phase;
  state.baseUrl = QStringLiteral("http://127.0.0.1:11434/v1");
  state.model = QStringLiteral("llama3.2:3b");
  state.providerId = QStringLiteral("ollama");
  state.elapsed = std::chrono::milliseconds(65432);
  for (int i = 0; i < stages.size(); ++i) {
    const auto& [status, detail] = stages[i];
    state.stages.append({allDiagnosticStages[i], status, detail.isEmpty() ? std::nullopt : std::optional(detail), std::nullopt});
  }
  return state;
}

} // namespace corvane::test
