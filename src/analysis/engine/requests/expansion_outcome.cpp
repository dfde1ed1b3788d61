/*
 * Reads the end of an agent run together with what its finishing calls recorded, and gives one
 * outcome that carries the run's costs whichever way it ended. The tests run in a fixed order: a
 * stop, then failures of the run, then a recorded decision, and only then the reasons for having
 * none. Names for failures go both ways through one table, so what is written can be read back.
 */
#include "analysis/engine/requests/expansion_outcome.h"

#include "app/log/log.h"

#include <array>

namespace corvane {
namespace {

// A new enumerator needs a row here and a larger size, or its name comes out empty and cannot be
// read back. Changing a text makes names stored earlier unknown.
constexpr std::array<std::pair<ExpansionFailure, const char*>, 7> kFailureNames = {{
    {ExpansionFailure::undecided, "undecided"},
    {ExpansionFailure::rejected, "rejected"},
    {ExpansionFailure::budget, "budget"},
    {ExpansionFailure::unsupportedModel, "unsupportedModel"},
    {ExpansionFailure::timeout, "timeout"},
    {ExpansionFailure::unavailable, "unavailable"},
    {ExpansionFailure::error, "error"},
}};

ExpansionOutcome failed(ExpansionFailure failure, FailureDetail detail, const RequestStats& stats) {
  ExpansionOutcome outcome;
  outcome.kind = ExpansionOutcome::Kind::failed;
  outcome.failure = failure;
  outcome.detail = std::move(detail);
  outcome.stats = stats;
  return outcome;
}

} // namespace

QString enumName(ExpansionFailure failure) {
  for (const auto& [value, name] : kFailureNames)
    if (value == failure) return QString::fromLatin1(name);
  return {};
}

// The match is exact, case included.
std::optional<ExpansionFailure> expansionFailureByName(const QString& name) {
  for (const auto& [value, text] : kFailureNames)
    if (name == QLatin1String(text)) return value;
  return std::nullopt;
}

QString enumName(ExpansionOutcome::Kind kind) {
  switch (kind) {
    case ExpansionOutcome::Kind::stopped: return QStringLiteral("stopped");
    case ExpansionOutcome::Kind::failed: return QStringLiteral("failed");
    case ExpansionOutcome::Kind::leaf: return QStringLiteral("leaf");
    case ExpansionOutcome::Kind::children: return QStringLiteral("children");
  }
  return {};
}

ExpansionOutcome classifyExpansion(const AgentRunOutcome& run, const ExpansionResult& result, const QStringList& finishingTools) {
  if (run.stoppedEarly) return ExpansionOutcome{ExpansionOutcome::Kind::stopped, run.stats};
  if (run.failure) return failed(*run.failure, {std::nullopt, run.error}, run.stats);
  // A run that was neither stopped early nor failed must carry a result, as it is read here
  // without a test.
  const AgentRunResult& agent = *run.result;
  if (agent.state == AgentRunState::failed) return failed(ExpansionFailure::error, {std::nullopt, agent.error}, run.stats);
  if (agent.state == AgentRunState::stopped && agent.reason == AgentEndReason::noTools) {
    std::optional<QString> reason;
    // Only the first missing tool set is named, and the text stays absent when the list is empty.
    if (!agent.unavailableToolSets.isEmpty()) reason = agent.unavailableToolSets.first();
    return failed(ExpansionFailure::unavailable, {reason, nullptr}, run.stats);
  }
  // Looked at before the end state, so a run that was cut short after a successful finishing call
  // still counts as decided.
  if (result.leafReason()) {
    ExpansionOutcome outcome{ExpansionOutcome::Kind::leaf, run.stats};
    outcome.leafReason = *result.leafReason();
    return outcome;
  }
  if (!result.children().empty()) {
    ExpansionOutcome outcome{ExpansionOutcome::Kind::children, run.stats};
    outcome.children = result.children();
    return outcome;
  }
  if (agent.state != AgentRunState::stopped) return failed(ExpansionFailure::undecided, {}, run.stats);
  // With map_add_nodes among the finishing tools, a last refusal of map_add_nodes gives rejected,
  // while one of code_read_file, or no refusal, gives budget.
  const bool refusedFinishing = run.lastRefusedTool && finishingTools.contains(*run.lastRefusedTool);
  return failed(refusedFinishing ? ExpansionFailure::rejected : ExpansionFailure::budget, {}, run.stats);
}

void logRequestEnded(int level, bool decided, std::optional<ExpansionFailure> failure, const RequestStats& stats) {
  LogFields fields{CountLogField(QStringLiteral("level"), level), FlagLogField(QStringLiteral("decided"), decided)};
  // The field is left out, not written empty, when there was no failure.
  if (failure) fields.push_back(EnumLogField(QStringLiteral("failure"), *failure));
  fields.push_back(CountLogField(QStringLiteral("turns"), stats.turns));
  fields.push_back(CountLogField(QStringLiteral("toolCalls"), stats.toolCalls));
  fields.push_back(CountLogField(QStringLiteral("refusals"), stats.refusals));
  fields.push_back(CountLogField(QStringLiteral("bytes"), stats.bytes));
  fields.push_back(CountLogField(QStringLiteral("ms"), stats.elapsed.count()));
  Log::debug(QStringLiteral("[analysis] request ended"), fields);
}

} // namespace corvane
