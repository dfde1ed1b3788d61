#pragma once

#include "ai/providers/local_model_state.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace corvane {

// The four checks of a connection test, in the order they run.
enum class LlmDiagnosticStage { endpoint, auth, model, completion };
enum class LlmDiagnosticStatus { pending, running, passed, failed, notChecked };
enum class LlmDiagnosticPhase { idle, running, passed, failed, canceled };

QString enumName(LlmDiagnosticStage stage);
QString enumName(LlmDiagnosticStatus status);
QString enumName(LlmDiagnosticPhase phase);

inline constexpr LlmDiagnosticStage allDiagnosticStages[] = {LlmDiagnosticStage::endpoint, LlmDiagnosticStage::auth,
                                                             LlmDiagnosticStage::model, LlmDiagnosticStage::completion};

// The label of a stage on the card and in the report ("Endpoint reachable", ...).
QString stageLabel(LlmDiagnosticStage stage);

struct ConnectionTestStageResult {
  LlmDiagnosticStage stage = LlmDiagnosticStage::endpoint;
  LlmDiagnosticStatus status = LlmDiagnosticStatus::pending;
  std::optional<QString> detail;
  std::optional<std::chrono::milliseconds> duration;
  bool operator==(const ConnectionTestStageResult&) const = default;
};

// What the connection test publishes. The base URL, model and provider are those of the tested
// settings, fixed when the test starts; the base URL is shown without user name or password.
struct ConnectionTestState {
  LlmDiagnosticPhase phase = LlmDiagnosticPhase::idle;
  QList<ConnectionTestStageResult> stages;  // one per stage in stage order while a test exists
  std::optional<LlmDiagnosticStage> failedStage;
  std::optional<QString> userMessage;
  std::optional<QString> technicalDetail;
  std::optional<QString> sampleReply;
  std::chrono::milliseconds elapsed{0};
  QString baseUrl;
  QString model;
  QString providerId;
  LocalRuntimeFault runtimeFault = LocalRuntimeFault::none;

  // The result of `stage`, or none when the state holds none for it.
  std::optional<ConnectionTestStageResult> stage(LlmDiagnosticStage stage) const;
  bool operator==(const ConnectionTestState&) const = default;
};

// The status of one row of a screen that lists the test's stages by position (the runtime
// set-up shows them as its own steps).
enum class PhaseRowStatus { pending, active, done, failed, skipped };
QString enumName(PhaseRowStatus status);
// The row at `position` in stage order; a position without a stage result is pending.
PhaseRowStatus phaseRowStatus(const ConnectionTestState& state, int position);

// The plain-text report that "Copy report" puts on the clipboard, one line-feed-ended line each.
QString connectionTestReport(const ConnectionTestState& state);

} // namespace corvane
