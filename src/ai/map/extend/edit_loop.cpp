/*
 * Runs the conversation that gets map edits out of a model: it checks the model list, then streams
 * a reply and reads it, trying again while the reply is unreadable. The attempts share one message
 * list and one clock reading taken at the start, so time spent listing models counts against the
 * budget. Failures and cancellation come back as values of the result variant, and cancellation is
 * checked after the awaits so that it wins over an error it may have caused. A readable reply ends
 * the loop, at most after one follow-up request about the papers.
 */
#include "ai/map/extend/edit_loop.h"

#include "ai/map/edits/map_edit_limits.h"
#include "ai/map/edits/map_edit_readings.h"
#include "ai/map/extend/edit_loop_failures.h"
#include "ai/map/prompts/model_list_text.h"
#include "ai/providers/ai_client.h"
#include "ai/providers/chat_message.h"
#include "ai/providers/limits/model_list.h"
#include "app/log/log.h"

namespace corvane {

using namespace std::chrono;

namespace {

const QString kPaperRetryRequest = QStringLiteral(
    "Your edits use none of the related papers you were given. Return the complete mapEdits block again, adding what one "
    "of those papers found to the appendNote of the node it bears on, ending with its (arXiv:ID).");

// What arrived of a reply; the text keeps the pieces received before an error, so a set error does
// not mean an empty text.
struct StreamedReply {
  QString text;
  std::exception_ptr error;
};

// One reply, its text deltas passed on as they arrive. A reply that reaches the reply limit is
// cut there and its stream dropped, which closes the connection: the readings read no further.
QCoro::Task<StreamedReply> streamReply(std::shared_ptr<AiClient> client, std::shared_ptr<CancelToken> cancel, AiFeature feature,
                                       QList<RequestMessage> messages, const std::function<void(const QString&)>& onDelta) {
  // onDelta is held by reference across suspensions, so it must outlive this task. The callers
  // pass a member of their own callbacks and await the task at once.
  StreamedReply reply;
  try {
    auto deltas = client->streamText(cancel, feature, std::move(messages));
    for (auto it = co_await deltas.begin(); it != deltas.end(); co_await ++it) {
      QString text = (*it).text;
      if (text.isEmpty()) continue;
      const qsizetype room = kMapEditReplyLimit - reply.text.size();
      // Equality counts as full: with 10 characters of room, a delta of exactly 10 is kept whole
      // and the loop ends without waiting for another one. The room therefore never turns negative
      // on a later pass.
      const bool full = text.size() >= room;
      if (full) text.truncate(room);
      reply.text += text;
      if (onDelta && !text.isEmpty()) onDelta(text);
      if (full) {
        Log::warn(QStringLiteral("[edits] the reply reached the limit; reading what arrived"),
                  {CharCountLogField(QStringLiteral("reply"), reply.text)});
        break;
      }
    }
  } catch (...) {
    // Handed back as a value, because the caller treats it differently for a first reply, which
    // ends the run, and for a paper retry, which falls back to the first reply.
    reply.error = std::current_exception();
  }
  co_return reply;
}

void logParsed(const MapEdits& edits, int attempt, const QString& reply, microseconds took) {
  for (const MapEdit& edit : edits) Log::debug(QStringLiteral("[edits] parsed an edit"), {EnumLogField(QStringLiteral("action"), edit.action)});
  Log::debug(QStringLiteral("[edits] attempt parsed"),
             {CountLogField(QStringLiteral("attempt"), attempt), CountLogField(QStringLiteral("edits"), edits.size()),
              CharCountLogField(QStringLiteral("reply"), reply), DurationLogField(QStringLiteral("took"), took)});
}

} // namespace

QCoro::Task<EditLoopResult> runEditLoop(std::shared_ptr<CancelToken> cancel, AiFeature feature, EditLoopCallbacks callbacks,
                                        std::shared_ptr<AiClient> client, AiSettings settings, ModelFamilyProfile profile,
                                        QString systemPrompt, QString userText, std::function<bool(const MapEdits&)> needsPaperRetry,
                                        EditLoopClock clock) {
  const auto started = clock();
  const auto elapsed = [&] { return duration_cast<microseconds>(clock() - started); };
  const auto isCancelled = [&] { return cancel && cancel->isCancelled(); };
  // Kept unchanged for the whole run: an unreadable reply is not shown to the model, the next
  // attempt simply asks afresh.
  const QList<RequestMessage> messages{ChatMessage::system(systemPrompt, QStringLiteral("sys-extend")), ChatMessage::user(userText)};

  ModelListResult listing;
  try {
    listing = co_await listProviderModels(client, settings, cancel);
  } catch (...) {
    // Cancelling can surface as an exception from the awaited call, so the token is asked before
    // the error is described as a failure.
    if (isCancelled()) co_return EditsCancelled{};
    co_return editsFailedFromError(std::current_exception(), settings, false);
  }
  if (isCancelled()) co_return EditsCancelled{};
  // An error reported inside the listing does not stop the run, unlike a thrown one. It is
  // remembered so that a later request failure can mention it.
  const bool listFailed = bool(listing.error);
  // Only a listing that succeeded and names some models can rule the chosen one out; an empty list
  // proves nothing and the run goes on.
  if (!listFailed && !listing.ids.isEmpty() && !listing.ids.contains(settings.model))
    co_return EditsFailed{modelNotListedMessage(settings.model, listing.ids), QString()};

  QString lastReply;
  for (int attempt = 1; attempt <= kEditLoopAttempts; ++attempt) {
    if (isCancelled()) co_return EditsCancelled{};
    const microseconds spent = elapsed();
    // The first attempt runs even if the listing used up the budget. With 90 seconds, a first
    // attempt ending at 89 lets a second start; if that one ends unreadable at 120, the third is
    // refused and 2 attempts are reported.
    if (attempt > 1 && spent >= kEditLoopBudget) {
      Log::warn(QStringLiteral("[edits] giving up, the budget is exhausted"),
                {CountLogField(QStringLiteral("attempts"), attempt - 1), DurationLogField(QStringLiteral("after"), spent)});
      co_return editsFailedAfterUnusableReplies(settings, lastReply, attempt - 1, spent);
    }
    Log::debug(QStringLiteral("[edits] attempt starting"),
               {CountLogField(QStringLiteral("attempt"), attempt), CountLogField(QStringLiteral("of"), kEditLoopAttempts),
                EnumLogField(QStringLiteral("feature"), feature),
                CountLogField(QStringLiteral("budgetLeftS"), std::max<qint64>(0, duration_cast<seconds>(kEditLoopBudget - spent).count()))});
    if (callbacks.onAttempt) callbacks.onAttempt(attempt, kEditLoopAttempts);
    if (callbacks.onReset) callbacks.onReset();

    const auto attemptStart = clock();
    StreamedReply reply = co_await streamReply(client, cancel, feature, messages, callbacks.onDelta);
    if (reply.error) {
      if (isCancelled()) co_return EditsCancelled{};
      // A failed request ends the run at once; only replies that arrived but could not be read use
      // up further attempts.
      co_return editsFailedFromError(reply.error, settings, listFailed);
    }
    if (isCancelled()) co_return EditsCancelled{};
    lastReply = reply.text;

    std::optional<MapEdits> edits = readMapEditsFor(profile, reply.text);
    if (!edits) {
      Log::debug(QStringLiteral("[edits] attempt gave an unusable reply"),
                 {CountLogField(QStringLiteral("attempt"), attempt), CharCountLogField(QStringLiteral("reply"), reply.text)});
      continue;
    }
    // Must come before the move below, which takes the edits out of the optional.
    logParsed(*edits, attempt, reply.text, duration_cast<microseconds>(clock() - attemptStart));
    EditsReady first{std::move(*edits), reply.text, attempt};
    if (!needsPaperRetry || !needsPaperRetry(first.edits)) co_return first;

    Log::debug(QStringLiteral("[edits] the reply used none of the given papers; asking once more"));
    // Tells the listener to start over, or the second reply would be appended to the first.
    if (callbacks.onReset) callbacks.onReset();
    // The retry goes into a copy that holds the first reply as the assistant's turn, so the model
    // can see which block it is asked to complete.
    QList<RequestMessage> retry = messages;
    retry << ChatMessage::assistant(first.reply) << ChatMessage::user(kPaperRetryRequest);
    StreamedReply second = co_await streamReply(client, cancel, feature, std::move(retry), callbacks.onDelta);
    if (isCancelled()) co_return EditsCancelled{};
    // From here on the readable first reply is the fallback, so neither an error nor an unreadable
    // second reply can lose it.
    if (second.error) co_return first;
    std::optional<MapEdits> secondEdits = readMapEditsFor(profile, second.text);
    if (!secondEdits) co_return first;
    // The second reply replaces the first without being tested for papers again, and keeps the
    // attempt number because the follow-up is not counted as an attempt.
    co_return EditsReady{std::move(*secondEdits), second.text, first.attempt};
  }
  const microseconds spent = elapsed();
  Log::warn(QStringLiteral("[edits] giving up, the reply stayed unusable"),
            {CountLogField(QStringLiteral("attempts"), kEditLoopAttempts), DurationLogField(QStringLiteral("after"), spent)});
  co_return editsFailedAfterUnusableReplies(settings, lastReply, kEditLoopAttempts, spent);
}

} // namespace corvane
