/*
 * Decodes a streamed model reply line by line into deltas, for server-sent events and for Ollama's
 * one-object-per-line format. line dispatches on the format, and each delta goes through passOn,
 * which keeps the counters and the flags for what has been seen. An end marker makes later lines
 * ignored. The caller calls finish after the last line, and it throws if the reply held no
 * content. Errors reported by the server are thrown at once, while a damaged frame is logged and
 * skipped. Token usage is reported at most once per decoder.
 */
#include "ai/providers/reply_decoder.h"

#include "ai/providers/ai_errors.h"
#include "ai/providers/error_body.h"
#include "ai/providers/reply_readers.h"
#include "app/log/json_depth.h"
#include "app/log/log.h"

#include <nlohmann/json.hpp>

namespace corvane {

namespace {

using nlohmann::json;

const QString kCutOff = QStringLiteral(
    "The reply was cut off at the length limit before it finished. Ask for a smaller part of the map, or pick a model "
    "with a larger output limit.");

std::exception_ptr caught() { return std::current_exception(); }

// A frame nested too deep to copy or write safely counts as undecodable.
json parseShallow(const QString& text) {
  const std::string utf8 = text.toStdString();
  // Depth is checked on the raw text before parsing. The discarded value is also what a failed
  // parse returns here, so callers need one test for both cases.
  if (jsonTooDeepAt(utf8) >= 0) return json(json::value_t::discarded);
  return json::parse(utf8, nullptr, false);
}

// The usage object of an Anthropic event: its own, or its message's.
const json* usageOf(const json& frame) {
  // Anthropic's opening event nests usage inside "message", while later ones carry it at the top
  // level, so both places are tried.
  if (const auto usage = frame.find("usage"); usage != frame.end() && usage->is_object()) return &*usage;
  if (const auto message = frame.find("message"); message != frame.end() && message->is_object())
    if (const auto usage = message->find("usage"); usage != message->end() && usage->is_object()) return &*usage;
  return nullptr;
}

std::optional<qint64> countOf(const json& usage, const char* key) {
  const auto found = usage.find(key);
  // A missing or non-numeric count gives no value, which lets recordUsage keep the earlier one
  // instead of overwriting it with zero.
  if (found == usage.end() || !found->is_number()) return std::nullopt;
  return found->get<qint64>();
}

} // namespace

ReplyDecoder::ReplyDecoder(ReplyDecoderSetup setup) : setup_(std::move(setup)) {}

// An attempt that ends by an exception or is abandoned never settles in finish, yet its tokens
// were used, so they are reported here. The report callback must not throw, because an exception
// leaving a destructor terminates the program.
ReplyDecoder::~ReplyDecoder() { settleUsage(); }

LogFields ReplyDecoder::withRequest(LogFields fields) const { return setup_.requestFields + fields; }

std::chrono::microseconds ReplyDecoder::took() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - setup_.started);
}

std::optional<ReplyDelta> ReplyDecoder::line(const QString& line) {
  // Once an end marker has been read, anything the server still sends is dropped.
  if (ended_) return std::nullopt;
  const QString trimmed = line.trimmed();
  return setup_.format == ReplyFormat::ollamaLines ? ndjsonLine(trimmed) : eventLine(trimmed);
}

std::optional<ReplyDelta> ReplyDecoder::eventLine(const QString& trimmed) {
  // Event names, comments and the blank lines between events carry no data and are passed over; 6
  // is the length of the prefix "data: ".
  if (!trimmed.startsWith(QLatin1String("data: "))) return std::nullopt;
  const QString payload = trimmed.mid(6);
  const bool anthropic = setup_.format == ReplyFormat::anthropicEvents;
  if (payload == QLatin1String("[DONE]")) {
    endAt("[ai] stream ended empty at DONE");
    return std::nullopt;
  }
  const json frame = parseShallow(payload);
  if (frame.is_discarded() || !frame.is_object()) {
    Log::debug(QStringLiteral("[ai] undecodable SSE frame"),
               {CharCountLogField(QStringLiteral("frame"), payload),
                EnumLogField(QStringLiteral("err"), frame.is_discarded() ? QStringLiteral("parse") : QStringLiteral("notObject"))});
    return std::nullopt;
  }
  if (anthropic) {
    const auto type = frame.find("type");
    // This event is Anthropic's end marker, the counterpart of "[DONE]" in the OpenAI format.
    if (type != frame.end() && *type == "message_stop") {
      endAt("[ai] stream ended empty at message_stop");
      return std::nullopt;
    }
    // Usage is recorded before the stop reason is looked at, because the same event can carry both
    // and the branches below throw. Otherwise the final output count of a cut-off or declined
    // reply would be lost.
    recordUsage(frame);
    const QString stop = anthropicStopReason(frame);
    if (stop == QLatin1String("max_tokens")) {
      Log::warn(QStringLiteral("[ai] stream hit the output cap"),
                withRequest({CountLogField(QStringLiteral("frames"), frames_), DurationLogField(QStringLiteral("took"), took())}));
      // The notice goes out before the throw, so its receiver learns of the cap although the reply
      // itself fails.
      if (setup_.outputCapNotice) setup_.outputCapNotice();
      throw AiReplyError(kCutOff);
    }
    if (stop == QLatin1String("refusal")) {
      Log::warn(QStringLiteral("[ai] the model declined to answer"),
                withRequest({CountLogField(QStringLiteral("frames"), frames_), DurationLogField(QStringLiteral("took"), took())}));
      throw AiReplyError(QStringLiteral("The model declined to answer this request."));
    }
  }
  // The error check comes before the delta is read, so that a server's error object ends the reply
  // with its message and is not taken for a frame without text.
  if (const auto error = anthropic ? readAnthropicStreamError(frame) : errorBodyMessage(frame)) {
    Log::write(QStringLiteral("[ai] server reported an error mid-stream"),
               withRequest({CountLogField(QStringLiteral("frames"), frames_), DurationLogField(QStringLiteral("took"), took()),
                            TextLogField(QStringLiteral("said"), *error)}),
               LogLevel::error);
    throw AiReplyError(*error);
  }
  // A frame that is valid JSON but has a field of an unexpected type costs only that frame: the
  // reader's exception is caught, nothing is counted and the stream goes on.
  try {
    return passOn(anthropic ? readAnthropicDelta(frame) : readOpenAiDelta(frame));
  } catch (const json::exception&) {
    Log::debug(QStringLiteral("[ai] unparseable chunk"),
               {CountLogField(QStringLiteral("keys"), qint64(frame.size())), ErrorLogField(QStringLiteral("err"), caught())});
    return std::nullopt;
  }
}

std::optional<ReplyDelta> ReplyDecoder::ndjsonLine(const QString& trimmed) {
  if (trimmed.isEmpty()) return std::nullopt;
  const json object = parseShallow(trimmed);
  if (object.is_discarded() || !object.is_object()) {
    Log::debug(QStringLiteral("[ai] undecodable NDJSON line"),
               {CharCountLogField(QStringLiteral("line"), trimmed),
                EnumLogField(QStringLiteral("err"), object.is_discarded() ? QStringLiteral("parse") : QStringLiteral("notObject"))});
    return std::nullopt;
  }
  if (const auto error = errorBodyMessage(object)) {
    Log::write(QStringLiteral("[ai] server reported an error mid-stream"),
               withRequest({CountLogField(QStringLiteral("frames"), frames_), DurationLogField(QStringLiteral("took"), took()),
                            TextLogField(QStringLiteral("said"), *error)}),
               LogLevel::error);
    throw AiReplyError(*error);
  }
  // The delta is taken before "done" is tested, since one object can hold both the last piece of
  // text and the marker. Ending first and returning early would lose that piece.
  auto delta = passOn(readOllamaDelta(object));
  if (const auto done = object.find("done"); done != object.end() && *done == true) endAt("[ai] stream ended empty at done");
  return delta;
}

std::optional<ReplyDelta> ReplyDecoder::passOn(std::optional<ReplyDelta> delta) {
  // A frame without a delta is not counted, so frames_ is the number of deltas handed on and not
  // of lines received.
  if (!delta) return delta;
  textSeen_ = textSeen_ || !delta->text.isEmpty();
  reasoningSeen_ = reasoningSeen_ || !delta->reasoning.isEmpty();
  // Tool calls count as seen only if the request offered tools; the delta itself is returned
  // unchanged either way.
  toolCallsSeen_ = toolCallsSeen_ || (setup_.toolsOffered && !delta->toolCalls.isEmpty());
  ++frames_;
  chars_ += delta->text.size();
  return delta;
}

void ReplyDecoder::endAt(const char* emptyLogLine) {
  ended_ = true;
  // Only the pointer is stored, so the argument must be a string literal or live as long as the
  // decoder.
  emptyAtEnd_ = emptyLogLine;
}

void ReplyDecoder::finish() {
  // Whether a marker was read is saved before the flag is overwritten, because the log line
  // depends on it: a marked end is "done", a connection that just stopped is "closed". Both are
  // accepted when there was content. Deltas of "Hel", "lo" and "!" give 3 frames and 6 characters.
  const bool marker = ended_;
  ended_ = true;
  const LogFields counts{CountLogField(QStringLiteral("frames"), frames_), CountLogField(QStringLiteral("chars"), chars_),
                         DurationLogField(QStringLiteral("took"), took())};
  if (contentSeen()) {
    Log::debug(marker ? QStringLiteral("[ai] stream done") : QStringLiteral("[ai] stream closed"), counts);
    settleUsage();
    return;
  }
  const QString warning = marker ? QString::fromLatin1(emptyAtEnd_)
                          : setup_.format == ReplyFormat::ollamaLines
                              ? QStringLiteral("[ai] stream closed without done and without content")
                              : QStringLiteral("[ai] stream closed without DONE and without content");
  Log::warn(warning, withRequest({CountLogField(QStringLiteral("frames"), frames_), FlagLogField(QStringLiteral("reasoning"), reasoningSeen_),
                                  DurationLogField(QStringLiteral("took"), took())}));
  // The exception carries whether reasoning arrived, so the caller can tell a model that only
  // reasoned from one that sent nothing. Usage is not settled on this path; the destructor does
  // it.
  throw EmptyReplyError(reasoningSeen_);
}

void ReplyDecoder::recordUsage(const json& frame) {
  // Anthropic sends the input count at the start and cumulative output counts after; the latest
  // of each is the reply's, added once when the attempt ends.
  const json* usage = usageOf(frame);
  if (!usage) return;
  const auto input = countOf(*usage, "input_tokens");
  const auto output = countOf(*usage, "output_tokens");
  // A usage object with neither count does not mark usage as seen, so no report of zero tokens
  // follows from it.
  if (!input && !output) return;
  usageSeen_ = true;
  // Counts are assigned and not added. With an input of 25 and outputs of 1, 40 and 90 in turn,
  // the report is 25 and 90, not 25 and 131.
  if (input) inputTokens_ = *input;
  if (output) outputTokens_ = *output;
}

void ReplyDecoder::settleUsage() {
  if (!usageSeen_ || usageSettled_) return;
  // The flag is set before the callback runs, so the destructor's call after a successful finish
  // reports nothing twice.
  usageSettled_ = true;
  Log::debug(QStringLiteral("[ai] usage"),
             LogFields{CountLogField(QStringLiteral("in"), inputTokens_), CountLogField(QStringLiteral("out"), outputTokens_)} +
                 setup_.requestFields);
  if (setup_.usageReport) setup_.usageReport(inputTokens_, outputTokens_);
}

} // namespace corvane
