/*
 * Runs one model request with the article tools and splits the edits of its answer by the papers
 * they cite. The agent's answer is read with the profile's own reading, and the edits found are
 * then compared with the ids the tools fetched. Nothing is caught here, so the agent's exceptions
 * reach whoever awaits the task.
 */
#include "ai/map/extend/article_tools_extend.h"

#include "ai/map/edits/map_edit_readings.h"
#include "ai/map/extend/cited_papers.h"
#include "ai/map/prompts/extend_prompts.h"
#include "app/log/log.h"

namespace corvane {

// Parameters are taken by value because the coroutine can be suspended beyond the life of its
// caller's arguments.
QCoro::Task<std::optional<ToolExtendOutcome>> extendWithArticleTools(ArticleAgentRun agent, std::shared_ptr<CancelToken> cancel,
                                                                     QString systemPrompt, AgentEventListener onEvent,
                                                                     AiSettings settings, ModelFamilyProfile profile,
                                                                     QString userText) {
  if (!agent) co_return std::nullopt;
  const QString prompt = withArticleToolsForExtend(systemPrompt);
  QList<ChatMessage> messages;
  messages << ChatMessage::user(userText);
  // prompt is not moved, unlike the messages, since the result records it after the await.
  QCoro::Task<std::optional<ArticleAgentOutcome>> running = agent(prompt, std::move(messages), settings, cancel, true, std::move(onEvent));
  std::optional<ArticleAgentOutcome> outcome = co_await std::move(running);
  if (!outcome) co_return std::nullopt;
  // Tested before the answer is read, so that unavailable tools are told apart from an answer
  // without edits.
  if (outcome->unavailableReason) co_return ToolExtendNotApplicable{};
  std::optional<MapEdits> edits = readMapEditsFor(profile, outcome->answer);
  if (!edits) {
    Log::debug(QStringLiteral("[edits] the tool answer held no readable edits"),
               {CharCountLogField(QStringLiteral("reply"), outcome->answer)});
    co_return std::nullopt;
  }
  CitedPaperSplit split = splitByCitedPapers(*edits, outcome->fetchedIds);
  if (!split.leftOut.isEmpty())
    Log::debug(QStringLiteral("[edits] left out edits naming a paper no tool returned"),
               {CountLogField(QStringLiteral("leftOut"), split.leftOut.size())});
  ToolExtendResult result;
  result.kept = std::move(split.kept);
  // A result is returned even when kept is empty; this count then tells that edits were proposed
  // but left out.
  result.leftOut = int(split.leftOut.size());
  result.returnedIds = outcome->fetchedIds;
  result.papers = outcome->papers;
  result.answer = outcome->answer;
  result.systemPrompt = prompt;
  co_return ToolExtendOutcome(std::move(result));
}

} // namespace corvane
