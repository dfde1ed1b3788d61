/*
 * Drives LmStudioSocket through whole WebSocket sessions against a scripted server, over plain and
 * TLS transports. A session derives a ws or wss address from the endpoint, authenticates, sends
 * one unload or load call and waits for the result that belongs to it. The script supplies the
 * frames for each step, and the server's counts of messages and closed sockets are checked next to
 * the answer and the log. Separate tests cover the address and message builders, and endpoints
 * that are refused or have no listener.
 */
#include "runtimes/lm_studio_driver.h"
#include "runtimes/lm_studio_passkey.h"
#include "runtimes/lm_studio_socket.h"
#include "support/await_task.h"
#include "support/captured_log.h"
#include "support/loopback_http_server.h"
#include "support/sealed_settings.h"
#include "support/scripted_llm_socket.h"
#include "support/wait_until.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvane {
const char kBuildLogLevel[] = "debug";
} // namespace corvane

namespace corvane::runtimes {
namespace {

using namespace std::chrono_literals;
using test::authenticated;
using test::awaitTask;
using test::closeFrame;
using test::LoopbackHttpServer;
using test::ScriptedFrame;
using test::ScriptedLlmSocket;
using test::textFrame;

QString urlText(const QString& endpoint) {
  const auto url = lmStudioSocketUrl(endpoint);
  return url ? url->toString() : QStringLiteral("none");
}

TEST(LmStudioSocketUrl, FollowsTheRootsSchemeHostAndExplicitPort) {
  // The path is replaced by /llm, the host comes out in lower case, and a port appears only if the
  // endpoint names one. An endpoint without a host or without an http or https scheme gives no
  // address.
  const QList<std::pair<QString, QString>> cases = {
      {"https://192.168.1.20:8443/v1", "wss://192.168.1.20:8443/llm"},
      {"http://localhost:1234/v1", "ws://localhost:1234/llm"},
      {"http://localhost/v1", "ws://localhost/llm"},
      {"HTTPS://Example.org/v1/", "wss://example.org/llm"},
      {"http:///v1", "none"},
      {"ftp://localhost:21/v1", "none"},
      {"localhost:1234", "none"},
  };
  for (const auto& [endpoint, expected] : cases) EXPECT_EQ(urlText(endpoint), expected) << endpoint.toStdString();
}

TEST(LmStudioSocketMessages, AreWrittenExactly) {
  // Compared as whole strings, so key order and spacing count: the keys stand in alphabetical
  // order with no blanks.
  EXPECT_EQ(authenticateMessage("tallow-brink"),
            R"({"authVersion":1,"clientIdentifier":"corvane","clientPasskey":"tallow-brink","type":"authenticate"})");
  EXPECT_EQ(unloadCallMessage("qwen"), R"({"callId":1,"endpoint":"unloadModel","parameter":{"identifier":"qwen"},"type":"rpcCall"})");
  EXPECT_EQ(loadChannelMessage("qwen", 8192),
            R"({"channelId":1,"creationParameter":{"loadConfigStack":{"layers":[{"config":{"fields":[{"key":"llm.load.contextLength","value":8192}]},"layerName":"apiOverride"}]},"modelKey":"qwen"},"endpoint":"loadModel","type":"channelCreate"})");
}

// The argument is pasted in as raw JSON, so a string message must bring its own quotes, as in the
// loading case.
QByteArray progress(const char* message) { return QByteArray(R"({"type":"channelSend","channelId":1,"message":)") + message + "}"; }

struct SessionCase {
  const char* name;
  enum class Exchange { unload, load } exchange;
  // Each inner list is the reply to one message from the client: the first answers the handshake,
  // the second the call.
  QList<QList<ScriptedFrame>> script;
  std::optional<bool> answer;  // none: the session gave no answer
  std::optional<int> messages;  // what the server received, when it is sure to have read them
};

class LmStudioSocketTest : public ::testing::TestWithParam<LoopbackHttpServer::Transport> {
 protected:
  LmStudioSocketTest() { test::capturedLog(); }
  QString endpoint() const { return http.baseUrl() + "v1"; }
  LmStudioSocket socket(LmStudioPasskeySource passkey = LmStudioSocket::defaultPasskey()) const {
    return LmStudioSocket(std::move(passkey), http.clientTls());
  }
  // True, false or none, as the session answered.
  std::optional<bool> run(const SessionCase& c, std::chrono::milliseconds budget = 2s) {
    const LmStudioSocket lms = socket();
    if (c.exchange == SessionCase::Exchange::unload) {
      // An unload answers just true or false, so a refusal and a missing reply both become none
      // here; a load keeps them apart.
      const bool unloaded = awaitTask(lms.unloadOverSocket(endpoint(), "qwen", budget));
      return unloaded ? std::optional<bool>(true) : std::nullopt;
    }
    switch (awaitTask(lms.loadOverSocket(endpoint(), "qwen", 8192, budget))) {
      case SocketLoad::loaded: return true;
      case SocketLoad::refused: return false;
      case SocketLoad::unanswered: return std::nullopt;
    }
    return std::nullopt;
  }
  QString logSinceStart() const { return test::capturedLog().mid(logStart); }

  LoopbackHttpServer http{GetParam()};
  ScriptedLlmSocket llm{http};
  qsizetype logStart = test::capturedLog().size();
};

TEST_P(LmStudioSocketTest, EachScriptedServerGetsItsAnswerAndTheSocketIsClosed) {
  using Exchange = SessionCase::Exchange;
  const QByteArray ok = authenticated(true);
  // In the progress case the number and the string on channel 1 do not end the load, and the error
  // on channel 2 belongs to another channel; the success on channel 1 gives true. A rejected
  // handshake leaves one message received because the call is not sent; the other counts are two,
  // authentication and call.
  const QList<SessionCase> cases = {
      {"handshake rejected", Exchange::unload, {{textFrame(authenticated(false))}}, std::nullopt, 1},
      {"unload answered", Exchange::unload, {{textFrame(ok)}, {textFrame(R"({"type":"rpcResult","callId":1})")}}, true, 2},
      {"unload failed", Exchange::unload, {{textFrame(ok)}, {textFrame(R"({"type":"rpcError","callId":1})")}}, std::nullopt, 2},
      {"load with progress, then success",
       Exchange::load,
       {{textFrame(ok)},
        {textFrame(progress("0.5")), textFrame(progress(R"("loading")")), textFrame(R"({"type":"channelSend","channelId":2,"message":{"type":"error"}})"),
         textFrame(progress(R"({"type":"success"})"))}},
       true,
       2},
      {"load error", Exchange::load, {{textFrame(ok)}, {textFrame(progress("0.1")), textFrame(progress(R"({"type":"error"})"))}}, false, 2},
      {"load channelError", Exchange::load, {{textFrame(ok)}, {textFrame(R"({"type":"channelError","channelId":1})")}}, false, 2},
      {"load channelClose", Exchange::load, {{textFrame(ok)}, {textFrame(R"({"type":"channelClose","channelId":1})")}}, false, 2},
      // The result comes before the call is sent: it waits in the inbox for its waiter.
      {"reply and result in one write", Exchange::unload, {{textFrame(ok), textFrame(R"({"type":"rpcResult","callId":1})")}}, true, std::nullopt},
      {"an undecodable frame is skipped",
       Exchange::unload,
       {{test::binaryFrame("\xff\xfe{"), textFrame("not json"), textFrame("[1]"), textFrame(ok)}, {textFrame(R"({"type":"rpcResult","callId":1})")}},
       true,
       2},
      {"binary frames are read as UTF-8", Exchange::unload, {{test::binaryFrame(ok)}, {test::binaryFrame(R"({"type":"rpcResult","callId":1})")}}, true, 2},
      {"a close mid-exchange", Exchange::load, {{textFrame(ok)}, {textFrame(progress("0.2")), closeFrame()}}, std::nullopt, 2},
  };
  for (const SessionCase& c : cases) {
    SCOPED_TRACE(c.name);
    llm.script(c.script);
    // The counters run on across the cases, so each case compares against the values before it.
    const int before = llm.closed();
    const qsizetype received = llm.received().size();
    EXPECT_EQ(run(c), c.answer);
    if (c.messages) {
      EXPECT_EQ(llm.received().size() - received, *c.messages);
    }
    // The server may learn of the close after the client has its answer, hence the wait. Exactly
    // one more close is expected, whichever way the exchange ended.
    EXPECT_TRUE(test::waitUntil([&] { return llm.closed() == before + 1; }, 2s));
  }
  EXPECT_TRUE(logSinceStart().contains("[lms-ws] handshake rejected"));
  EXPECT_TRUE(logSinceStart().contains("[lms-ws] undecodable frame"));
}

TEST_P(LmStudioSocketTest, SilenceEndsAtTheBudgetWithTheSocketClosed) {
  // The script ends after the handshake, so the load gets no reply and the budget has to end it.
  llm.script({{textFrame(authenticated(true))}});
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(run({"silence", SessionCase::Exchange::load, {}, std::nullopt, 2}, 300ms), std::nullopt);
  EXPECT_LT(clock.elapsed(), 2000);
  EXPECT_TRUE(test::waitUntil([&] { return llm.closed() == 1; }, 2s));
  EXPECT_TRUE(logSinceStart().contains("[lms-ws] exchange gave up"));
  EXPECT_TRUE(logSinceStart().contains("err=timeout"));
}

TEST_P(LmStudioSocketTest, TheHandleClosesTheSession) {
  llm.script({{textFrame(authenticated(true))}});
  auto handle = CancelToken::create();
  // Fires once the server has the load, whatever the handshake took.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, handle.get(), [&] {
    // Two messages are the authentication and the load. The timer keeps ticking afterwards, so
    // cancel may be called more than once.
    if (llm.received().size() == 2) handle->cancel("closed");
  });
  poll.start(10ms);
  // The 30 s budget is long enough that the handle has to be what ends the session. The temporary
  // socket lives until this statement ends, so it outlasts the awaited coroutine.
  EXPECT_EQ(awaitTask(socket().loadOverSocket(endpoint(), "qwen", 8192, 30s, handle)), SocketLoad::unanswered);
  EXPECT_TRUE(test::waitUntil([&] { return llm.closed() == 1; }, 2s));
}

TEST_P(LmStudioSocketTest, TheStoredPasskeyOrTheDefaultReachesTheServerAndNoLog) {
  llm.script({{textFrame(authenticated(true))}, {textFrame(R"({"type":"rpcResult","callId":1})")}});
  test::SealedSettings settings;
  const LmStudioSocket lms = socket(lmStudioPasskeyFrom(settings.tracked));
  EXPECT_TRUE(awaitTask(lms.unloadOverSocket(endpoint(), "qwen", 2s)));
  // The same socket object is used again, so the passkey must be read for each session, not once
  // when the object is built.
  settings.store({{"ai_lmstudio_passkey", "quiet-harbor"}});
  EXPECT_TRUE(awaitTask(lms.unloadOverSocket(endpoint(), "qwen", 2s)));
  // Two sessions of two messages each: the authentications are at index 0 and 2.
  ASSERT_EQ(llm.received().size(), 4);
  EXPECT_TRUE(llm.received()[0].contains(R"("clientPasskey":"tallow-brink")"));
  EXPECT_TRUE(llm.received()[2].contains(R"("clientPasskey":"quiet-harbor")"));
  // A rejected handshake does not show it either.
  llm.script({{textFrame(authenticated(false))}});
  EXPECT_FALSE(awaitTask(lms.unloadOverSocket(endpoint(), "qwen", 2s)));
  EXPECT_FALSE(logSinceStart().contains("quiet-harbor"));
  EXPECT_FALSE(logSinceStart().contains("tallow-brink"));
}

INSTANTIATE_TEST_SUITE_P(Transports, LmStudioSocketTest,
                         ::testing::Values(LoopbackHttpServer::Transport::plain, LoopbackHttpServer::Transport::tls));

TEST(LmStudioSocketRefusal, CleartextToAPublicHostOrNoHostSendsNothing) {
  test::capturedLog();
  const qsizetype start = test::capturedLog().size();
  const LmStudioSocket lms;
  bool ran = false;
  // The coroutine uses the lambda's capture, so the lambda is a named local that outlives the
  // awaits below. Its flag shows whether a session got as far as the exchange.
  const auto exchange = [&ran](QWebSocket&, SocketInbox&) -> QCoro::Task<bool> {
    ran = true;
    co_return true;
  };
  // nullopt means there was no session, which differs from an exchange that answers false.
  EXPECT_EQ(awaitTask(lms.withSession("http://93.184.216.34:1234/v1", 2s, exchange)), std::nullopt);
  EXPECT_EQ(awaitTask(lms.withSession("ftp://localhost:1234/v1", 2s, exchange)), std::nullopt);
  EXPECT_FALSE(ran);
  const QString log = test::capturedLog().mid(start);
  EXPECT_TRUE(log.contains("[lms-ws] refused: cleartext to a public host"));
  EXPECT_TRUE(log.contains("[lms-ws] the endpoint names no host to connect to"));
  EXPECT_FALSE(awaitTask(lms.unloadOverSocket("http://localhost:1/v1", "  ", 2s)));
  EXPECT_EQ(awaitTask(lms.loadOverSocket("http://localhost:1/v1", "qwen", 0, 2s)), SocketLoad::unanswered);
}

TEST(LmStudioSocketRefusal, NothingListeningGivesNoAnswer) {
  const LmStudioSocket lms;
  const QString endpoint = QStringLiteral("http://127.0.0.1:%1/v1").arg(test::closedLoopbackPort());
  // The refused value is kept for a server that says no; a failed connection is unanswered.
  EXPECT_EQ(awaitTask(lms.loadOverSocket(endpoint, "qwen", 4096, 2s)), SocketLoad::unanswered);
}

} // namespace
} // namespace corvane::runtimes
