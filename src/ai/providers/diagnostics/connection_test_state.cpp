#include "ai/providers/diagnostics/connection_test_state.h"

#include <iterator>

namespace corvane {

QString enumName(LlmDiagnosticStage stage) {
  switch (stage) {
    case LlmDiagnosticStage::endpoint: return QStringLiteral("endpoint");
    case LlmDiagnosticStage::auth: return QStringLiteral("auth");
    case LlmDiagnosticStage::model: return QStringLiteral("model");
    case LlmDiagnosticStage::completion: return QStringLiteral("completion");
  }
  return {};
}

QString enumName(LlmDiagnosticStatus status) {
  switch (status) {
    case LlmDiagnosticStatus::pending: return QStringLiteral("pending");
    case LlmDiagnosticStatus::running: return QStringLiteral("running");
    case LlmDiagnosticStatus::passed: return QStringLiteral("passed");
    case LlmDiagnosticStatus::failed: return QStringLiteral("failed");
    case LlmDiagnosticStatus::notChecked: return QStringLiteral("notChecked");
  }
  return {};
}

QString enumName(LlmDiagnosticPhase phase) {
  switch (phase) {
    case LlmDiagnosticPhase::idle: return QStringLiteral("idle");
    case LlmDiagnosticPhase::running: return QStringLiteral("running");
    case LlmDiagnosticPhase::passed: return QStringLiteral("passed");
    case LlmDiagnosticPhase::failed: return QStringLiteral("failed");
    case LlmDiagnosticPhase::canceled: return QStringLiteral("canceled");
  }
  return {};
}

QString stageLabel(LlmDiagnosticStage stage) {
  switch (stage) {
    case LlmDiagnosticStage::endpoint: return QStringLiteral("Endpoint reachable");
    case LlmDiagnosticStage::auth: return QStringLiteral("Authentication accepted");
    case LlmDiagnosticStage::model: return QStringLiteral("Model available");
    case LlmDiagnosticStage::completion: return QStringLiteral("Test reply received");
  }
  return {};
}

std::optional<ConnectionTestStageResult> ConnectionTestState::stage(LlmDiagnosticStage wanted) const {
  for (const auto& result : stages)
    if (result.stage == wanted) return result;
  return std::nullopt;
}

QString enumName(PhaseRowStatus status) {
  switch (status) {
    case PhaseRowStatus::pending: return QStringLiteral("pending");
    case PhaseRowStatus::active: return QStringLiteral("active");
    case PhaseRowStatus::done: return QStringLiteral("done");
    case PhaseRowStatus::failed: return QStringLiteral("failed");
    case PhaseRowStatus::skipped: return QStringLiteral("skipped");
  }
  return {};
}

PhaseRowStatus phaseRowStatus(const ConnectionTestState& state, int position) {
  if (position < 0 || position >= int(std::size(allDiagnosticStages))) return PhaseRowStatus::pending;
  const auto result = state.stage(allDiagnosticStages[position]);
  if (!result) return PhaseRowStatus::pending;
  switch (result->status) {
    case LlmDiagnosticStatus::pending: return PhaseRowStatus::pending;
    case LlmDiagnosticStatus::running: return PhaseRowStatus::active;
    case LlmDiagnosticStatus::passed: return PhaseRowStatus::done;
    case LlmDiagnosticStatus::failed: return PhaseRowStatus::failed;
    case LlmDiagnosticStatus::notChecked: return PhaseRowStatus::skipped;
  }
  return PhaseRowStatus::pending;
}

QString connectionTestReport(const ConnectionTestState& state) {
  QString report = QStringLiteral("LLM connection test\n");
  report += QStringLiteral("Base URL: ") + state.baseUrl + u'\n';
  report += QStringLiteral("Model: ") + state.model + u'\n';
  report += QStringLiteral("Result: %1 (%2 ms)\n").arg(enumName(state.phase)).arg(state.elapsed.count());
  for (const auto& result : state.stages) {
    report += QStringLiteral("- ") + stageLabel(result.stage) + QStringLiteral(": ") + enumName(result.status);
    if (result.detail) report += QStringLiteral(" — ") + *result.detail;
    report += u'\n';
  }
  if (state.userMessage) report += QStringLiteral("Error: ") + *state.userMessage + u'\n';
  if (state.technicalDetail && !state.technicalDetail->isEmpty()) report += QStringLiteral("Raw: ") + *state.technicalDetail + u'\n';
  return report;
}

} // namespace corvane
