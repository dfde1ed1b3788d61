/*
 * Runs AiClient against a loopback HTTP server and checks the bytes sent, the deltas or exceptions
 * that come back and the waits between attempts. A test sets the response for a path, lets
 * collect() read the stream to its end or awaits a whole reply, then inspects the server's record.
 * Request counts, early closes and token totals add up over the life of a Harness, so later
 * expectations in a test include its earlier steps. The log file is shared by the whole process.
 */
#include "ai/providers/ai_client.h"
#include "ai/providers/ai_errors.h"
#include "ai/providers/cleartext_guard.h"
#include "ai/providers/failure_text.h"
#include "app/log/log.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvane {

const char kBuildLogLevel[] = "debug";

using namespace std::chrono_literals;

namespace {

using test::CannedResponse;

// The word "distinctive" is what the secrecy test searches for, so it must stay in the key and out
// of ordinary log lines and error texts.
const QString kKey = "sk-distinctive-key-4711";

// Every run's log lines go to one file, so that a test can look for secrets in them.
QString logPath() {
  // The statics are set up once, on the first call and in this order, since the path needs the
  // directory. A test that reads the log has to call this before its client runs, or the sink may
  // not be open yet. The directory is removed when the process exits.
  static QTemporaryDir dir;
  static const QString path = dir.filePath("test.log");
  static const bool opened = Log::openSink(path);
  EXPECT_TRUE(opened);
  return path;
}

// Each call to client() builds a new client on the same server, usage counter and model tracker,
// which is how state carries over from one request to the next. The timer from parts() captures
// this object, so a Harness must outlive its clients and stay where it is.
struct Harness {
  test::LoopbackHttpServer server{true};
  std::shared_ptr<TokenUsageCounter> usage = std::make_shared<TokenUsageCounter>();
  std::shared_ptr<LastLoadedLocalModel> lastLoaded = std::make_shared<LastLoadedLocalModel>();
  QList<std::chrono::milliseconds> waits;

  // The server's base URL ends in a slash, hence "v1" without one. Consent covers just the
  // provider asked for, so another id needs settings of its own.
  AiSettings settings(const QString& provider, const QString& model = "m") const {
    AiSettings s = AiSettings::defaults().copyWith({.baseUrl = server.baseUrl() + "v1", .apiKey = kKey, .model = model,
                                                    .providerId = provider});
    s.cloudConsent = {provider};
    return s;
  }
  AiClientParts parts() {
    AiClientParts p;
    p.usage = usage;
    p.lastLoaded = lastLoaded;
    p.tls = server.clientTls();
    // A fixed jitter makes the retry delays exact: a base of 600 ms is recorded as 607 ms.
    p.jitter = [](qint64) { return qint64(7); };
    // Notes the delay and finishes without waiting, so retry tests take no real time and can
    // compare the list of waits.
    p.timer = [this](std::chrono::milliseconds delay, std::shared_ptr<CancelToken>) -> QCoro::Task<> {
      waits << delay;
      co_return;
    };
    return p;
  }
  // Takes the catalogue, fitter and activities from `extra`; anything else set there is ignored in
  // favour of the harness's own parts.
  std::shared_ptr<AiClient> client(const QString& provider, AiClientParts extra = {}) {
    AiClientParts p = parts();
    p.catalogue = extra.catalogue;
    p.fitter = extra.fitter;
    p.activities = extra.activities;
    return AiClient::create(settings(provider), p);
  }
};

}  // namespace
// Sits outside the unnamed namespace because gtest finds PrintTo by argument-dependent lookup in
// the namespace of FailureText, which does not look into unnamed ones.
void PrintTo(const FailureText& text, std::ostream* os) { *os << text.detail.toStdString() << " / " << text.message.toStdString(); }

namespace {
QList<RequestMessage> question(const QString& text = "Hi") { return {ChatMessage::user(text)}; }

struct Collected {
  QList<ReplyDelta> deltas;
  std::exception_ptr failure;
};

// The generator is taken by value, so it belongs to this coroutine and is destroyed with it;
// returning early therefore abandons the reply midway. A failure is stored next to the deltas that
// came before it, and `out` must outlive the task.
QCoro::Task<> collectInto(QCoro::AsyncGenerator<ReplyDelta> deltas, Collected* out, int stopAfter) {
  try {
    for (auto it = co_await deltas.begin(); it != deltas.end(); co_await ++it) {
      out->deltas << *it;
      if (out->deltas.size() == stopAfter) co_return;  // dropping the stream
    }
  } catch (...) {
    out->failure = std::current_exception();
  }
}

// With the default of -1 the size never matches and the stream is read to its end. With 1, reading
// stops right after the first delta.
Collected collect(QCoro::AsyncGenerator<ReplyDelta> deltas, int stopAfter = -1) {
  Collected out;
  test::awaitTask(collectInto(std::move(deltas), &out, stopAfter));
  return out;
}

QString joinedText(const QList<ReplyDelta>& deltas) {
  QString text;
  for (const auto& d : deltas) text += d.text;
  return text;
}

// An empty string stands for "no failure", so tests compare with "" and a mismatch prints the
// error's text.
QString failureText(const std::exception_ptr& failure) { return failure ? errorText(failure) : QString(); }

// Gives the offsets at which the server splits a body. Ten bytes with a step of 3 yield 3, 6 and
// 9; nine bytes yield 3 and 6, as the end itself is no cut. The step must be positive or the loop
// never ends.
QList<qsizetype> everyFewBytes(const QByteArray& body, qsizetype step) {
  QList<qsizetype> cuts;
  for (qsizetype at = step; at < body.size(); at += step) cuts << at;
  return cuts;
}

// Holds characters of two and three UTF-8 bytes and CRLF line ends, so that small cuts land in
// awkward places. The event with empty choices yields no delta, which leaves two deltas, and its
// token counts are not added to the totals.
const QByteArray kOpenAiStream =
    "data: {\"choices\":[{\"delta\":{\"content\":\"Gr\xc3\xbc\xc3\x9f\"}}]}\r\n\r\n"
    "data: {\"choices\":[{\"delta\":{\"content\":\" \xe2\x82\xac\"}}]}\r\n\r\n"
    "data: {\"choices\":[],\"usage\":{\"prompt_tokens\":3,\"completion_tokens\":2}}\r\n\r\n"
    "data: [DONE]\r\n\r\n";

TEST(AiClientTest, StreamsOverTheSocketWhateverThePieceBoundaries) {
  logPath();
  Harness h;
  // Cuts of 1, 3 and 7 bytes fall inside characters, inside "data: " and between CR and LF.
  for (qsizetype step : {1, 3, 7}) {
    h.server.respond("/v1/chat/completions", {.contentType = "text/event-stream", .body = kOpenAiStream,
                                              .cuts = everyFewBytes(kOpenAiStream, step), .chunked = true});
    const Collected got = collect(h.client("openai")->stream(CancelToken::create(), AiFeature::chat, question()));
    EXPECT_EQ(failureText(got.failure), "") << step;
    EXPECT_EQ(got.deltas, (QList<ReplyDelta>{{"Gr\u00fc\u00df", {}, {}}, {" \u20ac", {}, {}}})) << step;
  }
  const auto& request = h.server.requests().last();
  EXPECT_EQ(request.path, "/v1/chat/completions");
  EXPECT_EQ(request.header("authorization"), "Bearer " + kKey.toUtf8());
  // Compared as exact text, so the order of the fields matters too. A streamed request carries no
  // temperature, unlike the whole-reply request checked further down.
  EXPECT_EQ(request.body, R"({"model":"m","stream":true,"messages":[{"role":"user","content":"Hi"}]})");
  EXPECT_EQ(h.usage->totals(), TokenUsageTotals{});  // OpenAI-style streams report no usage
}

TEST(AiClientTest, AnthropicUsageCountsOncePerReplyWithTheLatestCounts) {
  Harness h;
  const QByteArray events =
      "event: message_start\ndata: {\"type\":\"message_start\",\"message\":{\"usage\":{\"input_tokens\":25,\"output_tokens\":1}}}\n\n"
      "data: {\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"text_delta\",\"text\":\"Hello\"}}\n\n"
      "data: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"end_turn\"},\"usage\":{\"output_tokens\":15}}\n\n"
      "data: {\"type\":\"message_stop\"}\n\n";
  h.server.respond("/v1/messages", {.contentType = "text/event-stream", .body = events});
  const Collected got = collect(h.client("anthropic")->stream(CancelToken::create(), AiFeature::chat, question()));
  EXPECT_EQ(failureText(got.failure), "");
  EXPECT_EQ(joinedText(got.deltas), "Hello");
  // Input stays at 25 from message_start, while the later output count of 15 replaces the first
  // one instead of being added to make 16. The last number is the one reply counted.
  EXPECT_EQ(h.usage->totals(), (TokenUsageTotals{25, 15, 1}));
  const auto& request = h.server.requests().last();
  EXPECT_EQ(request.header("x-api-key"), kKey.toUtf8());
  EXPECT_EQ(request.header("anthropic-version"), "2023-06-01");
  EXPECT_EQ(request.header("authorization"), "");
}

// Three attempts are made in all, with waits of 600 and 1200 ms plus the jitter of 7. Once they
// are used up, the caller gets the failure of the HTTP reply itself, with its status and message.
TEST(AiClientTest, BusyHostedProviderIsRetriedWithExactDelaysStreamedAndWhole) {
  Harness h;
  h.server.respond("/v1/chat/completions", {.status = 503, .body = R"({"error":{"message":"busy"}})"});
  const Collected streamed = collect(h.client("openai")->stream(CancelToken::create(), AiFeature::chat, question()));
  EXPECT_EQ(describeModelError(streamed.failure, "", "openai").message, "API error 503 — busy");
  EXPECT_EQ(h.server.requests().size(), 3);
  EXPECT_EQ(h.waits, (QList<std::chrono::milliseconds>{607ms, 1207ms}));

  h.waits.clear();
  try {
    test::awaitTask(h.client("openai")->requestSearchTerms(question()));
    ADD_FAILURE() << "a busy provider answered";
  } catch (const HttpClientException& error) {
    EXPECT_EQ(error.status(), 503);
  }
  // The waits were cleared but the server's record was not: three streamed attempts plus three
  // whole ones.
  EXPECT_EQ(h.server.requests().size(), 6);
  EXPECT_EQ(h.waits, (QList<std::chrono::milliseconds>{607ms, 1207ms}));

  h.waits.clear();
  h.server.script("/v1/chat/completions", {{.status = 429, .headers = {{"Retry-After", "30"}}},
                                           {.contentType = "text/event-stream", .body = kOpenAiStream}});
  const Collected later = collect(h.client("openai")->stream(CancelToken::create(), AiFeature::chat, question()));
  EXPECT_EQ(failureText(later.failure), "");
  // The server asked for 30 seconds, but the wait is capped at 8, and no jitter is added to it.
  EXPECT_EQ(h.waits, QList<std::chrono::milliseconds>{8000ms});
}

// Flushes first, so that lines still buffered are in the file. A file that cannot be opened reads
// as empty, so a test that a word is absent should also look for a line that must be present.
QByteArray logSoFar(const QString& path) {
  Log::flush();
  QFile log(path);
  return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

TEST(AiClientTest, NoRetryForQuotaLocalCustomOrAfterADelta) {
  const QString path = logPath();
  Harness h;
  h.server.respond("/v1/chat/completions",
                   {.status = 429, .body = R"({"error":{"message":"You exceeded your current quota","type":"insufficient_quota"}})"});
  collect(h.client("openai")->stream(CancelToken::create(), AiFeature::chat, question()));
  h.server.respond("/v1/chat/completions", {.status = 503});
  collect(h.client("custom")->stream(CancelToken::create(), AiFeature::chat, question()));
  collect(h.client("lmstudio")->stream(CancelToken::create(), AiFeature::chat, question()));
  // One request each: the exhausted quota is not retried although its status is 429, and neither
  // "custom" nor "lmstudio" is retried after a 503.
  EXPECT_EQ(h.server.requests().size(), 3);

  // A chunked body cut before its last chunk, after two deltas.
  h.server.respond("/v1/chat/completions", {.contentType = "text/event-stream", .body = kOpenAiStream.left(kOpenAiStream.indexOf("data: {\"choices\":[]")),
                                            .cuts = {10}, .chunked = true, .ending = CannedResponse::Ending::drop});
  const Collected cut = collect(h.client("openai")->stream(CancelToken::create(), AiFeature::chat, question()));
  // The deltas that arrived before the break are kept along with the failure. A retry at this
  // point would send the caller the same text twice.
  EXPECT_EQ(cut.deltas.size(), 2);
  EXPECT_NE(failureText(cut.failure), "");
  // The count is in characters, not bytes: four in the first delta and two in the second make 6,
  // though they take ten bytes in UTF-8.
  EXPECT_TRUE(logSoFar(path).contains("[ai] reply text text=6c")) << "the two deltas were not counted";
  EXPECT_EQ(h.server.requests().size(), 4);
  EXPECT_TRUE(h.waits.isEmpty());
}

// Answers every lookup with the same entry. A reply budget of zero and one second for loading keep
// the stall test short, which is why its messages say "0 min".
RecommendedModelLookup quickModel() {
  return [](const QString&, const QString&) -> std::optional<RecommendedModel> {
    RecommendedModel entry;
    entry.replyBudget = 0s;
    entry.loadBudget = 1s;
    return entry;
  };
}

// Ending::hold leaves the connection open without finishing the body, so it is up to the client to
// give up. The message depends on whether anything had arrived, and a delta received before the
// stall is still delivered.
TEST(AiClientTest, PastTheReplyLimitSilenceAndSlowRepliesStallDifferently) {
  Harness h;
  AiClientParts quick;
  quick.catalogue = quickModel();
  h.server.respond("/v1/chat/completions", {.contentType = "text/event-stream", .body = {}, .chunked = true, .ending = CannedResponse::Ending::hold});
  const Collected silent = collect(h.client("lmstudio", quick)->stream(CancelToken::create(), AiFeature::chat, question()));
  EXPECT_EQ(failureText(silent.failure), "No completed reply after 0 min (nothing received).");
  const QByteArray first = "data: {\"choices\":[{\"delta\":{\"content\":\"a\"}}]}\n\n";
  h.server.respond("/v1/chat/completions", {.contentType = "text/event-stream", .body = first, .chunked = true, .ending = CannedResponse::Ending::hold});
  const Collected slow = collect(h.client("lmstudio", quick)->stream(CancelToken::create(), AiFeature::chat, question()));
  EXPECT_EQ(slow.deltas.size(), 1);
  EXPECT_EQ(failureText(slow.failure), "No completed reply after 0 min (still generating).");
  // The server notices a closed connection a little later than the client closes it, hence the
  // polling. Two closes are expected, one for each stalled reply.
  EXPECT_TRUE(test::waitUntil([&] { return h.server.earlyCloses() == 2; }, 5s));
}

TEST(AiClientTest, CancelOrDropClosesTheConnection) {
  Harness h;
  const QByteArray first = "data: {\"choices\":[{\"delta\":{\"content\":\"a\"}}]}\n\n";
  h.server.respond("/v1/chat/completions", {.contentType = "text/event-stream", .body = first, .chunked = true, .ending = CannedResponse::Ending::hold});
  const auto cancel = CancelToken::create();
  // The lambda's copy of the token keeps it alive until the timer has fired.
  QTimer::singleShot(200ms, cancel.get(), [cancel] { cancel->cancel("stop"); });
  const Collected cancelled = collect(h.client("openai")->stream(cancel, AiFeature::chat, question()));
  EXPECT_EQ(describeModelError(cancelled.failure, "", "openai"), (FailureText{"", "Stopped."}));
  EXPECT_TRUE(test::waitUntil([&] { return h.server.earlyCloses() == 1; }, 5s));

  // Here nobody cancels the token: destroying the generator after one delta must be enough to
  // close the connection.
  const Collected dropped = collect(h.client("openai")->stream(CancelToken::create(), AiFeature::chat, question()), 1);
  EXPECT_EQ(dropped.deltas.size(), 1);
  EXPECT_TRUE(test::waitUntil([&] { return h.server.earlyCloses() == 2; }, 5s));
}

TEST(AiClientTest, HugeErrorBodyIsReadToItsCapAndTheConnectionClosed) {
  Harness h;
  // The body goes out in pieces of 8192 bytes with pauses between them, which gives the client
  // time to hang up before all 200000 bytes are sent. "custom" is used because its 500 is not
  // retried, so one close is expected.
  const QByteArray error(200000, 'e');
  h.server.respond("/v1/chat/completions", {.status = 500, .contentType = "text/plain", .body = error,
                                            .cuts = everyFewBytes(error, 8192), .pause = 5ms});
  const Collected got = collect(h.client("custom")->stream(CancelToken::create(), AiFeature::chat, question()));
  try {
    std::rethrow_exception(got.failure);
  } catch (const HttpClientException& failure) {
    ASSERT_TRUE(failure.response());
    EXPECT_GE(failure.response()->body.size(), 65536);
    // Reading stops with the piece that reaches the cap, so the body may run past 65536 by less
    // than one piece: 65536 + 8191 = 73727.
    EXPECT_LE(failure.response()->body.size(), 73727);
  }
  EXPECT_TRUE(test::waitUntil([&] { return h.server.earlyCloses() == 1; }, 5s));
}

TEST(AiClientTest, WholeRepliesOfEachDialect) {
  Harness h;
  // A reply without choices counts as an empty answer, not as an error.
  h.server.respond("/v1/chat/completions", {.body = R"({"choices":[]})"});
  EXPECT_EQ(test::awaitTask(h.client("openai")->requestSearchTerms(question())), "");
  // The three escaped bytes are U+2581, which comes back as a space. The literal is split before
  // "b" because a hex escape would otherwise take that letter in as another digit.
  h.server.respond("/v1/chat/completions", {.body = "{\"choices\":[{\"message\":{\"content\":\"a\xe2\x96\x81" "b\"}}]}"});
  EXPECT_EQ(test::awaitTask(h.client("lmstudio")->requestSearchTerms(question())), "a b");
  EXPECT_EQ(h.server.requests().last().body,
            R"({"model":"m","stream":false,"messages":[{"role":"user","content":"Hi"}],"temperature":0.0})");
  h.server.respond("/v1/messages", {.body = R"({"content":[{"type":"text","text":"part"}],"stop_reason":"max_tokens","usage":{"input_tokens":4,"output_tokens":8192}})"});
  try {
    test::awaitTask(h.client("anthropic")->requestSearchTerms(question()));
    ADD_FAILURE() << "a cut-off reply passed";
  } catch (const AiReplyError& error) {
    EXPECT_EQ(error.text(),
              "The reply was cut off at the length limit before it finished (asked for 8192 output tokens, the model produced 8192). "
              "Ask for a smaller part of the map, or pick a model with a larger output limit.");
  }
  // The cut-off reply is counted although it ended in an exception. The two earlier replies
  // carried no usage and add nothing.
  EXPECT_EQ(h.usage->totals(), (TokenUsageTotals{4, 8192, 1}));

  // 17 MiB of blanks, one more than the limit allows, must be refused for its size before its
  // content matters.
  h.server.respond("/v1/chat/completions", {.body = QByteArray(17 * 1024 * 1024, ' ')});
  try {
    test::awaitTask(h.client("custom")->requestSearchTerms(question()));
    ADD_FAILURE() << "an oversized reply was read";
  } catch (const ReplyTooLarge& error) {
    EXPECT_EQ(describeModelError(std::current_exception(), "", "custom"),
              (FailureText{"The reply was larger than 16 MiB.",
                           "The server sent a reply too large to read. Check the base URL in Settings."}));
  }
}

TEST(AiClientTest, StreamTextDropsEmptyDeltasAndToolPieces) {
  Harness h;
  const QByteArray body =
      "data: {\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":0,\"function\":{\"name\":\"f\"}}]}}]}\n\n"
      "data: {\"choices\":[{\"delta\":{\"content\":\"x\",\"tool_calls\":[{\"index\":0,\"function\":{\"arguments\":\"{}\"}}]}}]}\n\n"
      "data: [DONE]\n\n";
  h.server.respond("/v1/chat/completions", {.contentType = "text/event-stream", .body = body});
  const Collected got = collect(h.client("openai")->streamText(CancelToken::create(), AiFeature::chat, question()));
  // The first event holds nothing but a tool piece and disappears; the second keeps its text and
  // loses its tool piece.
  EXPECT_EQ(got.deltas, (QList<ReplyDelta>{{"x", {}, {}}}));

  const ToolCallFragment piece{"{}", std::nullopt, 0, std::nullopt};
  struct Case {
    ReplyDelta delta;
    bool text;
  };
  // A delta counts as text when it has text or thinking and no tool piece. A tool piece rules it
  // out even next to text, and an empty delta does not count either.
  const Case cases[] = {{{"x", {}, {}}, true},     {{{}, "thinking", {}}, true}, {{}, false},
                        {{"x", {}, {piece}}, false}, {{{}, {}, {piece}}, false}};
  for (const Case& c : cases) EXPECT_EQ(isTextDelta(c.delta), c.text) << c.delta.text.toStdString() << c.delta.toolCalls.size();
}

TEST(AiClientTest, TheTransportsCleartextRefusalReachesTheCallerAsCleartextRefused) {
  Harness h;
  test::LoopbackHttpServer plain(false);
  const auto redirectTo = [](const QString& location) {
    return CannedResponse{.status = 307, .contentType = "text/plain", .body = "moved", .headers = {{"Location", location.toUtf8()}}};
  };
  // 0.0.0.0 counts as a public address, yet a connection to it lands on this machine: had the
  // redirect been followed, `plain` would have recorded a second request, and nothing left it.
  plain.respond("/v1/chat/completions", redirectTo(QString("http://0.0.0.0:%1/v1/chat/completions").arg(plain.port())));
  // From https to plain http, even towards this computer.
  h.server.respond("/v1/chat/completions", redirectTo(plain.baseUrl() + "downgraded"));
  // The first round starts on plain http and is redirected to a public address, the second is
  // redirected from https down to http. Both the streamed and the whole request have to fail with
  // the same exception type.
  for (const QString& base : {plain.baseUrl(), h.server.baseUrl()}) {
    SCOPED_TRACE(base.toStdString());
    AiSettings settings = h.settings("openai");
    settings.baseUrl = base + "v1";
    const auto client = AiClient::create(settings, h.parts());
    const Collected streamed = collect(client->stream(CancelToken::create(), AiFeature::chat, question()));
    ASSERT_TRUE(streamed.failure);
    EXPECT_THROW(std::rethrow_exception(streamed.failure), CleartextRefused);
    std::exception_ptr whole;
    try {
      test::awaitTask(client->requestSearchTerms(question()));
    } catch (...) {
      whole = std::current_exception();
    }
    // Rethrowing a null exception_ptr is undefined behaviour, so the test stops here if the
    // request went through.
    ASSERT_TRUE(whole);
    EXPECT_THROW(std::rethrow_exception(whole), CleartextRefused);
  }
  // One streamed and one whole request from the first round. A followed downgrade from the second
  // round would show up here as "/downgraded".
  EXPECT_EQ(plain.requestedPaths(), (QList<QByteArray>{"/v1/chat/completions", "/v1/chat/completions"}));
  EXPECT_EQ(h.server.requests().size(), 2);
  EXPECT_TRUE(h.waits.isEmpty());  // a refusal is not retried
}

TEST(AiClientTest, FailedGuardsSendNothing) {
  Harness h;
  AiSettings publicPlain = h.settings("custom");
  publicPlain.baseUrl = "http://203.0.113.9/v1";
  const Collected refused = collect(AiClient::create(publicPlain, h.parts())->stream(CancelToken::create(), AiFeature::chat, question()));
  EXPECT_TRUE(refused.failure);
  EXPECT_THROW(std::rethrow_exception(refused.failure), CleartextRefused);
  AiSettings limited = h.settings("openai");
  // Even the question "Hi" exceeds a limit of 10, so more than its two letters is measured.
  limited.cloudPromptLimit = 10;
  const Collected tooBig = collect(AiClient::create(limited, h.parts())->stream(CancelToken::create(), AiFeature::chat, question()));
  EXPECT_THROW(std::rethrow_exception(tooBig.failure), PromptOverLimit);
  AiClientParts fitting;
  fitting.fitter = [](int needed, const AiSettings&, std::shared_ptr<CancelToken>) -> QCoro::Task<ContextFit> {
    throw PromptTooLarge(needed, 100);
    // Never reached, but a co_return is what makes the lambda a coroutine. The exception is then
    // kept in the task and comes out when the client awaits it.
    co_return ContextFit{};
  };
  const Collected unfit = collect(h.client("ollama", fitting)->stream(CancelToken::create(), AiFeature::chat, question()));
  EXPECT_THROW(std::rethrow_exception(unfit.failure), PromptTooLarge);
  EXPECT_EQ(h.server.requests().size(), 0);
}

// Numbers activities from 1 in the order they begin, so equal lists of begun and ended numbers
// mean that each one ended exactly once and in order.
struct RecordingActivities : ModelActivityRegistry {
  QList<int> begun;
  QList<int> ended;
  int begin(const ModelActivity&) override {
    begun << begun.size() + 1;
    return begun.size();
  }
  void end(int number) override { ended << number; }
};

// Three requests end in three ways: a finished reply, a 400, and a stream dropped after its first
// delta while the server holds the connection. The activity must end in each case, or it would
// stay registered for good.
TEST(AiClientTest, OffloadedActivityEndsAndTheLoadedModelIsTracked) {
  Harness h;
  auto activities = std::make_shared<RecordingActivities>();
  AiClientParts local;
  local.activities = activities;
  local.fitter = [](int, const AiSettings&, std::shared_ptr<CancelToken>) -> QCoro::Task<ContextFit> {
    co_return ContextFit{true, 8192};
  };
  const QByteArray lines = "{\"message\":{\"content\":\"ok\"},\"done\":true}\n";
  h.server.respond("/api/chat", {.contentType = "application/x-ndjson", .body = lines});
  collect(h.client("ollama", local)->stream(CancelToken::create(), AiFeature::chat, question()));
  h.server.respond("/api/chat", {.status = 400});
  collect(h.client("ollama", local)->stream(CancelToken::create(), AiFeature::chat, question()));
  h.server.respond("/api/chat", {.contentType = "application/x-ndjson", .body = lines, .chunked = true, .ending = CannedResponse::Ending::hold});
  const auto cancel = CancelToken::create();
  QTimer::singleShot(200ms, cancel.get(), [cancel] { cancel->cancel("stop"); });
  collect(h.client("ollama", local)->stream(cancel, AiFeature::chat, question()), 1);
  EXPECT_EQ(activities->begun, (QList<int>{1, 2, 3}));
  EXPECT_EQ(activities->ended, (QList<int>{1, 2, 3}));
  // The context size chosen by the fitter is what the request asks the runtime for.
  EXPECT_TRUE(h.server.requests().first().body.contains(R"("options":{"num_ctx":8192})"));
  ASSERT_TRUE(h.lastLoaded->value());
  EXPECT_EQ(h.lastLoaded->value()->model, "m");
  EXPECT_EQ(h.lastLoaded->value()->runtimeId, "ollama");

  h.server.respond("/v1/chat/completions", {.contentType = "text/event-stream", .body = kOpenAiStream});
  collect(h.client("openai")->stream(CancelToken::create(), AiFeature::chat, question()));
  // A request to a hosted provider clears the record of the loaded local model.
  EXPECT_FALSE(h.lastLoaded->value());
}

TEST(AiClientTest, ARequestOutlivesItsClient) {
  Harness h;
  h.server.respond("/v1/chat/completions", {.contentType = "text/event-stream", .body = kOpenAiStream, .headerDelay = 100ms});
  auto client = h.client("openai");
  auto deltas = client->stream(CancelToken::create(), AiFeature::chat, question());
  // Reading starts after this point and the headers take another 100 ms, so the stream itself must
  // own whatever it needs from the client.
  client.reset();  // the settings changed and the client was replaced
  const Collected got = collect(std::move(deltas));
  EXPECT_EQ(failureText(got.failure), "");
  EXPECT_EQ(got.deltas.size(), 2);
}

TEST(AiClientTest, TheKeyReachesNoLogLine) {
  const QString path = logPath();
  Harness h;
  h.server.respond("/v1/chat/completions",
                   {.status = 401, .body = R"({"error":{"message":"Incorrect API key provided: sk-distinctive-key-4711"}})"});
  const Collected got = collect(h.client("openai")->stream(CancelToken::create(), AiFeature::chat, question()));
  // The server echoes the key in its error message, so the key is passed in to have it removed
  // from the texts shown to the user.
  const FailureText text = describeModelError(got.failure, h.settings("openai").baseUrl, "openai", kKey);
  EXPECT_FALSE(text.detail.contains("distinctive"));
  EXPECT_FALSE(text.message.contains("distinctive"));
  const QByteArray lines = logSoFar(path);
  // Proves that the log was written and could be read; without it, an empty file would satisfy the
  // next check.
  EXPECT_TRUE(lines.contains("[ai] request"));
  EXPECT_FALSE(lines.contains("distinctive"));
}

} // namespace
} // namespace corvane
