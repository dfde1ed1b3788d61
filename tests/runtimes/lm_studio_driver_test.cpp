/*
 * Runs an LmStudioDriver against a loopback HTTP server and checks both its answers and the paths
 * it asked for. A test sets replies by path, awaits a driver coroutine to its end, then compares
 * the result with the recorded requests or the captured log. The last test sets up no server: it
 * hands the driver an environment whose HOME is a temporary folder and checks that partial files
 * are reported and removed for a loopback endpoint but left alone for another address.
 */
#include "runtimes/lm_studio_driver.h"
#include "support/await_task.h"
#include "support/captured_log.h"
#include "support/loopback_http_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvane {
const char kBuildLogLevel[] = "debug";
} // namespace corvane

namespace corvane::runtimes {
namespace {

using namespace std::chrono_literals;
using test::awaitTask;
using test::CannedResponse;
using test::LoopbackHttpServer;

CannedResponse json(QByteArray body) { return CannedResponse{.body = std::move(body)}; }
CannedResponse missing() { return CannedResponse{.status = 404, .body = "{}"}; }

// One entry per kind of state: not loaded, loaded with a window of its own, and an id with no
// state or lengths.
const QByteArray kInventory = R"({"data":[
  {"id":"lmstudio-community/Qwen2.5-7B-Instruct","state":"not-loaded","max_context_length":32768},
  {"id":"other/qwen3-8b","state":"loaded","loaded_context_length":4096,"max_context_length":40960},
  {"id":"phi-4"}]})";

class LmStudioDriverTest : public ::testing::Test {
 protected:
  LmStudioDriverTest() { test::capturedLog(); }
  // The configured address names "/v1": the first list is at the root, the second below it.
  QString endpoint() const { return server.baseUrl() + "v1"; }
  LoopbackHttpServer server{false};
  LmStudioDriver driver;
};

TEST_F(LmStudioDriverTest, InventoryTriesBothAddressesInOrder) {
  struct Case {
    const char* name;
    CannedResponse first;
    CannedResponse second;
    bool listed;
    QList<QByteArray> paths;
  };
  const QList<Case> cases = {
      {"the first answers", json(kInventory), missing(), true, {"/api/v0/models"}},
      {"the first fails", missing(), json(kInventory), true, {"/api/v0/models", "/v1/models"}},
      {"the first holds no list of objects", json(R"({"data":[1]})"), json(kInventory), true, {"/api/v0/models", "/v1/models"}},
      {"neither answers", json("not json"), json(R"({"data":{}})"), false, {"/api/v0/models", "/v1/models"}},
  };
  for (const Case& c : cases) {
    // A new server for each case, so the recorded paths start empty.
    LoopbackHttpServer fresh(false);
    fresh.respond("/api/v0/models", c.first);
    fresh.respond("/v1/models", c.second);
    // The trailing slash here and its absence in the isReachable call must lead to the same root.
    const auto entries = awaitTask(driver.inventory(fresh.baseUrl() + "v1/", 2s));
    EXPECT_EQ(entries.has_value(), c.listed) << c.name;
    EXPECT_EQ(entries ? entries->size() : 0, c.listed ? 3 : 0) << c.name;
    // Read before isReachable runs, since that call may add requests of its own to the record.
    EXPECT_EQ(fresh.requestedPaths(), c.paths) << c.name;
    EXPECT_EQ(awaitTask(driver.isReachable(fresh.baseUrl() + "v1")), c.listed) << c.name;
  }
}

TEST_F(LmStudioDriverTest, LookupsReadTheList) {
  server.respond("/api/v0/models", json(kInventory));
  EXPECT_TRUE(awaitTask(driver.isModelInstalled(endpoint(), "qwen2.5-7b-instruct")));
  // A name must match the whole last part of an id; a prefix of it is not enough.
  EXPECT_FALSE(awaitTask(driver.isModelInstalled(endpoint(), "qwen2.5-7b")));
  EXPECT_EQ(awaitTask(driver.residentModels(endpoint())), QStringList{"other/qwen3-8b"});
  EXPECT_EQ(awaitTask(driver.loadedNameFor(endpoint(), "qwen3:8b")), "other/qwen3-8b");
  // An entry without a state still counts here, although residentModels leaves it out; a stated
  // not-loaded, as in the next check, rules an entry out.
  EXPECT_EQ(awaitTask(driver.loadedNameFor(endpoint(), "Phi-4")), "phi-4");
  EXPECT_EQ(awaitTask(driver.loadedNameFor(endpoint(), "lmstudio-community/qwen2.5-7b-instruct")), std::nullopt);
  EXPECT_EQ(awaitTask(driver.modelFacts(endpoint(), "qwen3-8b")), (LmStudioModelFacts{4096, 40960}));
  EXPECT_EQ(awaitTask(driver.modelFacts(endpoint(), "qwen2.5-7b-instruct")), (LmStudioModelFacts{std::nullopt, 32768}));
  EXPECT_EQ(awaitTask(driver.modelFacts(endpoint(), "gone")), LmStudioModelFacts{});
}

TEST_F(LmStudioDriverTest, ResidentModelsEndWithTheCallersHandle) {
  server.respond("/api/v0/models", CannedResponse{.silent = true});
  auto cancel = CancelToken::create();
  QTimer::singleShot(50ms, cancel.get(), [cancel] { cancel->cancel("gave up"); });
  EXPECT_EQ(awaitTask(driver.residentModels(endpoint(), cancel)), QStringList{});
  // The cancel must also stop the fallback: the second address is not asked.
  EXPECT_EQ(server.requestedPaths(), QList<QByteArray>{"/api/v0/models"});
}

TEST_F(LmStudioDriverTest, CleartextToAPublicHostIsRefusedUnasked) {
  EXPECT_FALSE(awaitTask(driver.isReachable("http://lmstudio.example.com:1234")));
  // A failed connection would give false as well, so the log line is what proves the refusal.
  EXPECT_TRUE(test::capturedLog().contains("[lmstudio] refused: cleartext to a public host"));
}

TEST(LmStudioDriverFolders, PartialFilesOnlyForThisMachine) {
  QTemporaryDir home;
  const QString folder = home.path() + "/.lmstudio/models/qwen/q7";
  ASSERT_TRUE(QDir().mkpath(folder));
  QFile file(folder + "/m.gguf.part");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("abcd");
  // Closed before the scan so that the four bytes are on disk and bytesOnDisk can be 4.
  file.close();
  QProcessEnvironment environment;
  environment.insert("HOME", home.path());
  LmStudioDriver driver(LmStudioDriver::defaultOptions(), environment);

  const auto remote = awaitTask(driver.activeDownloads("http://192.168.1.20:1234"));
  EXPECT_TRUE(remote.isEmpty());
  const auto notHere = awaitTask(driver.removePartialDownload("http://192.168.1.20:1234", "qwen/q7"));
  // Another machine is not an unsupported case: the answer is supported, with nothing removed and
  // nothing left.
  EXPECT_TRUE(notHere.supported);
  EXPECT_TRUE(notHere.removed.isEmpty() && notHere.left.isEmpty());
  EXPECT_TRUE(QFile::exists(file.fileName()));

  const auto local = awaitTask(driver.activeDownloads("http://localhost:1234"));
  ASSERT_EQ(local.size(), 1);
  EXPECT_EQ(local[0].modelId, "qwen/q7");
  EXPECT_EQ(local[0].bytesOnDisk, 4);
  const auto cleared = awaitTask(driver.removePartialDownload("http://127.0.0.1:1234/v1", "qwen/q7"));
  EXPECT_EQ(cleared.removed, QStringList{file.fileName()});
  EXPECT_FALSE(QFile::exists(file.fileName()));
}

} // namespace
} // namespace corvane::runtimes
