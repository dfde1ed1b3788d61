/*
 * Builds the message of each AI failure from its numbers and keeps those numbers unrounded in
 * fields. Callers can thus show the text or work from the exact values. The two helpers at the top
 * do the rounding and the plurals for the messages.
 */
#include "ai/providers/ai_errors.h"

namespace corvane {

// Adds a plain "s", so it fits regular nouns only: 0 gives "0 attempts", 1 gives "1 attempt".
QString countedNoun(qint64 count, const char* noun) {
  return QString::number(count) + u' ' + QString::fromLatin1(noun) + (count == 1 ? QString() : QStringLiteral("s"));
}

// Integer division drops the rest: 90 seconds is 90,000,000 microseconds and gives 1, and anything
// under a minute gives 0.
qint64 wholeMinutes(std::chrono::microseconds duration) { return duration.count() / 60'000'000; }

// The base class is initialised before the members, so the label is copied into the message first
// and moved into its field afterwards.
PromptOverLimit::PromptOverLimit(int estimate, int limit, QString providerLabel)
    : AiError(QStringLiteral("About %1 tokens would be sent to %2, more than the %3-token limit.")
                  .arg(estimate)
                  .arg(providerLabel)
                  .arg(limit)),
      estimate_(estimate),
      limit_(limit),
      providerLabel_(std::move(providerLabel)) {}

StallTimeout::StallTimeout(std::chrono::microseconds budget, bool stillGenerating)
    : AiError(QStringLiteral("No completed reply after %1 min (%2).")
                  .arg(wholeMinutes(budget))
                  .arg(stillGenerating ? QStringLiteral("still generating") : QStringLiteral("nothing received"))),
      budget_(budget),
      stillGenerating_(stillGenerating) {}

EmptyReplyError::EmptyReplyError(bool reasoningOnly)
    : AiError(reasoningOnly ? QStringLiteral("The model streamed only reasoning and no answer text.")
                            : QStringLiteral("The model closed the stream without producing any text.")),
      reasoningOnly_(reasoningOnly) {}

// The message must read `model` before the field takes it over, which the base-first order
// guarantees.
NoToolCallError::NoToolCallError(QString model)
    : AiError(QStringLiteral("The model ") + model + QStringLiteral(" did not call a tool. Pick a model that supports tool calls.")),
      model_(std::move(model)) {}

AgentTimeout::AgentTimeout(std::chrono::microseconds budget)
    : AiError(QStringLiteral("The run took longer than %1 minutes and was stopped.").arg(wholeMinutes(budget))), budget_(budget) {}

// One attempt with an empty last reply reads "after 1 attempt (last reply 0 characters)". The time
// spent is kept in its field but left out of the text.
UnreadableEditsError::UnreadableEditsError(int attempts, std::chrono::microseconds timeSpent, int lastReplyLength)
    : AiError(QStringLiteral("No parseable mapEdits after ") + countedNoun(attempts, "attempt") + QStringLiteral(" (last reply ") +
              countedNoun(lastReplyLength, "character") + QStringLiteral(").")),
      attempts_(attempts),
      timeSpent_(timeSpent),
      lastReplyLength_(lastReplyLength) {}

PromptTooLarge::PromptTooLarge(int tokensNeeded, int tokensAvailable)
    : AiError(QStringLiteral("The prompt needs about %1 tokens, more than the %2 available.").arg(tokensNeeded).arg(tokensAvailable)),
      tokensNeeded_(tokensNeeded),
      tokensAvailable_(tokensAvailable) {}

// The text rounds down to whole MiB, so a limit of 1,572,864 bytes reads "1 MiB"; `limitBytes_`
// keeps the exact figure.
ReplyTooLarge::ReplyTooLarge(qint64 limitBytes)
    : AiError(QStringLiteral("The reply was larger than %1 MiB.").arg(limitBytes / (1024 * 1024))), limitBytes_(limitBytes) {}

} // namespace corvane
