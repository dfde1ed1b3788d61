/*
 * Runs ModelAndPaceRefresh with its standard services instead of fakes: a PaceStore over a sealed
 * settings file and an Ollama driver that talks to loopback servers. Changing the settings source
 * moves the refresh from a server that lists the model to one that lacks it and then to a port
 * where nothing listens. Answers arrive through real network traffic, so each is waited for.
 */
#include "analysis/runs/setup/model_and_pace_refresh.h"

#include "runtimes/ollama_driver.h"
#include "support/captured_log.h"
#include "support/loaded_ai_settings.h"
#include "support/loopback_http_server.h"
#include "support/sealed_settings.h"
#include "support/wait_until.h"

#include <QTcpServer>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::CannedResponse;
using test::LoopbackHttpServer;

AiSettings ollamaAt(QString baseUrl, QString chatModel = "qwen2.5:7b") {
  return test::loadedAiSettings("ollama", std::move(chatModel), std::move(baseUrl));
}

// The refresh with the application's own services: the stored pace in a real sealed settings
// file and the runtime's model list on a loopback server.
TEST(ModelAndPaceRefreshRuntimeTest, TheStoredPaceAndTheRuntimesListingReachTheSetUp) {
  test::capturedLog();
  test::SealedSettings file;
  // The key joins the runtime id and the analysis model. The chat model of the settings,
  // qwen2.5:7b, plays no part in it.
  file.store({{"code_analysis_pace", {{"ollama|qwen3.8:27b", {{"seconds", 8.0}, {"samples", 3}}}}}});
  PaceStore paces{file.tracked};
  runtimes::LocalRuntimeDrivers drivers([] { return std::make_unique<runtimes::OllamaDriver>(); }, [] { return nullptr; });

  LoopbackHttpServer present{false};
  present.respond("/api/tags", CannedResponse{.body = R"({"models":[{"name":"qwen3.8:27b"}]})"});
  LoopbackHttpServer missing{false};
  missing.respond("/api/tags", CannedResponse{.body = R"({"models":[{"name":"qwen2.5:7b"}]})"});
  // Listening first makes the system assign a free port; closing the socket then leaves an address
  // that refuses connections, which is how an unreachable runtime is produced.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const QString closedUrl = QString("http://127.0.0.1:%1").arg(closed.serverPort());
  closed.close();

  AiSettingsSource settings{ollamaAt(present.baseUrl())};
  int rebuilds = 0;
  ModelAndPaceRefresh refresh(settings, ModelAndPaceRefresh::standard(paces, drivers), [&] { ++rebuilds; });
  refresh.start();
  ASSERT_TRUE(test::waitUntil([&] { return refresh.presence().has_value(); }));
  EXPECT_EQ(refresh.presence(), AnalysisModelPresence::present);
  ASSERT_TRUE(refresh.pace());
  EXPECT_EQ(refresh.pace()->seconds, 8.0);
  // Taken as a baseline, because the number of requests one check makes is up to the driver; the
  // later comparison only needs it not to grow.
  const qsizetype asked = present.requests().size();
  EXPECT_GT(asked, 0);

  // A new chat model asks the runtime nothing.
  settings.set(ollamaAt(present.baseUrl(), "llama3.2:3b"));
  // There is no event to wait for when nothing should happen, so the test gives a stray request
  // time to show up.
  test::settleFor(std::chrono::milliseconds(100));
  EXPECT_EQ(present.requests().size(), asked);
  EXPECT_EQ(refresh.presence(), AnalysisModelPresence::present);

  settings.set(ollamaAt(missing.baseUrl()));
  ASSERT_TRUE(test::waitUntil([&] { return refresh.presence() == AnalysisModelPresence::missing; }));

  settings.set(ollamaAt(closedUrl));
  ASSERT_TRUE(test::waitUntil([&] { return refresh.presence() == AnalysisModelPresence::unreachable; }));
  EXPECT_TRUE(refresh.pace()) << "the pace is this computer's, whatever the runtime says";
}

} // namespace
} // namespace corvane
