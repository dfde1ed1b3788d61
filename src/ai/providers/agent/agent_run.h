#pragma once

#include "ai/providers/agent/agent_limits.h"
#include "ai/providers/agent_messages.h"
#include "ai/providers/tools/tool_context.h"
#include "ai/providers/tools/tool_set.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

struct AgentRunRequest {
  QString systemPrompt;
  // What follows the system message: the user's request and any history.
  QList<ChatMessage> messages;
  // In the order their tools are offered.
  QList<std::shared_ptr<ToolSet>> toolSets;
  AgentLimits limits;
  // Its cancel token stops the run; its touched set gathers what the calls touched.
  ToolRunContext toolContext;
  // A first answer without any tool call is sent back once before the run gives up.
  bool insistOnTools = false;
  // The run's terminal tools become its finishing tools: it should end by calling one.
  bool requireFinishingTool = false;
  // When it says yes for a first answer without tool calls, that answer is sent back once.
  std::function<bool(const QString& answer)> answerNeedsTools;
  // A tool that must have been called before an answer is accepted.
  std::optional<QString> requiredTool;
};

enum class AgentRunState { finished, failed, stopped, cancelled };
enum class AgentEndReason { answered, terminalTool, noTools, maxTurns, maxToolCalls, contextFull, cancelled, failed };
QString enumName(AgentRunState state);
QString enumName(AgentEndReason reason);

struct AgentRunResult {
  AgentRunState state = AgentRunState::failed;
  AgentEndReason reason = AgentEndReason::failed;
  // Model turns taken, the closing turn not counted.
  int turns = 0;
  // Calls dispatched, refused and failed ones included, calls not run excluded.
  int toolCalls = 0;
  // The whole conversation, beginning with the system message.
  QList<RequestMessage> messages;
  // The text of the last model turn, without <tool_call> blocks.
  QString answer;
  std::exception_ptr error;
  // Tool-set name to why it was left out.
  QMap<QString, QString> unavailableToolSets;
};

// What a listener hears of a run while it goes on.
struct AgentEvent {
  enum class Kind { turnStarted, textArrived, toolStarted, toolSucceeded, toolFailed, runEnded };
  Kind kind = Kind::turnStarted;
  // The visible piece for textArrived, the tool's name for toolStarted and toolFailed.
  QString text;
  bool operator==(const AgentEvent&) const = default;
};
QString enumName(AgentEvent::Kind kind);

// The run's clock, read at its start, at each turn and for the durations it logs.
using AgentClock = std::function<QDateTime()>;
AgentClock systemAgentClock();

} // namespace corvane
