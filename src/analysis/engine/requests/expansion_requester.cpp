/*
 * Puts one expansion question to the model and turns whatever happened into an outcome value.
 * request() wraps the builder in a callback and hands it to runAgent(), which runs the agent,
 * counts its events and stores an exception from the build or the run instead of letting it out.
 * request() then classifies that run together with the result object the tools were given. The
 * counters are kept beside the runner, so a run that ends in an exception still has statistics.
 * failureSentence() later turns a stored failure name into text for the user.
 */
#include "analysis/engine/requests/expansion_requester.h"

#include "ai/providers/agent/agent_runner.h"
#include "ai/providers/ai_errors.h"
#include "ai/providers/chat_message.h"
#include "ai/providers/failure_text.h"
#include "analysis/engine/folder/folder_scan.h"
#include "analysis/engine/requests/analysis_prompts.h"
#include "analysis/engine/setup/analysis_models.h"

namespace corvane {
namespace {

// Tallies taken from the agent's events, shared between the event handler and the coroutine. They
// stand in for the runner's own totals when the run ends without a result.
struct Counters {
  int turns = 0;
  int toolCalls = 0;
  int refusals = 0;
  std::optional<QString> lastRefusedTool;
};

std::chrono::milliseconds since(const QDateTime& start, const AgentClock& clock) {
  return std::chrono::milliseconds(start.msecsTo(clock()));
}

} // namespace

AgentLimits analysisAgentLimits(const AnalysisProject& project) {
  AgentLimits limits;
  limits.maxTurns = 12;
  limits.timeBudget = project.runBudget();
  limits.maxToolCalls = 24;
  limits.maxToolCallsPerTurn = 4;
  // Adding 2 before dividing by 3 rounds the share up: a read budget of 30,000 bytes gives 10,000
  // + 3,600 = 13,600, and 30,001 bytes gives 10,001 + 3,600 = 13,601.
  limits.outputReserve = static_cast<int>((project.readBudgetBytes() + 2) / 3 + 3'600);
  return limits;
}

ExpansionRequester::ExpansionRequester(std::shared_ptr<AiClient> client, AiSettings settings, std::shared_ptr<const RequestBuilder> builder,
                                       AgentLimits limits, AgentClock clock)
    : client_(std::move(client)), settings_(std::move(settings)), builder_(std::move(builder)), limits_(limits), clock_(std::move(clock)) {}

QCoro::Task<ExpansionOutcome> ExpansionRequester::request(ExpansionTarget target, std::shared_ptr<CancelToken> stop, QString digest,
                                                          QSet<QString> knownKeys) {
  const std::shared_ptr<ExpansionResult> result = ExpansionResult::init();
  // Holds default names until the build callback replaces them with those of the built request. If
  // the build throws, the classification below still has a list to work with.
  auto finishingTools = std::make_shared<QStringList>(QStringList{QStringLiteral("map_add_nodes"), QStringLiteral("map_declare_leaf")});
  // Everything is captured by value or shared pointer, so the callback owns what it needs. The
  // same result object goes into the request and is read again after the run, which is how the
  // model's decision gets back here.
  RequestBuild build = [builder = builder_, target, result, digest, knownKeys, finishingTools] {
    AnalysisRequest built = builder->buildLevelRequest(target, result, digest, knownKeys);
    *finishingTools = built.finishingTools;
    return built;
  };
  QCoro::Task<AgentRunOutcome> running = runAgent(target, std::move(build), stop, true);
  const AgentRunOutcome run = co_await running;
  ExpansionOutcome outcome = classifyExpansion(run, *result, *finishingTools);
  logRequestEnded(target.level, outcome.decided(), outcome.failure, outcome.stats);
  co_return outcome;
}

QCoro::Task<AgentRunOutcome> ExpansionRequester::runAgent(ExpansionTarget target, RequestBuild build, std::shared_ptr<CancelToken> stop,
                                                          bool expectsFinishingCall) {
  const QDateTime start = clock_();
  AgentRunOutcome outcome;
  // A run cancelled beforehand builds no request and contacts no model; the outcome carries only
  // the early stop, with its statistics untouched.
  if (stop && stop->isCancelled()) {
    outcome.stoppedEarly = true;
    co_return outcome;
  }
  ToolRunContext toolContext = ToolRunContext::init(stop, std::make_shared<const ExpansionTarget>(target));
  // The hints count as shown: the model may cite them without opening them first.
  toolContext.touched->add(checkedEvidenceHints(target.evidenceHints));

  auto counters = std::make_shared<Counters>();
  auto runner = std::make_unique<AgentRunner>(client_, settings_, clock_);
  // The handler keeps its own reference to the counters and is connected with this requester as
  // context, so it is cut off if the requester is destroyed.
  QObject::connect(runner.get(), &AgentRunner::eventOccurred, this, [this, counters](const AgentEvent& event) {
    switch (event.kind) {
      case AgentEvent::Kind::turnStarted: ++counters->turns; break;
      case AgentEvent::Kind::toolStarted: ++counters->toolCalls; break;
      case AgentEvent::Kind::toolFailed:
        ++counters->refusals;
        counters->lastRefusedTool = event.text;
        break;
      // A success forgets the earlier refusal, so the name survives only if no tool succeeded
      // after it. Refused A, then succeeded B leaves none; succeeded B, then refused C leaves C.
      // The refusals count is not reset.
      case AgentEvent::Kind::toolSucceeded: counters->lastRefusedTool.reset(); break;
      default: break;
    }
    // Closing silences the outward signal only; the counting above goes on, so the statistics stay
    // complete.
    if (!closed_) emit eventOccurred(event);
  });

  // Tells a failed build from a failed run further down: both land in the same handlers, but only
  // after a build is there any reading to report.
  bool built = false;
  try {
    AnalysisRequest request = build();
    built = true;
    AgentRunRequest run;
    run.systemPrompt = request.systemPrompt;
    run.messages = {ChatMessage::user(request.task)};
    run.toolSets = {request.context};
    run.limits = limits_;
    run.toolContext = toolContext;
    run.insistOnTools = true;
    run.requireFinishingTool = expectsFinishingCall;
    QCoro::Task<AgentRunResult> running = runner->run(std::move(run));
    outcome.result = co_await running;
  } catch (const NoToolCallError&) {
    outcome.failure = ExpansionFailure::unsupportedModel;
    outcome.error = std::current_exception();
  } catch (const AgentTimeout&) {
    outcome.failure = ExpansionFailure::timeout;
    // The exception is kept next to its category so that a message can be made from it later;
    // failureSentence() does so for the error category.
    outcome.error = std::current_exception();
  } catch (...) {
    // Takes in everything the two handlers above did not, including an exception thrown while the
    // request was being built, such as a target level the lens has nothing beneath.
    outcome.failure = ExpansionFailure::error;
    outcome.error = std::current_exception();
  }
  QObject::disconnect(runner.get(), nullptr, this, nullptr);

  // The token is asked as well as the result, because a cancelled run may end in an exception and
  // then has no result state to look at.
  outcome.stoppedEarly = (stop && stop->isCancelled()) || (outcome.result && outcome.result->state == AgentRunState::cancelled);
  outcome.lastRefusedTool = counters->lastRefusedTool;
  // The runner's totals win when there is a result. After a timeout in the third turn there is
  // none, and the three turnStarted events seen give 3.
  outcome.stats.turns = outcome.result ? outcome.result->turns : counters->turns;
  outcome.stats.toolCalls = outcome.result ? outcome.result->toolCalls : counters->toolCalls;
  outcome.stats.refusals = counters->refusals;
  outcome.stats.bytes = built ? toolContext.usage(QStringLiteral("codebase")) : 0;
  outcome.stats.elapsed = since(start, clock_);
  co_return outcome;
}

std::pair<std::shared_ptr<ExpansionRequester>, std::function<void()>> createExpansionRequester(
    const AnalysisProject& project, AiSettings settings, std::shared_ptr<const RequestBuilder> builder, std::shared_ptr<AiClient> client,
    AgentClock clock) {
  auto requester = std::make_shared<ExpansionRequester>(std::move(client), std::move(settings), std::move(builder),
                                                        analysisAgentLimits(project), std::move(clock));
  // The closing function holds the requester weakly: keeping it does not prolong the requester's
  // life, and calling it after the requester is gone does nothing.
  std::weak_ptr<ExpansionRequester> weak = requester;
  return {requester, [weak] {
            if (auto alive = weak.lock()) alive->close();
          }};
}

std::optional<QString> failureSentence(const std::optional<QString>& failureName, const FailureDetail& detail, const QString& modelName,
                                       const AiSettings& settings) {
  if (!failureName) return QString();
  const std::optional<ExpansionFailure> failure = expansionFailureByName(*failureName);
  if (!failure) return std::nullopt;
  switch (*failure) {
    case ExpansionFailure::unsupportedModel:
      return modelName + QStringLiteral(" did not use the tools this needs. Check that your runtime supports tool calling.");
    case ExpansionFailure::unavailable: return detail.text ? preparationFailureText(*detail.text) : QString();
    case ExpansionFailure::error:
      // Only an exception can be described here. When a text is present, or there is no exception,
      // the answer is the empty sentence.
      if (detail.text || !detail.error) return QString();
      return describeModelError(detail.error, effectiveBaseUrl(settings), settings.providerId, settings.apiKey).message;
    case ExpansionFailure::timeout:
    case ExpansionFailure::undecided:
    case ExpansionFailure::rejected:
    case ExpansionFailure::budget: return QString();
  }
  return std::nullopt;
}

} // namespace corvane
