#pragma once

#include "ai/providers/agent/agent_run.h"
#include "ai/providers/ai_client.h"
#include "ai/providers/tools/tool_set_registry.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

// The article agent's budget: 6 turns, 600 seconds, 8 calls, no cap per turn, 8192 reserve tokens.
AgentLimits articleAgentLimits();

struct ArticleAgentOutcome {
  // Why the article tools could not serve (the article data's state), when they could not.
  std::optional<QString> unavailableReason;
  QString answer;
  QList<PaperSource> papers;
  // The paper ids the tools returned: the ones the answer may cite.
  QSet<QString> fetchedIds;
};

// What the article agent runs with: the shared AI client, the registered tool sets, the clock.
struct ArticleAgentServices {
  std::shared_ptr<AiClient> client;
  std::shared_ptr<const ToolSetRegistry> toolSets;
  AgentClock clock = systemAgentClock();
};

using AgentEventListener = std::function<void(const AgentEvent&)>;

// The chat's tool turn, the AI extend with the article tools and the research note. None means
// "answer without the article tools": no usable article set, or a model that would not call a
// tool. A cancelled run throws the HTTP client's cancellation; a failed one throws its error.
QCoro::Task<std::optional<ArticleAgentOutcome>> runArticleAgent(ArticleAgentServices services, QString systemPrompt,
                                                                QList<ChatMessage> messages, AiSettings settings,
                                                                std::shared_ptr<CancelToken> cancel, bool insistOnTools = false,
                                                                AgentEventListener listener = {});

// The article agent as a run of a screen calls it, bound to the application's client and tool
// sets: system prompt, messages, settings, cancel token, whether tools are required, and the
// listener of its events.
using ArticleAgentRun = std::function<QCoro::Task<std::optional<ArticleAgentOutcome>>(
    QString systemPrompt, QList<ChatMessage> messages, AiSettings settings, std::shared_ptr<CancelToken> cancel,
    bool insistOnTools, AgentEventListener listener)>;

// Whether an answer written without tools leans on papers: it names arXiv, an arXiv id, "et al."
// or a paper, in any letter case.
bool citesPapers(const QString& text);

// The distinct papers the arXiv tools returned in the conversation, in order of first appearance.
QList<PaperSource> collectReturnedPapers(const QList<RequestMessage>& conversation);

} // namespace corvane
