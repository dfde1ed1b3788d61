#pragma once

#include "ai/map/edits/map_edit.h"
#include "ai/providers/agent/article_agent.h"
#include "ai/providers/model_profile.h"
#include "platform/cancel_token.h"
#include "settings/ai_settings.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace corvane {

// What the article-tool path proposed: the edits whose papers the tools vouched for.
struct ToolExtendResult {
  MapEdits kept;
  int leftOut = 0;
  QSet<QString> returnedIds;
  QList<PaperSource> papers;
  QString answer;
  QString systemPrompt;
};

// The article tools could not serve this run (the article data is missing or unusable).
struct ToolExtendNotApplicable {
  bool operator==(const ToolExtendNotApplicable&) const = default;
};

using ToolExtendOutcome = std::variant<ToolExtendResult, ToolExtendNotApplicable>;

// Asks the model for map edits with the article tools required. None when the tools did not run
// or the answer held no readable edits: the run then goes on without tools. Throws what the agent
// throws (a cancel or a failed request).
QCoro::Task<std::optional<ToolExtendOutcome>> extendWithArticleTools(ArticleAgentRun agent, std::shared_ptr<CancelToken> cancel,
                                                                     QString systemPrompt, AgentEventListener onEvent,
                                                                     AiSettings settings, ModelFamilyProfile profile,
                                                                     QString userText);

} // namespace corvane
