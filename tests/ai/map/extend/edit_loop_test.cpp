/*
 * Drives the loop that asks a model for map edits until a reply can be read, against a scripted
 * server. LoopRun starts one run, records what the callbacks report and lets a test replace the
 * clock or act on the first piece of text. A run first checks the model list, then streams up to
 * three attempts within a time budget, and ends as ready, failed or cancelled. A readable reply
 * may be followed by one more request when its edits use none of the given papers.
 */
#include "ai/map/extend/edit_loop.h"

#include "ai/providers/ai_client.h"
#include "ai/providers/agent/agent_test_support.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using namespace std::chrono_literals;
using test::CannedResponse;
using test::Json;
using test::ScriptedModel;
using Clock = std::chrono::steady_clock;

// The characters outside ASCII take several bytes in UTF-8, so a stream cut in the middle of one
// would show up in the text.
const QString kGood = QStringLiteral(R"({"mapEdits": [{"action": "addChild", "parentId": "r", "text": "Größe ✓ über"}]})");
const QString kUnusable = QStringLiteral("I would add a node about größe, but here is no block.");

// A reply in the provider's streamed dialect, one frame per piece of `text`.
QByteArray streamed(const ScriptedModel& model, const QStringList& pieces) {
  // Here the body is one JSON object per line, and a last object with done set to true ends the
  // reply. The other dialect sends server-sent events.
  if (model.provider == QLatin1String("ollama")) {
    QByteArray body;
    for (const QString& piece : pieces)
      body += QByteArray::fromStdString(Json{{"message", {{"role", "assistant"}, {"content", piece.toStdString()}}}, {"done", false}}.dump()) + "\n";
    return body + R"({"message":{"role":"assistant","content":""},"done":true})" "\n";
  }
  QList<Json> frames;
  for (const QString& piece : pieces) frames << test::openAiTextFrame(piece);
  return test::openAiEvents(frames);
}
QByteArray streamed(const ScriptedModel& model, const QString& text) { return streamed(model, QStringList{text}); }

void listModels(ScriptedModel& model, const QStringList& ids) {
  // Starts as an array on purpose: with no ids the body must hold [], where a default Json value
  // would give null.
  Json data = Json::array();
  for (const QString& id : ids) data.push_back({{"id", id.toStdString()}});
  model.server.respond("/v1/models", CannedResponse{.body = QByteArray::fromStdString(Json{{"data", data}}.dump())});
}

// One loop run with its callbacks recorded.
struct LoopRun {
  std::shared_ptr<CancelToken> cancel = CancelToken::create();
  QList<std::pair<int, int>> attempts;
  int resets = 0;
  // Holds only the latest reply, because a reset clears it.
  QString shown;
  std::function<bool(const MapEdits&)> needsPaperRetry;
  // Tests that need a fixed time put their own function here before calling go().
  EditLoopClock clock = &Clock::now;
  // Runs at the first text of each reply, not just of the first one, since a reset empties shown.
  std::function<void()> onFirstDelta;

  // Blocks until the loop has ended, so the callbacks, which point to this object, don't run after
  // it is gone. Set the public members before the call, because they are handed over here.
  EditLoopResult go(const ScriptedModel& model) {
    EditLoopCallbacks callbacks{
        .onAttempt = [this](int attempt, int of) { attempts.append({attempt, of}); },
        .onReset = [this] {
          ++resets;
          shown.clear();
        },
        .onDelta = [this](const QString& text) {
          // The test for empty text has to come before the append, or the first piece could not be
          // recognised.
          if (shown.isEmpty() && onFirstDelta) onFirstDelta();
          shown += text;
        }};
    return test::awaitTask(runEditLoop(cancel, AiFeature::nodeExtend, callbacks, model.client(), model.settings(), defaultModelProfile(),
                                       QStringLiteral("SYSTEM"), QStringLiteral("USER"), needsPaperRetry, clock));
  }
};

class EditLoopDialectTest : public ::testing::TestWithParam<QString> {};

TEST_P(EditLoopDialectTest, UnusableThenGoodIsReadyOnTheSecondAttemptWithTheSameMessages) {
  ScriptedModel model(GetParam());
  listModels(model, {"m"});
  // The good reply is cut after 30 characters, within the word addChild ("addC" and "hild"), so it
  // can be read only once the pieces are joined.
  model.script({streamed(model, kUnusable), streamed(model, {kGood.left(30), kGood.mid(30)})}, 7);
  LoopRun run;
  const EditLoopResult result = run.go(model);

  const auto* ready = std::get_if<EditsReady>(&result);
  ASSERT_TRUE(ready);
  EXPECT_EQ(ready->attempt, 2);
  EXPECT_EQ(ready->reply, kGood);
  ASSERT_EQ(ready->edits.size(), 1);
  EXPECT_EQ(ready->edits[0].text, QStringLiteral("Größe ✓ über"));
  // The text of the unusable first reply must be gone from what is shown.
  EXPECT_EQ(run.shown, kGood);
  EXPECT_EQ(run.attempts, (QList<std::pair<int, int>>{{1, 3}, {2, 3}}));

  // The request for the model list is recorded as well, so the index runs over all requests and
  // only the POST ones are chat requests.
  QList<Json> sent;
  for (int n = 0; n < model.requestCount(); ++n)
    if (model.server.requests()[n].method == "POST") sent << model.messages(n);
  ASSERT_EQ(sent.size(), 2);
  // A retry after an unreadable reply repeats the same two messages. The bad reply isn't sent
  // back, unlike in the paper retry further down.
  EXPECT_EQ(sent[0], sent[1]);
  ASSERT_EQ(sent[0].size(), 2u);
  EXPECT_EQ(sent[0][0]["role"], "system");
  EXPECT_EQ(sent[0][0]["content"], "SYSTEM");
  EXPECT_EQ(sent[0][1]["role"], "user");
  EXPECT_EQ(sent[0][1]["content"], "USER");
}

INSTANTIATE_TEST_SUITE_P(Dialects, EditLoopDialectTest, ::testing::Values(QStringLiteral("openai"), QStringLiteral("ollama")));

// Adds one for each POST, which leaves out the request for the model list.
int chatRequests(const ScriptedModel& model) {
  int count = 0;
  for (const auto& request : model.server.requests()) count += request.method == "POST";
  return count;
}

// The clock jumps to `after` once the first reply has begun, so the budget check of attempt 2
// sees that much time spent.
TEST(EditLoopTest, TheBudgetCountsFromTheStartAndNinetySecondsEndsIt) {
  struct Case {
    std::chrono::microseconds after;
    int expectedRequests;
  };
  // The limit itself counts as spent: at exactly 90 s no second request goes out, at 89.999 s it
  // still does and succeeds.
  for (const Case& c : {Case{90s, 1}, Case{89'999ms, 2}}) {
    ScriptedModel model(QStringLiteral("openai"));
    listModels(model, {"m"});
    model.script({streamed(model, kUnusable), streamed(model, kGood)});
    LoopRun run;
    const Clock::time_point start = Clock::now();
    Clock::time_point now = start;
    // Time stands still until the first text arrives, so the real duration of the test has no
    // influence on the budget.
    run.clock = [&now] { return now; };
    run.onFirstDelta = [&] { now = start + c.after; };
    const EditLoopResult result = run.go(model);

    EXPECT_EQ(chatRequests(model), c.expectedRequests);
    if (c.expectedRequests == 1) {
      const auto* failed = std::get_if<EditsFailed>(&result);
      ASSERT_TRUE(failed);
      // The message gives the time as 0:01:30, from the clock's 90 s, and "1 time" in the
      // singular.
      EXPECT_EQ(failed->message,
                "The model replied, but nothing in it was a map change the app could read. Tried 1 time over 0:01:30. "
                "Try again, or pick another model in Settings.")
          << failed->message.toStdString();
      EXPECT_EQ(failed->detail, QStringLiteral("No parseable mapEdits after 1 attempt (last reply %1 characters).").arg(kUnusable.size()));
    } else {
      ASSERT_TRUE(std::holds_alternative<EditsReady>(result));
      EXPECT_EQ(std::get<EditsReady>(result).attempt, 2);
    }
  }
}

TEST(EditLoopTest, ThreeUnusableRepliesFail) {
  ScriptedModel model(QStringLiteral("openai"));
  listModels(model, {});
  // The single scripted reply answers all three attempts. The real clock is used, so it is the
  // number of attempts that ends the run, not the budget.
  model.script({streamed(model, kUnusable)});
  LoopRun run;
  const EditLoopResult result = run.go(model);
  ASSERT_TRUE(std::holds_alternative<EditsFailed>(result));
  EXPECT_TRUE(std::get<EditsFailed>(result).message.contains("Tried 3 times"));
  EXPECT_EQ(chatRequests(model), 3);
}

TEST(EditLoopTest, AModelTheProviderDoesNotListFailsBeforeAnyRequest) {
  ScriptedModel model(QStringLiteral("openai"));
  // Eight models without "m", which is the one in the settings. The message names the first six, a
  // to f, and shortens the rest to dots.
  listModels(model, {"a", "b", "c", "d", "e", "f", "g", "h"});
  model.script({streamed(model, kGood)});
  LoopRun run;
  const EditLoopResult result = run.go(model);

  const auto* failed = std::get_if<EditsFailed>(&result);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->message, "Model \"m\" not found on provider. Available models: a, b, c, d, e, f, .... "
                             "Update Settings -> Model and try again.");
  EXPECT_TRUE(failed->detail.isEmpty());
  // The good reply in the script is not asked for, as the check on the list ends the run.
  EXPECT_EQ(chatRequests(model), 0);
  EXPECT_TRUE(run.shown.isEmpty());
}

// An empty list can't rule the model out, so the run goes on. A list that has entries but not this
// model ends it, as the test above shows.
TEST(EditLoopTest, AnEmptyModelListSkipsTheCheck) {
  ScriptedModel model(QStringLiteral("openai"));
  listModels(model, {});
  model.script({streamed(model, kGood)});
  LoopRun run;
  EXPECT_TRUE(std::holds_alternative<EditsReady>(run.go(model)));
}

// A failed list doesn't end the run: the chat request is still sent. Only when that fails too does
// the message mention the list, so both causes are visible.
TEST(EditLoopTest, AFailedModelListIsNamedInTheStreamError) {
  ScriptedModel model(QStringLiteral("openai"));
  model.server.respond("/v1/models", CannedResponse{.status = 500, .body = "{}"});
  model.server.respond(model.path(), CannedResponse{.status = 400, .body = R"({"error": {"message": "bad"}})"});
  LoopRun run;
  const EditLoopResult result = run.go(model);
  const auto* failed = std::get_if<EditsFailed>(&result);
  ASSERT_TRUE(failed);
  EXPECT_TRUE(failed->message.endsWith(" (the model list at " + model.settings().baseUrl + " also failed)")) << failed->message.toStdString();
  EXPECT_FALSE(failed->detail.isEmpty());
}

// Cancels at three points: while the model list is pending, in the middle of a reply, and around
// the end of a reply that can't be read. In the last case the cancel must win over a second
// attempt.
TEST(EditLoopTest, ACancelAtAnyAwaitIsCancelled) {
  enum class Point { listing, stream, replyEnd };
  for (Point point : {Point::listing, Point::stream, Point::replyEnd}) {
    ScriptedModel model(QStringLiteral("openai"));
    // The headers come after 200 ms and the cancel after 50 ms, so the list is still awaited when
    // it arrives.
    model.server.respond("/v1/models", CannedResponse{.body = R"({"data": [{"id": "m"}]})", .headerDelay = point == Point::listing ? 200ms : 0ms});
    // Without its end marker the held stream stays open after its first frame.
    const QByteArray held = point == Point::stream ? "data: " + QByteArray::fromStdString(test::openAiTextFrame(kUnusable).dump()) + "\n\n"
                                                   : streamed(model, kUnusable);
    model.server.respond(model.path(), CannedResponse{.contentType = model.contentType(), .body = held, .cuts = {10},
                                                      .chunked = true, .ending = point == Point::stream ? CannedResponse::Ending::hold
                                                                                                        : CannedResponse::Ending::complete});
    LoopRun run;
    if (point == Point::listing) QTimer::singleShot(50ms, [token = run.cancel] { token->cancel("user"); });
    // The cancel comes from a timer and so after the delta callback has returned. The token is
    // captured by copy, which keeps it alive for the timer even if the run has ended.
    if (point == Point::stream) run.onFirstDelta = [token = run.cancel] { QTimer::singleShot(20ms, [token] { token->cancel("user"); }); };
    // A zero timer fires on the next turn of the event loop, close behind the reply's text. The
    // check on attempts limits it to the first one.
    if (point == Point::replyEnd)
      run.onFirstDelta = [&run] {
        if (run.attempts.size() == 1) QTimer::singleShot(0, [token = run.cancel] { token->cancel("user"); });
      };
    EXPECT_TRUE(std::holds_alternative<EditsCancelled>(run.go(model))) << int(point);
    // At most one, because a cancel during the listing comes before any chat request and the other
    // two come during the first.
    EXPECT_LE(chatRequests(model), 1) << int(point);
  }
}

TEST(EditLoopTest, ThePaperRetrySendsTheFirstReplyAndKeepsItWhenTheSecondIsUnreadable) {
  // The j delimiters are needed because )" occurs inside the text, after the arXiv id.
  const QString second = QStringLiteral(R"j({"mapEdits": [{"action": "appendNote", "nodeId": "r", "text": "Found (arXiv:2101.00001)"}]})j");
  struct Case {
    QString secondReply;
    QString expectedReply;
  };
  // The first good reply is the fallback: an unreadable second reply leaves it in place, a
  // readable one replaces it.
  for (const Case& c : {Case{kUnusable, kGood}, Case{second, second}}) {
    ScriptedModel model(QStringLiteral("openai"));
    listModels(model, {"m"});
    model.script({streamed(model, kGood), streamed(model, c.secondReply)});
    LoopRun run;
    int asked = 0;
    // Answers yes at every call and counts the calls, so the count of one below shows that the
    // loop asks once and not again after the retry.
    run.needsPaperRetry = [&asked](const MapEdits&) { return ++asked > 0; };
    const EditLoopResult result = run.go(model);

    const auto* ready = std::get_if<EditsReady>(&result);
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->reply, c.expectedReply);
    // The extra request isn't counted as an attempt, even when its reply is the one used.
    EXPECT_EQ(ready->attempt, 1);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(chatRequests(model), 2);
    // The last request carries the whole conversation: system, user, the model's first reply, and
    // the new demand.
    const Json retry = model.messages(model.requestCount() - 1);
    ASSERT_EQ(retry.size(), 4u);
    EXPECT_EQ(retry[2]["role"], "assistant");
    EXPECT_EQ(retry[2]["content"], kGood.toStdString());
    EXPECT_EQ(retry[3]["content"],
              "Your edits use none of the related papers you were given. Return the complete mapEdits block again, adding what one "
              "of those papers found to the appendNote of the node it bears on, ending with its (arXiv:ID).");
  }
}

TEST(EditLoopTest, AReplyPastTheLimitIsCutThereAndItsCompleteEditsAreRead) {
  ScriptedModel model(QStringLiteral("openai"));
  listModels(model, {"m"});
  // Two complete edits and a third whose text is still open. The pieces that follow fill that text
  // with 1,200,000 characters, and only the last piece would close it.
  const QString head = QStringLiteral(R"({"mapEdits": [{"action": "addChild", "parentId": "r", "text": "One"}, )"
                                      R"({"action": "addChild", "parentId": "r", "text": "Two"}, {"action": "addChild", "parentId": "r", "text": ")");
  QStringList pieces{head};
  for (int n = 0; n < 12; ++n) pieces << QString(100'000, QChar('x'));
  pieces << QStringLiteral("\"}]}");
  const QByteArray body = streamed(model, pieces);
  QList<qsizetype> cuts;
  // Sends the body in steps of 200,000 bytes with a pause between them, so there is still
  // something left to send when the reader stops.
  for (qsizetype at = 200'000; at < body.size(); at += 200'000) cuts << at;
  model.server.respond(model.path(), CannedResponse{.contentType = model.contentType(), .body = body, .cuts = cuts, .pause = 20ms,
                                                    .chunked = true});
  LoopRun run;
  const EditLoopResult result = run.go(model);

  const auto* ready = std::get_if<EditsReady>(&result);
  ASSERT_TRUE(ready);
  // The cut falls within the run of x, so the closing characters are not part of the reply. The
  // third edit stays unfinished and is dropped, while the two before it are read.
  EXPECT_EQ(ready->reply.size(), 1'000'000);
  ASSERT_EQ(ready->edits.size(), 2);
  EXPECT_EQ(ready->edits[1].text, QStringLiteral("Two"));
  // The server may notice the closed connection only after the loop has returned, so the count
  // needs a wait before it is checked.
  test::waitUntil([&] { return model.server.earlyCloses() == 1; });
  EXPECT_EQ(model.server.earlyCloses(), 1);
}

} // namespace
} // namespace corvane
