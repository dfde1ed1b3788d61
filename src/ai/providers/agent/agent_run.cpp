/*
 * Gives the states, end reasons and events of an agent run fixed names as text, and supplies the
 * system clock for a run.
 */
#include "ai/providers/agent/agent_run.h"

namespace corvane {

// With no default case, a compiler can warn when a new enumerator lacks a name here. A value
// outside the enumerators gives a null string.
QString enumName(AgentRunState state) {
  switch (state) {
    case AgentRunState::finished: return QStringLiteral("finished");
    case AgentRunState::failed: return QStringLiteral("failed");
    case AgentRunState::stopped: return QStringLiteral("stopped");
    case AgentRunState::cancelled: return QStringLiteral("cancelled");
  }
  return {};
}

QString enumName(AgentEndReason reason) {
  switch (reason) {
    case AgentEndReason::answered: return QStringLiteral("answered");
    case AgentEndReason::terminalTool: return QStringLiteral("terminalTool");
    case AgentEndReason::noTools: return QStringLiteral("noTools");
    case AgentEndReason::maxTurns: return QStringLiteral("maxTurns");
    case AgentEndReason::maxToolCalls: return QStringLiteral("maxToolCalls");
    case AgentEndReason::contextFull: return QStringLiteral("contextFull");
    case AgentEndReason::cancelled: return QStringLiteral("cancelled");
    case AgentEndReason::failed: return QStringLiteral("failed");
  }
  return {};
}

// These names start with a capital letter, unlike those of states and end reasons.
QString enumName(AgentEvent::Kind kind) {
  switch (kind) {
    case AgentEvent::Kind::turnStarted: return QStringLiteral("TurnStarted");
    case AgentEvent::Kind::textArrived: return QStringLiteral("TextArrived");
    case AgentEvent::Kind::toolStarted: return QStringLiteral("ToolStarted");
    case AgentEvent::Kind::toolSucceeded: return QStringLiteral("ToolSucceeded");
    case AgentEvent::Kind::toolFailed: return QStringLiteral("ToolFailed");
    case AgentEvent::Kind::runEnded: return QStringLiteral("RunEnded");
  }
  return {};
}

// The returned function reads the time anew at each call, so a runner can subtract two readings to
// get a duration.
AgentClock systemAgentClock() {
  return [] { return QDateTime::currentDateTimeUtc(); };
}

} // namespace corvane
