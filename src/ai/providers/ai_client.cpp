/*
 * Sends conversations to a model over HTTP and returns the reply, streamed as deltas or whole as
 * one text. Both ways start in prepare, which checks, redacts and logs the messages and builds one
 * request; the retry wrapper then runs streamAttempt or wholeAttempt on that same request as often
 * as its policy allows. Attempts get the client as a shared_ptr, so it outlives the call that
 * began them. Settings, parts and the HTTP client are shared by all requests, while cancel tokens,
 * deadlines and decoders belong to a single call or attempt.
 */
#include "ai/providers/ai_client.h"

#include "ai/providers/ai_errors.h"
#include "ai/providers/cleartext_guard.h"
#include "ai/providers/model_http.h"
#include "ai/providers/redaction.h"
#include "ai/providers/reply_text.h"
#include "ai/providers/request_paths.h"
#include "ai/providers/stream_line_splitter.h"
#include "app/log/json_depth.h"
#include "app/log/log.h"

#include <QElapsedTimer>
#include <QTimer>

namespace corvane {

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::microseconds since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
}

// Ends the offloaded activity however the request ends.
struct ActivityLease {
  std::shared_ptr<ModelActivityRegistry> registry;
  std::optional<int> number;
  ActivityLease(std::shared_ptr<ModelActivityRegistry> r, std::optional<int> n) : registry(std::move(r)), number(n) {}
  // A copy would end the same activity number a second time when it is destroyed.
  ActivityLease(const ActivityLease&) = delete;
  ~ActivityLease() {
    // Without a registry or a number no activity was begun, so there is nothing to end.
    if (registry && number) registry->end(*number);
  }
};

// Collects what a streamed reply brought and logs it when the reply ends, fails or is dropped.
struct ReplyTally {
  QString text;
  QString reasoning;
  QString transcript;
  bool sawTools = false;
  void add(const ReplyDelta& delta) {
    text += delta.text;
    reasoning += delta.reasoning;
    for (const auto& piece : delta.toolCalls) {
      sawTools = true;
      // A piece that carries a name opens a new line, and later pieces only add arguments. Index 0
      // with name "search" and arguments {"q": followed by 1} gives "#0 search {"q":1}" on its own
      // line.
      if (piece.name) transcript += QStringLiteral("\n#") + QString::number(piece.index) + u' ' + *piece.name + u' ';
      transcript += piece.arguments;
    }
  }
  ~ReplyTally() {
    if (!reasoning.isEmpty()) Log::debug(QStringLiteral("[ai] reply had reasoning"), {CharCountLogField(QStringLiteral("reasoning"), reasoning)});
    if (sawTools) Log::debug(QStringLiteral("[ai] reply had tool calls"), {CharCountLogField(QStringLiteral("calls"), transcript)});
    Log::debug(QStringLiteral("[ai] reply text"), {CharCountLogField(QStringLiteral("text"), text)});
  }
};

// The caller's cancel reaches the attempt's own token, which the reply deadline may also fire.
std::shared_ptr<CancelToken> childOf(const std::shared_ptr<CancelToken>& parent) {
  // Cancelling goes one way: the parent's cancel reaches the child, but a deadline that fires on
  // the child leaves the caller's token untouched, so a later attempt can still run.
  auto child = CancelToken::create();
  if (!parent) return child;
  // A parent cancelled earlier will not announce it again, so its state is copied by hand before
  // the signal is connected.
  if (parent->isCancelled()) child->cancel(parent->reason());
  // The child is the context object, so the connection ends with it and the raw pointer is never
  // used after that. Capturing the shared_ptr instead would keep the child alive as long as the
  // parent's connection.
  QObject::connect(parent.get(), &CancelToken::cancelled, child.get(), [raw = child.get()](const QString& reason) { raw->cancel(reason); });
  return child;
}

// Follows the keys from object to object. A missing key, a step that is not an object or a final
// value that is not a string gives an empty string: for {"message": {"content": null}} the path
// message, content returns "".
QString textAt(const nlohmann::json& object, std::initializer_list<const char*> path) {
  const nlohmann::json* at = &object;
  for (const char* key : path) {
    if (!at->is_object()) return {};
    const auto found = at->find(key);
    if (found == at->end()) return {};
    at = &*found;
  }
  return at->is_string() ? QString::fromStdString(at->get<std::string>()) : QString();
}

} // namespace

// All that an attempt needs, built once by prepare and then shared as const between attempts.
// started is set before the first attempt, so durations logged from it include earlier attempts
// and the waits between them.
struct AiClient::Prepared {
  RequestSpec spec;
  QUrl url;
  HttpHeaders headers;
  QByteArray body;
  LogFields fields;
  Clock::time_point started;
  std::optional<int> activity;
};

// httpOptions() reads settings_ and parts_, so both must be initialised before http_. The order of
// the member declarations decides that, not the order of this list.
AiClient::AiClient(AiSettings settings, AiClientParts parts)
    : settings_(std::move(settings)), parts_(std::move(parts)), http_(std::make_unique<HttpClient>(httpOptions())) {}

// stream and requestSearchTerms call shared_from_this, which needs an object that a shared_ptr
// already owns. Creating clients here ensures that.
std::shared_ptr<AiClient> AiClient::create(AiSettings settings, AiClientParts parts) {
  return std::shared_ptr<AiClient>(new AiClient(std::move(settings), std::move(parts)));
}

HttpClientOptions AiClient::httpOptions() const {
  // The limit comes from the same function as the deadline in streamAttempt, so a change to it
  // affects both whole and streamed replies.
  HttpClientOptions options = modelHttpOptions(replyTimeLimit(parts_.catalogue, settings_));
  options.tls = parts_.tls;
  return options;
}

RetryPolicy AiClient::retryPolicy(const LogFields& fields, std::shared_ptr<CancelToken> cancel) const {
  return RetryPolicy{settings_.providerId, parts_.jitter, parts_.timer, fields, std::move(cancel)};
}

void AiClient::reportUsage(qint64 input, qint64 output) const {
  if (parts_.usage) parts_.usage->add(input, output);
}

// Records which local model is in use, or clears the record. A cloud provider, or a local one
// whose trimmed address or model is empty, sets none, so the entry of an earlier request does not
// linger.
void giveModelInUseNotice(const AiClientParts& parts, const AiSettings& settings) {
  if (!parts.lastLoaded) return;
  const QString endpoint = settings.baseUrl.trimmed();
  const QString model = settings.model.trimmed();
  const bool local = isLocalRuntime(settings.providerId) && !endpoint.isEmpty() && !model.isEmpty();
  parts.lastLoaded->set(local ? std::optional(StaleLoadedModel{settings.providerId, endpoint, model}) : std::nullopt);
}

// Does the work that is needed once per request, however many attempts follow. The transport check
// and the prompt limit come first, so a refused request leaves no notice, log line or activity
// behind.
QCoro::Task<AiClient::Prepared> AiClient::prepare(std::shared_ptr<CancelToken> cancel, AiFeature purpose, QList<RequestMessage> messages,
                                                  std::optional<nlohmann::ordered_json> tools, std::optional<ContextFit> fit,
                                                  bool stream) {
  requireSafeTransport(settings_.baseUrl);
  enforceCloudPromptLimit(purpose, messages, settings_, parts_.catalogue);
  // From here on messages is the redacted list, so the token estimate, the logged counts and the
  // body all describe what is really sent. The prompt limit above was measured on the text before
  // redaction.
  messages = redactForCloud(messages, settings_);
  giveModelInUseNotice(parts_, settings_);
  const ModelFamilyProfile& profile = modelProfileFor(parts_.catalogue, settings_);
  // A fit given by the caller is used as it is. The fitter is asked only when there is none, and
  // without a fitter the request goes out with a default ContextFit.
  if (!fit && parts_.fitter) {
    fit = co_await parts_.fitter(estimateRequestTokens(messages, profile.outputTokens(purpose)), settings_, cancel);
    // The caller may cancel while the fitter is awaited; this stops the request before it is built
    // and sent.
    if (cancel && cancel->isCancelled()) throw HttpClientException(HttpFailureKind::cancelled, cancel->reason());
  }
  Prepared request;
  request.spec = RequestSpec{settings_, purpose, messages, stream, tools, fit.value_or(ContextFit{}),
                             parts_.outputLimit ? parts_.outputLimit(settings_) : std::nullopt, parts_.catalogue};
  qint64 chars = 0;
  for (const auto& message : messages) chars += messageText(message).size();
  request.fields = {IdLogField(QStringLiteral("provider"), settings_.providerId), IdLogField(QStringLiteral("model"), settings_.model),
                    EnumLogField(QStringLiteral("feature"), purpose), FlagLogField(QStringLiteral("stream"), stream),
                    CountLogField(QStringLiteral("msgs"), messages.size()), CountLogField(QStringLiteral("chars"), chars)};
  if (request.spec.fit.contextWindow) request.fields << CountLogField(QStringLiteral("ctx"), *request.spec.fit.contextWindow);
  LogFields requestLine = request.fields;
  if (tools) requestLine << CountLogField(QStringLiteral("tools"), qint64(tools->size()));
  Log::debug(QStringLiteral("[ai] request"), requestLine);
  // Only sizes go to the log, never the text. The dialect is needed to measure each message in the
  // form it takes on the wire.
  const WireDialect dialect = wireDialectFor(settings_);
  for (qsizetype n = 0; n < messages.size(); ++n)
    Log::debug(QStringLiteral("[ai] message on the wire"),
               {CountLogField(QStringLiteral("n"), n + 1), CountLogField(QStringLiteral("of"), messages.size()),
                CountLogField(QStringLiteral("wire"), QString::fromStdString(wireForm(messages[n], dialect).dump()).size())});
  if (tools && !tools->empty())
    Log::debug(QStringLiteral("[ai] tools offered"), {CountLogField(QStringLiteral("tools"), qint64(tools->size())),
                                                      CountLogField(QStringLiteral("wire"), QString::fromStdString(tools->dump()).size())});
  switch (dialect) {
    case WireDialect::openAiChat: request.url = QUrl(apiRoot(settings_.baseUrl) + chatCompletionsPath(settings_.baseUrl)); break;
    case WireDialect::anthropicMessages: request.url = QUrl(anthropicMessagesUrl(settings_.baseUrl)); break;
    case WireDialect::ollamaNative: request.url = QUrl(ollamaChatUrl(settings_.baseUrl)); break;
  }
  request.headers = requestHeaders(settings_);
  // With the replace handler, invalid UTF-8 in the body becomes U+FFFD. The default handler would
  // throw and lose the whole request.
  request.body = QByteArray::fromStdString(requestBody(request.spec).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  request.started = Clock::now();
  // Begun as the last step, after the calls that can throw, because the number is ended only by
  // the ActivityLease that the caller creates from the returned request.
  if (request.spec.fit.spills && parts_.activities)
    request.activity = parts_.activities->begin({ModelActivity::Kind::offloaded, settings_.model, QDateTime::currentDateTimeUtc()});
  co_return request;
}

QCoro::AsyncGenerator<ReplyDelta> AiClient::stream(std::shared_ptr<CancelToken> cancel, AiFeature purpose, QList<RequestMessage> messages,
                                                   std::optional<nlohmann::ordered_json> tools, std::optional<ContextFit> fit) {
  // A coroutine keeps its parameters in its frame, so passing the client as a shared_ptr keeps it
  // alive while the generator is in use, even if the caller lets go of its own pointer.
  return streamWith(shared_from_this(), std::move(cancel), purpose, std::move(messages), std::move(tools), fit);
}

QCoro::AsyncGenerator<ReplyDelta> AiClient::streamWith(std::shared_ptr<AiClient> self, std::shared_ptr<CancelToken> cancel,
                                                       AiFeature purpose, QList<RequestMessage> messages,
                                                       std::optional<nlohmann::ordered_json> tools, std::optional<ContextFit> fit) {
  auto request = std::make_shared<const Prepared>(co_await self->prepare(cancel, purpose, std::move(messages), std::move(tools), fit, true));
  // Held outside the retries, so the activity stays open across attempts and ends when the
  // generator finishes, throws or is destroyed early.
  ActivityLease lease(self->parts_.activities, request->activity);
  ReplyTally tally;
  auto deltas = withRetry(self->retryPolicy(request->fields, cancel),
                          [self, request, cancel] { return streamAttempt(self, request, cancel); });
  // Each delta is tallied before it is handed on, so the log also counts the last one when the
  // consumer stops after it.
  for (auto it = co_await deltas.begin(); it != deltas.end(); co_await ++it) {
    tally.add(*it);
    co_yield *it;
  }
}

QCoro::AsyncGenerator<ReplyDelta> AiClient::streamText(std::shared_ptr<CancelToken> cancel, AiFeature purpose,
                                                       QList<RequestMessage> messages) {
  return textOf(stream(std::move(cancel), purpose, std::move(messages)));
}

QCoro::AsyncGenerator<ReplyDelta> AiClient::textOf(QCoro::AsyncGenerator<ReplyDelta> deltas) {
  for (auto it = co_await deltas.begin(); it != deltas.end(); co_await ++it) {
    // The tool call pieces are dropped first and the test is made on what remains, so a delta that
    // held nothing but tool calls is not passed on as text.
    ReplyDelta textOnly{(*it).text, (*it).reasoning, {}};
    if (isTextDelta(textOnly)) co_yield textOnly;
  }
}

// One try at a streamed reply: post, turn an error status into an exception that carries its body,
// then feed the byte pieces through the line splitter into the decoder and yield its deltas.
// Splitter, decoder and deadline are local, so a new attempt starts with none of the state of the
// last one.
QCoro::AsyncGenerator<ReplyDelta> AiClient::streamAttempt(std::shared_ptr<AiClient> self, std::shared_ptr<const Prepared> request,
                                                          std::shared_ptr<CancelToken> cancel) {
  const AiSettings& settings = self->settings_;
  HttpClient& http = *self->http_;
  auto attemptCancel = childOf(cancel);
  std::exception_ptr failure;
  HttpResponse response;
  try {
    response = co_await http.postStream(request->url, request->headers, request->body, attemptCancel);
  } catch (...) {
    // co_await is not allowed inside a handler, and reading the error body needs it. The exception
    // is kept here and sorted out below, with the read placed after the handler.
    failure = std::current_exception();
  }
  if (failure) {
    std::optional<HttpClientException> withBody;
    try {
      std::rethrow_exception(failure);
    } catch (const HttpClientException& error) {
      if (error.reason() == HttpFailureReason::cleartext) throw CleartextRefused(settings.baseUrl);
      // Without a response body there is nothing more to read, so the exception goes on unchanged
      // after it is logged.
      if (!error.response() || !error.response()->bodyStream) {
        Log::error(QStringLiteral("[ai] POST failed"),
                   {PathLogField(QStringLiteral("path")), EnumLogField(QStringLiteral("kind"), error.failureKind())}, failure);
        throw;
      }
      Log::error(QStringLiteral("[ai] POST returned an error status"),
                 {PathLogField(QStringLiteral("path")), CountLogField(QStringLiteral("http"), error.response()->status)});
      withBody = error;
    }
    const QString bodyText = co_await readErrorBody(*withBody->response()->bodyStream);
    // The exception is rebuilt with the body as bytes in place of the stream that was just read.
    // Status, kind, message, inner error and reason are carried over for those who catch it.
    HttpResponse answered = *withBody->response();
    answered.bodyStream.reset();
    answered.body = bodyText.toUtf8();
    throw HttpClientException(withBody->failureKind(), withBody->message(), answered, withBody->inner(), withBody->reason());
  }

  const std::chrono::milliseconds limit = replyTimeLimit(self->parts_.catalogue, settings);
  ReplyDecoderSetup setup;
  setup.format = settings.isOllama()      ? ReplyFormat::ollamaLines
                 : settings.isAnthropic() ? ReplyFormat::anthropicEvents
                                          : ReplyFormat::openAiEvents;
  setup.toolsOffered = request->spec.tools.has_value();
  setup.requestFields = request->fields;
  setup.started = request->started;
  setup.usageReport = [self](qint64 input, qint64 output) { self->reportUsage(input, output); };
  if (self->parts_.outputCapNotice) setup.outputCapNotice = [self] { self->parts_.outputCapNotice(self->settings_); };
  ReplyDecoder decoder(setup);
  StreamLineSplitter splitter;

  // The whole reply must arrive within the limit, counted from its headers.
  bool stalled = false;
  QTimer deadline;
  deadline.setSingleShot(true);
  // The flag is set before the cancel, so that the read loop can tell the deadline from a cancel
  // by the caller when the pending read throws.
  QObject::connect(&deadline, &QTimer::timeout, attemptCancel.get(), [&stalled, raw = attemptCancel.get()] {
    stalled = true;
    raw->cancel(QStringLiteral("The reply took too long."));
  });
  // Started only once the response is there, so the time spent connecting and waiting for it does
  // not count. The clock below measures the same span.
  deadline.start(limit);
  QElapsedTimer clock;
  clock.start();

  auto body = response.bodyStream;
  auto pieces = body->pieces();
  std::optional<decltype(pieces.end())> it;
  // Two things end the loop: the bytes run out, or the decoder has seen the end of the reply. The
  // second matters when a server keeps the connection open after its last event.
  for (bool bytesEnded = false; !bytesEnded && !decoder.ended();) {
    try {
      // The iterator is created by the first read and advanced by later ones. Keeping it in an
      // optional puts both awaits under the same try, so a failure on the first piece is handled
      // like one on the tenth.
      if (!it) it.emplace(co_await pieces.begin());
      else co_await ++*it;
    } catch (const HttpClientException&) {
      if (stalled) throw StallTimeout(limit, decoder.anythingReceived());
      throw;
    }
    bytesEnded = *it == pieces.end();
    QStringList rest;
    // At the end of the bytes the splitter gives up what it still holds, so a last line without a
    // line break is decoded too.
    if (bytesEnded) rest = splitter.finish();
    else splitter.append(**it);
    // One piece can hold several lines or none. With two full lines and half of a third, the two
    // are decoded now and the half waits in the splitter for the next piece.
    for (qsizetype i = 0; !decoder.ended();) {
      std::optional<QString> line = bytesEnded ? (i < rest.size() ? std::optional(rest[i++]) : std::nullopt) : splitter.nextLine();
      if (!line) break;
      // The timer fires only when the event loop runs, so a long row of buffered lines could pass
      // the limit unnoticed. Time the consumer spends between deltas counts as well.
      if (std::chrono::milliseconds(clock.elapsed()) > limit) throw StallTimeout(limit, decoder.anythingReceived());
      std::optional<ReplyDelta> delta = decoder.line(*line);
      if (delta) co_yield *delta;
    }
  }
  // Reached when the loop ends normally, not when a read throws or the consumer drops the
  // generator.
  decoder.finish();
}

// One try at a reply read in one go: post, parse, and pick the text from the place where the
// dialect puts it. An empty or unreadable reply is not an error here but gives an empty string; a
// refused, oversized or cut-off one throws.
QCoro::Task<QString> AiClient::wholeAttempt(std::shared_ptr<AiClient> self, std::shared_ptr<const Prepared> request,
                                            std::shared_ptr<CancelToken> cancel) {
  const AiSettings& settings = self->settings_;
  const HttpClientOptions& options = self->http_->options();
  HttpClient& http = *self->http_;
  std::exception_ptr failure;
  HttpResponse response;
  try {
    response = co_await http.post(request->url, request->headers, request->body, cancel);
  } catch (const HttpClientException& error) {
    if (error.reason() == HttpFailureReason::cleartext) throw CleartextRefused(settings.baseUrl);
    if (error.reason() == HttpFailureReason::tooLarge) throw ReplyTooLarge(options.maxBodyBytes);
    throw;
  }
  const std::string replyText = response.body.toStdString();
  // The depth is checked before the parse, since handling deeply nested JSON can use up the stack.
  requireJsonDepth(replyText, QStringLiteral("The reply"));
  // Malformed JSON gives a discarded value instead of an exception. It is not an object, so the
  // lookups below find nothing in it.
  const auto reply = nlohmann::json::parse(replyText, nullptr, false);
  QString text;
  switch (wireDialectFor(settings)) {
    case WireDialect::ollamaNative: text = textAt(reply, {"message", "content"}); break;
    case WireDialect::openAiChat: {
      const auto choices = reply.is_object() ? reply.find("choices") : reply.end();
      if (!reply.is_object() || choices == reply.end() || !choices->is_array() || choices->empty()) {
        Log::warn(QStringLiteral("[ai] reply carried no choices"), request->fields);
        co_return QString();
      }
      text = textAt(choices->front(), {"message", "content"});
      break;
    }
    case WireDialect::anthropicMessages: {
      std::optional<qint64> produced;
      if (reply.is_object())
        if (const auto usage = reply.find("usage"); usage != reply.end() && usage->is_object()) {
          // The value is first read as plain JSON, because asking value() for a number throws when
          // the field holds another type. {"input_tokens": null} therefore counts as 0.
          const qint64 in = usage->value("input_tokens", nlohmann::json(0)).is_number() ? usage->value("input_tokens", qint64(0)) : 0;
          if (const auto out = usage->find("output_tokens"); out != usage->end() && out->is_number()) produced = out->get<qint64>();
          Log::debug(QStringLiteral("[ai] usage"), LogFields{CountLogField(QStringLiteral("in"), in),
                                                             CountLogField(QStringLiteral("out"), produced.value_or(0))} +
                                                       request->fields);
          // Usage is reported before the check for a cut-off reply, so tokens spent on a reply
          // that is then refused are still counted.
          self->reportUsage(in, produced.value_or(0));
        }
      // A reply that stopped at the cap is thrown away rather than returned in part. With 4096
      // tokens asked for and no usage in the reply, the message says 4096 and "an unreported
      // number of".
      if (textAt(reply, {"stop_reason"}) == QLatin1String("max_tokens")) {
        const int asked = maxOutputTokens(request->spec);
        LogFields fields = request->fields;
        fields << CountLogField(QStringLiteral("asked"), asked);
        if (produced) fields << CountLogField(QStringLiteral("produced"), *produced);
        fields << DurationLogField(QStringLiteral("took"), since(request->started));
        Log::warn(QStringLiteral("[ai] reply hit the output cap"), fields);
        if (self->parts_.outputCapNotice) self->parts_.outputCapNotice(settings);
        throw AiReplyError(QStringLiteral("The reply was cut off at the length limit before it finished (asked for %1 output tokens, the "
                                          "model produced %2). Ask for a smaller part of the map, or pick a model with a larger output "
                                          "limit.")
                               .arg(asked)
                               .arg(produced ? QString::number(*produced) : QStringLiteral("an unreported number of")));
      }
      text = anthropicReplyText(reply);
      break;
    }
  }
  text.replace(QChar(0x2581), u' ');
  if (!text.isEmpty())
    Log::debug(QStringLiteral("[ai] reply"), {CharCountLogField(QStringLiteral("reply"), text),
                                              DurationLogField(QStringLiteral("took"), since(request->started))});
  else
    Log::warn(QStringLiteral("[ai] empty reply"), request->fields + LogFields{DurationLogField(QStringLiteral("took"), since(request->started))});
  co_return text;
}

QCoro::Task<QString> AiClient::requestSearchTerms(QList<RequestMessage> messages, std::shared_ptr<CancelToken> cancel) {
  return searchTermsWith(shared_from_this(), std::move(messages), std::move(cancel));
}

QCoro::Task<QString> AiClient::searchTermsWith(std::shared_ptr<AiClient> self, QList<RequestMessage> messages,
                                               std::shared_ptr<CancelToken> cancel) {
  auto request = std::make_shared<const Prepared>(
      co_await self->prepare(cancel, AiFeature::searchTerms, std::move(messages), std::nullopt, std::nullopt, false));
  // Covers all attempts, as in streamWith: the activity ends once, after the last of them.
  ActivityLease lease(self->parts_.activities, request->activity);
  std::exception_ptr failure;
  QString text;
  try {
    // Named before the co_await: GCC 12 mishandles a capturing lambda that is a temporary of the
    // awaited expression and releases its captures once too often.
    RetryPolicy policy = self->retryPolicy(request->fields, cancel);
    std::function<QCoro::Task<QString>()> attempt = [self, request, cancel] { return wholeAttempt(self, request, cancel); };
    text = co_await retrying(std::move(policy), std::move(attempt));
  } catch (...) {
    failure = std::current_exception();
  }
  // Logged once, after the retries have given up, with the time taken by all attempts together.
  // The caller then gets the original exception.
  if (failure) {
    Log::warn(QStringLiteral("[ai] request failed"), request->fields + LogFields{ErrorLogField(QStringLiteral("err"), failure),
                                                                                  DurationLogField(QStringLiteral("took"), since(request->started))});
    std::rethrow_exception(failure);
  }
  Log::debug(QStringLiteral("[ai] reply text"), {CharCountLogField(QStringLiteral("text"), text)});
  co_return text;
}

} // namespace corvane
