/*
 * Asks a local HTTP server, posing as the runtime, for its list of models and checks which of
 * three presences comes back. The line between them is whether the runtime answered properly: a
 * successful reply that does not name the model means missing, while no connection or an error
 * status means unreachable.
 */
#include "analysis/engine/setup/runtime_model_check.h"

#include "runtimes/ollama_driver.h"
#include "support/await_task.h"
#include "support/captured_log.h"
#include "support/loopback_http_server.h"

#include <QTcpServer>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::CannedResponse;
using test::LoopbackHttpServer;

// The first factory builds the Ollama driver and the second yields nothing, so these tests must
// ask for "ollama".
runtimes::LocalRuntimeDrivers ollamaOnly() {
  return runtimes::LocalRuntimeDrivers([] { return std::make_unique<runtimes::OllamaDriver>(); }, [] { return nullptr; });
}

TEST(RuntimeModelCheckTest, TheRuntimesListingSaysWhetherTheModelIsThere) {
  test::capturedLog();
  struct Case {
    const char* name;
    QByteArray body;
    AnalysisModelPresence presence;
  };
  const std::vector<Case> cases{
      {"listed", R"({"models":[{"name":"qwen2.5:7b"},{"name":"qwen3.8:27b","size":17741872154}]})", AnalysisModelPresence::present},
      {"not listed", R"({"models":[{"name":"qwen2.5:7b"}]})", AnalysisModelPresence::missing},
      // The runtime answers, but nothing in its answer names the model.
      {"malformed", R"({"models":"qwen3.8:27b")", AnalysisModelPresence::missing},
  };
  for (const Case& c : cases) {
    LoopbackHttpServer server{false};
    // The list is served at /api/tags, while the address passed below ends in v1; the check has to
    // leave that suffix out to find the list.
    server.respond("/api/tags", CannedResponse{.body = c.body});
    runtimes::LocalRuntimeDrivers drivers = ollamaOnly();
    EXPECT_EQ(test::awaitTask(runtimeModelCheck(drivers, "ollama", server.baseUrl() + "v1", "qwen3.8:27b")), c.presence)
        << c.name;
  }
}

TEST(RuntimeModelCheckTest, ARuntimeThatDoesNotAnswerIsUnreachable) {
  test::capturedLog();
  QTcpServer closed;
  // Listening and closing again gives a port number that was free a moment ago, so the connection
  // finds nobody there.
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 port = closed.serverPort();
  closed.close();
  runtimes::LocalRuntimeDrivers drivers = ollamaOnly();
  EXPECT_EQ(test::awaitTask(runtimeModelCheck(drivers, "ollama", QString("http://127.0.0.1:%1").arg(port), "qwen3.8:27b")),
            AnalysisModelPresence::unreachable);

  LoopbackHttpServer failing{false};
  // The body is valid JSON, so it is the status of 500 that makes the runtime count as unreachable
  // and not the model as missing.
  failing.respond("/api/tags", CannedResponse{.status = 500, .body = "{}"});
  EXPECT_EQ(test::awaitTask(runtimeModelCheck(drivers, "ollama", failing.baseUrl(), "qwen3.8:27b")),
            AnalysisModelPresence::unreachable);
}

} // namespace
} // namespace corvane
