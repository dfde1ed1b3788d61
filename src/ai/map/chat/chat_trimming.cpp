/*
 * Works out how many tokens a request may use and drops the oldest messages until the rest fits.
 */
#include "ai/map/chat/chat_trimming.h"

#include "ai/providers/limits/model_limit_key.h"
#include "ai/providers/provider_catalogue.h"
#include "ai/providers/request_bodies.h"

namespace corvane {

// None means that no limit applies, not a budget of zero. With a ceiling of 32000 and an
// affordable 20000 the smaller, 20000, is used.
std::optional<qint64> contextBudget(const AiSettings& settings, const LearnedContextLookup& learned) {
  if (isHostedProvider(settings.providerId))
    return settings.cloudPromptLimit > 0 ? std::optional<qint64>(settings.cloudPromptLimit) : std::nullopt;
  const std::optional<ContextLimit> limit =
      learned ? learned(modelLimitKey(settings.baseUrl, settings.model, settings.providerId)) : std::nullopt;
  if (!limit) return std::nullopt;
  if (limit->ceiling && limit->affordable) return std::min(*limit->ceiling, *limit->affordable);
  if (limit->ceiling) return limit->ceiling;
  return limit->affordable;
}

QList<ChatMessage> dropOldestToFit(const QList<ChatMessage>& messages, qint64 budget) {
  if (messages.isEmpty()) return {};
  QList<qint64> costs;
  costs.reserve(messages.size());
  qint64 total = 0;
  for (const ChatMessage& message : messages) total += costs.emplace_back(estimateTokens(message.text));
  if (budget >= total) return messages;

  // The last question and what follows it stay even when they alone exceed the budget. With costs
  // 50, 40, 30, 20 for user, assistant, user, assistant and a budget of 100, the last pair takes
  // 50 and the reply of 40 still fits, but the first question would make 140. The result then
  // starts at the second question, so that no reply leads without its question.
  const qsizetype last = messages.size() - 1;
  qsizetype start = last;
  for (qsizetype i = last; i >= 0; --i)
    if (messages[i].role == MessageRole::user) {
      start = i;
      break;
    }
  qint64 sum = 0;
  for (qsizetype i = start; i <= last; ++i) sum += costs[i];
  for (qsizetype i = start - 1; i >= 0 && sum + costs[i] <= budget; --i) {
    sum += costs[i];
    start = i;
  }
  while (start < last && messages[start].role != MessageRole::user) ++start;
  return messages.mid(start);
}

} // namespace corvane
