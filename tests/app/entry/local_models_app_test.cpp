#include "running_application.h"

#include "app/frame/clamped_text.h"

#include "app/entry/app_context.h"
#include "app/log/fire_and_forget.h"
#include "runtimes/ui/model_activity_overlay.h"
#include "support/await_task.h"
#include "support/fake_programs.h"
#include "support/loopback_http_server.h"
#include "support/ollama_unloads.h"
#include "support/scripted_llm_socket.h"

#include <QLabel>

namespace corvane {
namespace {

using namespace std::chrono_literals;

// The running application against local runtimes on this machine: loopback servers and a test
// program on PATH as LM Studio's tool.
class LocalModelsInTheAppTest : public RunningApplicationTest {
 protected:
  void SetUp() override {
    RunningApplicationTest::SetUp();
    if (HasFatalFailure()) return;
    context = engine->context();
    overlay = gate->screen()->findChild<runtimes::ModelActivityOverlay*>();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return context->aiSettings.value().loaded; }));
  }
  QString endpoint() const { return server.baseUrl() + "v1"; }
  QStringList ollamaUnloads() const { return test::ollamaUnloads(server); }
  void save(const AiSettings& next) {
    test::awaitTask(context->aiSettingsNotifier->save(next));
    // The unload runs after the save, on its own.
    test::settleFor(50ms);
    ASSERT_TRUE(test::waitUntil([&] { return !context->modelActivities->current(); }));
  }
  AiSettings settings(const QString& provider, const QString& at, const QString& model) const {
    return context->aiSettings.value().copyWith({.baseUrl = at, .model = model, .providerId = provider});
  }
  QString overlayText(const char* key) const {
    auto* label = overlay->findChild<QLabel*>(key);
    return label ? label->text() : QString();
  }

  test::LoopbackHttpServer server{false};
  AppContext* context = nullptr;
  runtimes::ModelActivityOverlay* overlay = nullptr;
};

TEST_F(LocalModelsInTheAppTest, OnlyASavedModelChangeUnloadsAndOnlyOnce) {
  server.respond("/api/generate", {.body = R"({"done":true})", .chunkDelay = 150ms, .chunks = 2});
  save(settings("ollama", endpoint(), "qwen2.5:7b"));
  const qsizetype before = ollamaUnloads().size();
  // A chat used the model.
  context->lastLoadedModel->set(StaleLoadedModel{"ollama", endpoint(), "qwen2.5:7b"});

  test::awaitTask(context->aiSettingsNotifier->save(settings("ollama", endpoint(), "llama3.2")));
  ASSERT_TRUE(test::waitUntil([&] { return overlay->banner() != nullptr; }));
  EXPECT_EQ(overlay->banner()->findChild<ClampedText*>("model-activity-title")->text(), "Unloading qwen2.5:7b from memory…");
  ASSERT_TRUE(test::waitUntil([&] { return !context->modelActivities->current(); }));
  EXPECT_EQ(ollamaUnloads().mid(before), QStringList{"qwen2.5:7b"});
  EXPECT_EQ(context->lastLoadedModel->value(), std::nullopt);

  // Saving again, or keeping the model at the same address written otherwise, unloads nothing.
  save(settings("ollama", endpoint(), "llama3.2"));
  save(settings("ollama", server.baseUrl().toUpper(), "llama3.2"));
  EXPECT_EQ(ollamaUnloads().mid(before), QStringList{"qwen2.5:7b"});

  // Choosing another runtime and model in the AI tab is no save: the model in use stays.
  context->lastLoadedModel->set(StaleLoadedModel{"ollama", endpoint(), "llama3.2"});
  SettingsScreen* screen = openSettings(0);
  ASSERT_NE(screen, nullptr);
  int activities = 0;
  QObject::connect(context->modelActivities.get(), &runtimes::ModelActivities::changed, overlay, [&] { ++activities; });
  screen->aiProvider()->switchProvider("lmstudio");
  screen->aiProvider()->chooseModel("qwen/qwen3-8b");
  screen->aiProvider()->switchProvider("ollama");
  screen->aiProvider()->chooseModel("mistral");
  test::settleFor(300ms);
  EXPECT_EQ(activities, 0);
  EXPECT_EQ(ollamaUnloads().mid(before), QStringList{"qwen2.5:7b"});
  EXPECT_TRUE(context->lastLoadedModel->value());
}

// LM Studio's tool: "unload hanging" never ends (it ignores SIGTERM and has a child), any other
// unload fails, so the socket is tried; "get" runs a transfer until it is ended.
const char kLms[] = R"(case "$1" in
  unload) if [ "$2" = "hanging" ]; then start_child; while :; do sleep 1; done; fi; exit 1 ;;
  get) start_child; while :; do echo "Downloading 1.2 GB / 4.5 GB"; sleep 1; done ;;
esac
exit 0
)";

TEST_F(LocalModelsInTheAppTest, ClosingUnloadsWithinTheStepLimitsAndLeavesNoProgramRunning) {
  test::FakePrograms fakes;
  fakes.add("lms", kLms);
  // The socket takes every connection and never answers.
  test::ScriptedLlmSocket socket(server);
  server.respond("/api/v0/models", {.body = R"({"data":[{"id":"hanging","state":"loaded"},{"id":"other","state":"loaded"}]})"});
  server.respond("/v1/models", {.body = R"({"data":[{"id":"hanging"},{"id":"other"}]})"});
  context->aiSettings.set(settings("lmstudio", endpoint(), "other"));
  context->lastLoadedModel->set(StaleLoadedModel{"lmstudio", endpoint(), "hanging"});
  context->exitUnloader.setStepLimit(800ms);

  fireAndForget([](AppContext* app, QString at) -> QCoro::Task<> {
    QCoro::Task<bool> download = app->localRuntimes.downloads().start(at, "qwen/qwen3-8b", "lmstudio");
    co_await download;
  }(context, endpoint()));
  ASSERT_TRUE(test::waitUntil([&] { return fakes.recordedPids().size() >= 2; }));  // the tool and its child

  QElapsedTimer clock;
  clock.start();
  window.close();
  ASSERT_TRUE(test::waitUntil([&] { return overlayText("shutdown-title") == "Unloading hanging from memory…"; }));
  EXPECT_EQ(overlayText("shutdown-text"), "Freeing the memory it holds. The runtime answers when the weights are really gone.");
  EXPECT_TRUE(overlayText("model-activity-elapsed").startsWith("0:00:0"));
  ASSERT_TRUE(test::waitUntil([&] { return overlayText("shutdown-title") == "Unloading other from memory…"; }));
  ASSERT_TRUE(test::waitUntil([&] { return !window.isVisible(); }, 15s));
  // Two cut steps, the hung tool's group ended after its grace, then the window.
  EXPECT_GE(clock.elapsed(), 1600);
  EXPECT_LT(clock.elapsed(), 8000);
  EXPECT_GE(socket.connections(), 1);
  EXPECT_EQ(socket.closed(), socket.connections());
  EXPECT_TRUE(context->localRuntimes.downloads().isDisposed());
  EXPECT_TRUE(test::waitUntil([&] { return fakes.allRecordedGone(); }, 5s)) << fakes.recordedPids().size();
  EXPECT_GE(fakes.recordedPids().size(), 4);  // the get and the hung unload, each with its child
}

} // namespace
} // namespace corvane
