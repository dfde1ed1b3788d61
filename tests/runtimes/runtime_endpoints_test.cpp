/*
 * Checks how runtime ids and endpoint texts decide what may be done where: which hosts count as
 * this machine, where models can be downloaded, and in which order runtimes are asked to unload.
 * The driver tests then check that the drivers follow the same rules, from the lookup by id to a
 * refused download that arrives as a stream event. The refusal text is built by one function, and
 * the driver's event is compared with its result.
 */
#include "ai/providers/provider_catalogue.h"
#include "runtimes/lm_studio_driver.h"
#include "runtimes/ollama_driver.h"
#include "runtimes/runtime_endpoints.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

namespace corvane::runtimes {
namespace {

TEST(RuntimeEndpoints, LoopbackIsOnlyThisMachinesThreeNames) {
  struct Case {
    const char* endpoint;
    bool loopback;
  };
  // The scheme may be missing and capitals do not matter. The whole host is compared: a longer
  // name that starts with localhost is refused, and so is another address of the loopback range.
  const QList<Case> cases = {
      {"http://localhost:11434/v1", true}, {"http://LOCALHOST:1234", true},  {"LOCALHOST:1234/v1", true},
      {"http://127.0.0.1:1234/v1", true},  {"http://[::1]:1234/v1", true},   {"[::1]:1234", true},
      {"http://127.0.0.2:1234", false},    {"http://localhost.example.com", false},
      {"http://192.168.1.5:1234", false},  {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isLoopbackEndpoint(c.endpoint), c.loopback) << c.endpoint;
}

TEST(RuntimeEndpoints, OnlyLmStudioElsewhereCannotDownload) {
  EXPECT_TRUE(canDownloadModelsAt("ollama", "http://192.168.1.5:11434"));
  EXPECT_TRUE(canDownloadModelsAt("lmstudio", "http://localhost:1234/v1"));
  EXPECT_FALSE(canDownloadModelsAt("lmstudio", "http://192.168.1.5:1234/v1"));
  // The host alone goes into the message. User name, password and port are cut off first, so the
  // credentials cannot be shown.
  EXPECT_EQ(remoteLmStudioRefusal(endpointHost("http://user:pw@box.lan:1234/v1"), "qwen/qwen2.5-7b"),
            "Cannot download models on a remote LM Studio host. Download \"qwen/qwen2.5-7b\" in LM Studio on box.lan, then press Save again.");
}

TEST(RuntimeEndpoints, UnloadOrderStartsWithTheGivenRuntime) {
  EXPECT_EQ(localRuntimeOrder("lmstudio"), (QStringList{"lmstudio", "ollama"}));
  EXPECT_EQ(localRuntimeOrder("ollama"), (QStringList{"ollama", "lmstudio"}));
  // An id that is not one of the two still goes first, followed by both known ones. A known id is
  // moved to the front and not repeated.
  EXPECT_EQ(localRuntimeOrder("custom"), (QStringList{"custom", "ollama", "lmstudio"}));
  // Ids are compared with their case.
  EXPECT_FALSE(isLocalRuntime("Ollama"));
}

TEST(RuntimeDrivers, EveryIdButLmStudioGetsTheOneOllamaDriverMadeOnFirstUse) {
  LocalRuntimeDrivers drivers = LocalRuntimeDrivers::standard(LmStudioSocket::defaultPasskey());
  LocalRuntimeDriver& ollama = drivers.driverFor("ollama");
  EXPECT_NE(dynamic_cast<OllamaDriver*>(&ollama), nullptr);
  // Compares addresses: an unknown id must share the very same driver object, not get an equal
  // one.
  EXPECT_EQ(&drivers.driverFor("custom"), &ollama);
  EXPECT_EQ(&drivers.driverFor("openai"), &ollama);
  LocalRuntimeDriver& lmStudio = drivers.driverFor("lmstudio");
  EXPECT_NE(dynamic_cast<LmStudioDriver*>(&lmStudio), nullptr);
  EXPECT_EQ(&drivers.driverFor("lmstudio"), &lmStudio);
}

TEST(RuntimeDrivers, DownloadSupportAndPartialData) {
  OllamaDriver ollama;
  LmStudioDriver lmStudio;
  EXPECT_TRUE(ollama.supportsDownloads("http://192.168.1.5:11434"));
  EXPECT_FALSE(lmStudio.supportsDownloads("http://192.168.1.5:1234/v1"));
  EXPECT_TRUE(lmStudio.supportsDownloads("http://127.0.0.1:1234/v1"));
  // Ollama answers with supported set to false instead of failing, so a caller can ask without
  // knowing the runtime.
  EXPECT_FALSE(test::awaitTask(ollama.removePartialDownload("http://localhost:11434", "qwen2.5:7b")).supported);
  EXPECT_TRUE(test::awaitTask(ollama.activeDownloads("http://localhost:11434")).isEmpty());
}

TEST(RuntimeDrivers, LmStudioElsewhereRefusesADownloadInOneEvent) {
  LmStudioDriver lmStudio;
  // The driver is a parameter and not a capture, because parameters are kept in the coroutine
  // frame while captures stay in the lambda object.
  auto events = [](LmStudioDriver& driver) -> QCoro::Task<QList<DownloadProgress>> {
    QList<DownloadProgress> seen;
    auto stream = driver.downloadModel("http://box.lan:1234/v1", "qwen/qwen2.5-7b", nullptr);
    for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) seen.append(*it);
    co_return seen;
  };
  const QList<DownloadProgress> seen = test::awaitTask(events(lmStudio));
  // The refusal is an ordinary event with its error set. The stream then ends without throwing.
  ASSERT_EQ(seen.size(), 1);
  EXPECT_EQ(seen[0].error, remoteLmStudioRefusal("box.lan", "qwen/qwen2.5-7b"));
}

} // namespace
} // namespace corvane::runtimes
