#pragma once

#include "ai/providers/agent/agent_run.h"
#include "analysis/engine/project/expansion_records.h"

#include <QString>

#include <chrono>
#include <exception>
#include <optional>
#include <vector>

namespace corvane {

// Why a request decided nothing; stored by name in the run journal.
enum class ExpansionFailure { undecided, rejected, budget, unsupportedModel, timeout, unavailable, error };
QString enumName(ExpansionFailure failure);
std::optional<ExpansionFailure> expansionFailureByName(const QString& name);

// What one request cost.
struct RequestStats {
  int turns = 0;
  int toolCalls = 0;
  int refusals = 0;   // calls that came back with an error
  qint64 bytes = 0;   // what the code tools charged
  std::chrono::milliseconds elapsed{0};
  bool operator==(const RequestStats&) const = default;
};

// The error or the reason of a failure; either may be absent.
struct FailureDetail {
  std::optional<QString> text;
  std::exception_ptr error;
};

struct ExpansionOutcome {
  enum class Kind { stopped, failed, leaf, children };
  Kind kind = Kind::stopped;
  RequestStats stats;
  std::optional<ExpansionFailure> failure;  // for `failed`
  FailureDetail detail;                     // for `failed`
  QString leafReason;                       // for `leaf`
  std::vector<ProposedChild> children;      // for `children`, never empty
  bool decided() const { return kind == Kind::leaf || kind == Kind::children; }
};
QString enumName(ExpansionOutcome::Kind kind);

// What one agent run of a request gave, before it is read as an outcome.
struct AgentRunOutcome {
  bool stoppedEarly = false;
  std::exception_ptr error;
  std::optional<AgentRunResult> result;
  std::optional<QString> lastRefusedTool;
  RequestStats stats;
  std::optional<ExpansionFailure> failure;
};

// Stopped, a failure of the run, no tools, a leaf, children, or why nothing was decided: a run
// that ended on its own decided nothing (undecided); one cut short after a refused finishing call
// was rejected, after any other call it ran out of budget.
ExpansionOutcome classifyExpansion(const AgentRunOutcome& run, const ExpansionResult& result, const QStringList& finishingTools);

// "[analysis] request ended" at debug, with the level, whether it decided, the failure and the costs.
void logRequestEnded(int level, bool decided, std::optional<ExpansionFailure> failure, const RequestStats& stats);

} // namespace corvane
