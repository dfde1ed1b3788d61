#pragma once

#include "ai/providers/agent/agent_limits.h"
#include "ai/providers/agent/agent_run.h"
#include "ai/providers/ai_client.h"
#include "analysis/engine/requests/analysis_request.h"
#include "analysis/engine/requests/expansion_outcome.h"

#include <QObject>
#include <QSet>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <utility>

namespace corvane {

// The budget of one analysis request: 12 turns, the project's run time, 24 calls, 4 a turn, and
// room for a third of the read budget in tokens on top of the answer.
AgentLimits analysisAgentLimits(const AnalysisProject& project);

using RequestBuild = std::function<AnalysisRequest()>;

// Asks the model one question of a run or of a manual expansion at a time, counts what it did
// and reads what it decided. The agent's events are passed on until the requester is closed.
class ExpansionRequester : public QObject {
  Q_OBJECT

 public:
  ExpansionRequester(std::shared_ptr<AiClient> client, AiSettings settings, std::shared_ptr<const RequestBuilder> builder,
                     AgentLimits limits, AgentClock clock = systemAgentClock());

  const AgentLimits& limits() const { return limits_; }

  // Never throws for what the model or the tools did: that is the outcome.
  QCoro::Task<ExpansionOutcome> request(ExpansionTarget target, std::shared_ptr<CancelToken> stop, QString digest,
                                        QSet<QString> knownKeys);
  QCoro::Task<AgentRunOutcome> runAgent(ExpansionTarget target, RequestBuild build, std::shared_ptr<CancelToken> stop,
                                        bool expectsFinishingCall);
  // Ends the event stream; later events are dropped.
  void close() { closed_ = true; }
  bool closed() const { return closed_; }

 signals:
  void eventOccurred(const corvane::AgentEvent& event);

 private:
  std::shared_ptr<AiClient> client_;
  AiSettings settings_;
  std::shared_ptr<const RequestBuilder> builder_;
  AgentLimits limits_;
  AgentClock clock_;
  bool closed_ = false;
};

// A requester for a project with the analysis limits, and the function that closes its events.
std::pair<std::shared_ptr<ExpansionRequester>, std::function<void()>> createExpansionRequester(
    const AnalysisProject& project, AiSettings settings, std::shared_ptr<const RequestBuilder> builder,
    std::shared_ptr<AiClient> client, AgentClock clock = systemAgentClock());

// What the user reads about a failed node: the model that would not use tools, why the project
// could not be analysed, or what the model's server said; "" when nothing more is to be said and
// none for a failure name this version does not know.
std::optional<QString> failureSentence(const std::optional<QString>& failureName, const FailureDetail& detail, const QString& modelName,
                                       const AiSettings& settings);

} // namespace corvane
