#pragma once

#include "ai/providers/agent_messages.h"
#include "ai/providers/tools/model_tool.h"

#include <QList>
#include <QString>

namespace corvane {

// The text tool-call protocol, for models without usable native calls: the model writes each
// call as a <tool_call> block in its answer and gets the results in the next user message.

// What the run's system prompt gets after two line feeds: how to call, then one line per tool.
QString textProtocolPrompt(const QList<ModelTool>& tools);

// The assistant text of a text-protocol turn as the conversation keeps it.
QString renderToolCallsAsText(const QString& text, const QList<ToolCall>& calls);

struct TextToolCalls {
  QList<ToolCall> calls;
  QString text;  // the reply without its blocks, trimmed; unchanged when it has none
};

// The calls of a reply's <tool_call> blocks (an unclosed one runs to the end), with ids "call_N"
// counted over the blocks that gave a call.
TextToolCalls parseTextToolCalls(const QString& reply);

} // namespace corvane
