#pragma once

#include "ai/providers/chat_message.h"
#include "ai/providers/limits/context_limit.h"
#include "settings/ai_settings.h"

#include <QList>

#include <functional>
#include <optional>

namespace corvane {

// The learned context window of a model limit key, if any.
using LearnedContextLookup = std::function<std::optional<ContextLimit>(const QString& key)>;

// The tokens a chat request may take: a hosted provider's prompt limit (none when 0 or less);
// else the smaller known of the learned ceiling and affordable window of the model; none when
// neither is known.
std::optional<qint64> contextBudget(const AiSettings& settings, const LearnedContextLookup& learned);

// The newest part of `messages` that fits `budget` tokens (a message costs a third of its
// characters, rounded up): all of it when it fits, else from the last user message (the last
// message when there is none) to the end, with earlier messages added newest first while they
// fit, then started at a user message again. A budget too small for the last exchange keeps
// exactly that exchange.
QList<ChatMessage> dropOldestToFit(const QList<ChatMessage>& messages, qint64 budget);

} // namespace corvane
