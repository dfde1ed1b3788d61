/*
 * Checks OllamaDriver over real HTTP: a test sets the canned reply for a path, awaits a driver
 * call, then looks at the result, the recorded request and the log. A later reply for the same
 * path replaces the earlier one, so it has to be set before the call that should see it. Downloads
 * arrive as an asynchronous stream, which the pull helper drains into a plain value. Failed status
 * questions and unloads give a neutral answer such as false or an empty list, while a failed pull
 * throws.
 */
#include "ai/providers/ai_errors.h"
#include "runtimes/ollama_driver.h"
#include "support/await_task.h"
#include "support/captured_log.h"
#include "support/loopback_http_server.h"
#include "support/recording_proxy.h"
#include "support/wait_until.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvane {
// Debug lines are read too: none may carry an argument or output.
const char kBuildLogLevel[] = "debug";
} // namespace corvane

namespace corvane::runtimes {
namespace {

using namespace std::chrono_literals;
using test::awaitTask;
using test::CannedResponse;
using test::LoopbackHttpServer;

// Events and failure are kept side by side, so a stream that breaks midway still shows what it had
// delivered. A null failure means the stream ended without an exception, which includes a canceled
// pull.
struct Pulled {
  QList<DownloadProgress> events;
  std::exception_ptr failure;
};

// The strings are taken by value because the coroutine outlives the caller's temporaries once it
// suspends. The driver is a reference and has to live until the task is done.
QCoro::Task<Pulled> pull(OllamaDriver& driver, QString endpoint, QString model, std::shared_ptr<CancelToken> cancel = nullptr) {
  Pulled pulled;
  try {
    auto stream = driver.downloadModel(endpoint, model, cancel);
    // Both begin() and the increment are awaited, since either may have to wait for the next line
    // from the network. The loop ends when the driver ends the stream, be it by success, an error
    // line or a cancel.
    for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) pulled.events.append(*it);
  } catch (...) {
    pulled.failure = std::current_exception();
  }
  co_return pulled;
}

CannedResponse json(QByteArray body) { return CannedResponse{.body = std::move(body)}; }

class OllamaDriverTest : public ::testing::Test {
 protected:
  OllamaDriverTest() { test::capturedLog(); }
  // The configured address ends in "/v1"; the driver's paths go to the root.
  QString endpoint() const { return server.baseUrl() + "v1/"; }
  LoopbackHttpServer server{false};
  OllamaDriver driver;
};

TEST_F(OllamaDriverTest, ListedModelsMatchByNameOrModelAndUntaggedNamesByTheirLatestForm) {
  // Entries may carry their name under "model" or "name". The bare string and the entry with a
  // numeric name are skipped without spoiling the rest of the list.
  server.respond("/api/tags", json(R"({"models":[{"model":"qwen2.5:7b","size":4683087332},
      {"name":"mistral:latest","size":4.1e9}, {"name":"llama3:8b","size":123456789012345678901234},
      "not an object", {"name":7,"size":1}]})"));
  struct Case {
    const char* model;
    bool installed;
  };
  // A name without a tag is looked up with ":latest" added: "mistral" finds mistral:latest, but
  // "llama3" becomes llama3:latest and misses llama3:8b. The comparison is case-sensitive, and an
  // empty name matches nothing.
  const QList<Case> cases = {{"qwen2.5:7b", true},  {"mistral", true}, {"mistral:latest", true}, {"llama3", false},
                             {"Qwen2.5:7b", false}, {"qwen2.5", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(awaitTask(driver.isModelInstalled(endpoint(), c.model)), c.installed) << c.model;
  // llama3:8b counts as installed but is left out of the map, because its size cannot be read.
  const QMap<QString, qint64> sizes = awaitTask(driver.modelSizes(endpoint()));
  // A size beyond 64 bits counts as absent; a fraction is cut.
  EXPECT_EQ(sizes, (QMap<QString, qint64>{{"qwen2.5:7b", 4683087332}, {"mistral:latest", 4100000000}}));
  EXPECT_EQ(server.requestedPaths().first(), "/api/tags");
}

TEST_F(OllamaDriverTest, AnUntaggedNameNeverMatchesAnotherTag) {
  server.respond("/api/tags", json(R"({"models":[{"name":"mistral:7b"}]})"));
  EXPECT_FALSE(awaitTask(driver.isModelInstalled(endpoint(), "mistral")));
  server.respond("/api/ps", json(R"({"models":[{"name":"library/mistral:latest","context_length":8192,"size":5,"size_vram":3}]})"));
  // The same rule holds for loaded models: "library/mistral" finds library/mistral:latest. The
  // facts are, in order, the context length, the total size and the part in video memory. A model
  // that is not loaded gives nullopt, as the next check shows.
  EXPECT_EQ(awaitTask(driver.residentFacts(endpoint(), "library/mistral")), (ResidentModelFacts{8192, 5, 3}));
  EXPECT_EQ(awaitTask(driver.residentFacts(endpoint(), "mistral:7b")), std::nullopt);
}

TEST_F(OllamaDriverTest, PullSplitInsideACharacterAndALineGivesWholeEventsAndStopsAtSuccess) {
  // Six lines, three events: the unparseable line is logged and skipped, the blank one gives
  // nothing, and the line after "success" is not delivered.
  const QByteArray body = QByteArray(R"({"status":"pulling manifest"})") + "\n" + "not json\n\n" +
                          QString::fromUtf8(R"({"status":"téléchargement","digest":"sha256:ab","completed":10,"total":100})").toUtf8() + "\n" +
                          R"({"status":"success"})" + "\n" + R"({"status":"after the end"})" + "\n";
  // In UTF-8 é is the two bytes C3 A9. indexOf finds C3, and one further is A9, so the cut leaves
  // half a character at the end of a piece. Decoding piece by piece would damage the text; bytes
  // have to be gathered into a whole line first.
  const qsizetype insideE = body.indexOf("\xc3\xa9") + 1;
  // There is no content length and the connection stays open, so the end of the body cannot end
  // the stream; the "success" line has to. The pauses make the pieces arrive separately.
  server.respond("/api/pull", {.body = body, .sendLength = false, .cuts = {5, insideE, body.indexOf("success")}, .pause = 30ms,
                               .ending = CannedResponse::Ending::hold});
  const Pulled pulled = awaitTask(pull(driver, endpoint(), "qwen2.5:7b"));
  EXPECT_FALSE(pulled.failure);
  ASSERT_EQ(pulled.events.size(), 3);
  EXPECT_EQ(pulled.events[0].step, "pulling manifest");
  EXPECT_EQ(pulled.events[1].step, QString::fromUtf8("téléchargement"));
  EXPECT_EQ(pulled.events[1].bytesDone, 10);
  EXPECT_EQ(pulled.events[1].bytesTotal, 100);
  EXPECT_EQ(pulled.events[1].digest, "sha256:ab");
  EXPECT_FALSE(pulled.events[1].finished);
  EXPECT_TRUE(pulled.events[2].finished);
  const test::RecordedRequest& request = server.requests().first();
  EXPECT_EQ(request.path, "/api/pull");
  EXPECT_EQ(request.body, R"({"name":"qwen2.5:7b","stream":true})");
  EXPECT_EQ(request.header("content-type"), "application/json");
  // The server held the connection open; the driver closed it after "success".
  EXPECT_TRUE(test::waitUntil([&] { return server.earlyCloses() == 1; }, 3s));
  EXPECT_TRUE(test::capturedLog().contains("[ollama] unparseable pull line"));
}

TEST_F(OllamaDriverTest, PullLastLineWithoutNewlineIsNotAnEventAndAnErrorLineEndsTheStream) {
  // The last line has no newline and is dropped when the body ends, so even a complete "success"
  // object does not mark the pull as finished.
  server.respond("/api/pull", json(R"({"status":"pulling"})"
                                   "\n"
                                   R"({"status":"success"})"));
  Pulled pulled = awaitTask(pull(driver, endpoint(), "m"));
  ASSERT_EQ(pulled.events.size(), 1);
  EXPECT_FALSE(pulled.events[0].finished);
  // Here both lines are complete. The error comes out as an ordinary event, not an exception, and
  // the "success" behind it is not read.
  server.respond("/api/pull", json(R"({"error":"pull model manifest: file does not exist"})"
                                   "\n"
                                   R"({"status":"success"})"
                                   "\n"));
  pulled = awaitTask(pull(driver, endpoint(), "m"));
  ASSERT_EQ(pulled.events.size(), 1);
  EXPECT_EQ(pulled.events[0].error, "pull model manifest: file does not exist");
  EXPECT_FALSE(pulled.events[0].finished);
}

TEST_F(OllamaDriverTest, CancellingAPullEndsTheStreamAndClosesTheConnection) {
  server.respond("/api/pull", {.body = QByteArray(R"({"status":"pulling"})") + "\n", .sendLength = false,
                               .ending = CannedResponse::Ending::hold});
  auto cancel = CancelToken::create();
  // The coroutine runs up to its first suspension when it is called, so the request is under way
  // before the task is awaited.
  auto task = pull(driver, endpoint(), "m", cancel);
  // Canceling before the request has arrived would test a pull that never started. The 200 ms that
  // follow leave time for the first line to be delivered.
  ASSERT_TRUE(test::waitUntil([&] { return server.requests().size() == 1; }, 3s));
  QTimer::singleShot(200, [&] { cancel->cancel("stop"); });
  const Pulled pulled = awaitTask(std::move(task));
  // A cancel is a normal end, not an error, and the event received before it is kept.
  EXPECT_FALSE(pulled.failure);
  EXPECT_EQ(pulled.events.size(), 1);
  EXPECT_TRUE(test::waitUntil([&] { return server.earlyCloses() == 1; }, 3s));
}

TEST_F(OllamaDriverTest, APendingPullLineOverFourMebibytesEndsTheStreamAsTooLarge) {
  // The line opens with 11 bytes and goes on with 4,194,314 more, which takes it past 4 MiB
  // (4,194,304) with no newline in sight. It comes in 8 chunks, so the limit has to apply to what
  // has piled up, not to a single piece.
  server.respond("/api/pull", {.body = QByteArray(R"({"status":")") + QByteArray(4 * 1024 * 1024 + 10, 'x'), .chunks = 8,
                               .sendLength = false, .ending = CannedResponse::Ending::hold});
  const Pulled pulled = awaitTask(pull(driver, endpoint(), "m"));
  // Has to stop the test here: rethrowing a null exception_ptr is undefined.
  ASSERT_TRUE(pulled.failure);
  EXPECT_THROW(std::rethrow_exception(pulled.failure), ReplyTooLarge);
}

TEST_F(OllamaDriverTest, AFailedPullNamesTheAddressWithoutItsPassword) {
  server.respond("/api/pull", {.status = 500, .body = R"({"error":"boom"})"});
  // Puts a user name and password into the address. The message is expected to show the address
  // without them and with the path at the root.
  const QString withPassword = QString(endpoint()).replace("http://", "http://user:s3cret@");
  const Pulled pulled = awaitTask(pull(driver, withPassword, "m"));
  ASSERT_TRUE(pulled.failure);
  try {
    std::rethrow_exception(pulled.failure);
  } catch (const HttpClientException& error) {
    EXPECT_TRUE(error.message().startsWith(QStringLiteral("POST http://127.0.0.1:%1/api/pull failed: ").arg(server.port())))
        << error.message().toStdString();
    EXPECT_FALSE(error.message().contains("s3cret"));
    EXPECT_EQ(error.status(), 500);
  }
}

TEST_F(OllamaDriverTest, UnloadRepliesAndItsRequest) {
  struct Case {
    QByteArray reply;
    bool freed;
  };
  // The second reply is a JSON string that itself holds JSON, so it is decoded twice before "done"
  // is read. The text "true" is not the boolean, and an array has no "done" at all; both count as
  // not freed.
  const QList<Case> cases = {{R"({"done":true,"done_reason":"unload"})", true},
                             {R"("{\"done\":true}")", true},
                             {R"({"done":false})", false},
                             {R"({"done":"true"})", false},
                             {"[]", false}};
  for (const Case& c : cases) {
    server.respond("/api/generate", json(c.reply));
    EXPECT_EQ(awaitTask(driver.unloadModel(endpoint(), " qwen2.5:7b ")), c.freed) << c.reply.toStdString();
  }
  // The spaces around the name are gone. An empty prompt with keep_alive 0 asks Ollama to drop the
  // model without generating anything.
  EXPECT_EQ(server.requests().last().body, R"({"model":"qwen2.5:7b","prompt":"","keep_alive":0,"stream":false})");
  EXPECT_TRUE(test::capturedLog().contains("[ollama] eviction was not acknowledged (reply did not report done)"));
  const qsizetype before = server.requests().size();
  // A name that is blank after trimming is answered with false before any request is made, which
  // the unchanged request count proves.
  EXPECT_FALSE(awaitTask(driver.unloadModel(endpoint(), "  ")));
  EXPECT_EQ(server.requests().size(), before);
  server.respond("/api/generate", {.status = 500, .body = "{}"});
  EXPECT_FALSE(awaitTask(driver.unloadModel(endpoint(), "m")));
  EXPECT_TRUE(test::capturedLog().contains("[ollama] eviction failed"));
}

TEST_F(OllamaDriverTest, ReachabilityAndResidentModels) {
  server.respond("/api/tags", json(R"({"models":[]})"));
  EXPECT_TRUE(awaitTask(driver.isReachable(endpoint())));
  server.respond("/api/tags", {.status = 404, .body = "{}"});
  // An HTTP error counts as unreachable, just like the refused connection in the next check.
  EXPECT_FALSE(awaitTask(driver.isReachable(endpoint())));
  EXPECT_FALSE(awaitTask(driver.isReachable("http://127.0.0.1:1/")));
  // Entries whose name is null or missing are dropped. A reply with no "models" list at all gives
  // an empty list, not an exception.
  server.respond("/api/ps", json(R"({"models":[{"name":"a:1"},{"model":"b:2"},{"name":null},{"size":3}]})"));
  EXPECT_EQ(awaitTask(driver.residentModels(endpoint())), (QStringList{"a:1", "b:2"}));
  server.respond("/api/ps", json(R"({"other":[]})"));
  EXPECT_TRUE(awaitTask(driver.residentModels(endpoint())).isEmpty());
}

// The settings form asks these of a runtime that may take the question and never answer: its
// handle closes the connection at once, well before the question's own time limit.
TEST_F(OllamaDriverTest, StatusQuestionsEndWithTheCallersHandle) {
  server.respond("/api/tags", {.silent = true});
  // The three questions are brought to one bool so that false means "no answer" for each. The
  // sizes lambda is a coroutine that reaches its captures through the closure stored here, so this
  // list has to outlive the awaited tasks.
  const QList<std::pair<const char*, std::function<QCoro::Task<bool>(std::shared_ptr<CancelToken>)>>> questions = {
      {"reachable", [&](auto cancel) { return driver.isReachable(endpoint(), cancel); }},
      {"sizes",
       [&](auto cancel) -> QCoro::Task<bool> {
         const QMap<QString, qint64> sizes = co_await driver.modelSizes(endpoint(), cancel);
         co_return !sizes.isEmpty();
       }},
      {"installed", [&](auto cancel) { return driver.isModelInstalled(endpoint(), "m", cancel); }},
  };
  for (const auto& [name, ask] : questions) {
    // The server counts closes across the whole loop, so each question is measured against the
    // count before it.
    const int closedBefore = server.earlyCloses();
    auto cancel = CancelToken::create();
    // The lambda holds its own share of the token, so the token lives until the timer fires.
    QTimer::singleShot(50ms, cancel.get(), [cancel] { cancel->cancel("gave up"); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(awaitTask(ask(cancel))) << name;
    EXPECT_LT(clock.elapsed(), 2000) << name;
    EXPECT_TRUE(test::waitUntil([&] { return server.earlyCloses() == closedBefore + 1; }, 2s)) << name;
  }
}

TEST_F(OllamaDriverTest, KvCostPerTokenFromTheModelFacts) {
  server.respond("/api/show", json(R"({"model_info":{"general.architecture":"qwen2","qwen2.block_count":28,
      "qwen2.attention.head_count_kv":4,"qwen2.embedding_length":3584,"qwen2.attention.head_count":28}})"));
  // 3584 / 28 heads gives 128 per head, and 28 blocks × 2 × 4 × 128 × 2 = 57344.
  EXPECT_EQ(awaitTask(driver.kvBytesPerToken(endpoint(), "qwen2.5:7b")), 57344);
  EXPECT_EQ(server.requests().last().body, R"({"model":"qwen2.5:7b"})");
}

TEST(OllamaCleartext, NothingGoesToAPublicHostOverPlainHttp) {
  test::capturedLog();
  // Counts connections, so zero after eight calls shows that the refusal comes before any network
  // traffic, not from a host that fails to answer.
  test::RecordingProxy proxy;
  OllamaDriver driver;
  const QString publicHost = "http://203.0.113.7:11434/v1";
  EXPECT_FALSE(awaitTask(driver.isReachable(publicHost)));
  EXPECT_FALSE(awaitTask(driver.unloadModel(publicHost, "m")));
  EXPECT_TRUE(awaitTask(driver.residentModels(publicHost)).isEmpty());
  EXPECT_EQ(awaitTask(driver.residentFacts(publicHost, "m")), std::nullopt);
  EXPECT_EQ(awaitTask(driver.kvBytesPerToken(publicHost, "m")), std::nullopt);
  EXPECT_FALSE(awaitTask(driver.isModelInstalled(publicHost, "m")));
  EXPECT_TRUE(awaitTask(driver.modelSizes(publicHost)).isEmpty());
  // The pull reports the refusal as an exception; the seven calls above give their neutral
  // answers.
  EXPECT_TRUE(awaitTask(pull(driver, publicHost, "m")).failure);
  EXPECT_EQ(proxy.connections(), 0);
  const QString log = test::capturedLog();
  EXPECT_TRUE(log.contains("[ollama] refused: cleartext to a public host"));
  EXPECT_TRUE(log.contains("[ollama] refusing a cleartext unload"));
  EXPECT_TRUE(log.contains("[ollama] refusing a cleartext /api/ps"));
}

} // namespace
} // namespace corvane::runtimes
