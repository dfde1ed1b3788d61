/*
 * Checks what LocalRuntimeServices hands to the settings: the hooks from modelSetup() and the
 * probe from statusProbe(). Both work on scripted drivers, so a test sets what the runtime has
 * installed or whether it is reachable and compares the answers. Changing PATH decides whether the
 * runtime's program can be found.
 */
#include "app/entry/local_runtime_services.h"

#include "../../runtimes/ui/scripted_runtime_driver.h"
#include "app/log/fire_and_forget.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using namespace std::chrono_literals;
using runtimes::test::ScriptedRuntimeDriver;

class LocalRuntimeServicesTest : public ::testing::Test {
 protected:
  ~LocalRuntimeServicesTest() override {
    // The condition is never true, so this runs the event loop for the full 50 ms. Work still
    // under way can finish while the drivers and services exist, since members are destroyed after
    // this body.
    test::waitUntil([] { return false; }, 50ms);
    qputenv("PATH", savedPath);
  }

  const QByteArray savedPath = qgetenv("PATH");
  // Null until the factory below runs, so each test calls drivers.driverFor("ollama") before using
  // it. The driver belongs to drivers.
  ScriptedRuntimeDriver* ollama = nullptr;
  runtimes::LocalRuntimeDrivers drivers{[this] {
                                          auto made = std::make_unique<ScriptedRuntimeDriver>();
                                          ollama = made.get();
                                          return made;
                                        },
                                        [] { return std::make_unique<ScriptedRuntimeDriver>(); }};
  // Declared after drivers, and so destroyed before them.
  LocalRuntimeServices services{drivers};
  const QString endpoint = "http://127.0.0.1:11434";
};

TEST_F(LocalRuntimeServicesTest, TheSettingsHooksSeeTheManagersDownloads) {
  drivers.driverFor("ollama");
  // "a" stops at 10 of 100 bytes with no closing event and stays running, while "b" fails.
  ollama->pulls["a"] = {runtimes::test::bytesEvent(10, 100)};
  ollama->pulls["b"] = {runtimes::test::errorEvent("disk full")};
  const LocalModelSetup setup = services.modelSetup();
  EXPECT_EQ(setup.download("a", "ollama"), std::nullopt);
  setup.startDownload(endpoint, "a", "ollama");
  setup.startDownload(endpoint, "b", "ollama");
  setup.startDownload(endpoint, "c", "ollama");
  EXPECT_EQ(setup.download("c", "ollama"), ModelDownloadStatus::queued);
  ASSERT_TRUE(test::waitUntil([&] { return setup.download("b", "ollama") == ModelDownloadStatus::failed; }));
  EXPECT_EQ(setup.download("a", "ollama"), ModelDownloadStatus::running);
  EXPECT_TRUE(setup.downloadActive("a", "ollama"));
  // "a" and "c" count as unfinished; the failed "b" does not.
  EXPECT_EQ(setup.unfinishedDownloads("ollama"), 2);
  EXPECT_EQ(setup.unfinishedDownloads("lmstudio"), 0);
}

TEST_F(LocalRuntimeServicesTest, TheStatusProbeAsksTheDriverThenTheInstaller) {
  drivers.driverFor("ollama");
  const LocalRuntimeStatusProbe probe = services.statusProbe();
  ollama->installed = {{"qwen2.5:7b", 4'683'000'000}};
  EXPECT_EQ(test::awaitTask(probe.runtimeState("ollama", endpoint, nullptr)), LocalRuntimeFault::none);
  EXPECT_EQ(test::awaitTask(probe.modelStatus("ollama", endpoint, "qwen2.5:7b", nullptr)), (LocalModelStatus{true, 4'683'000'000}));
  EXPECT_EQ(test::awaitTask(probe.modelStatus("ollama", endpoint, "mistral:7b", nullptr)), (LocalModelStatus{false, std::nullopt}));
  ollama->reachable = false;
  // No answer differs from "not installed": an unreachable runtime gives nullopt, a reachable one
  // without the model gives false.
  EXPECT_EQ(test::awaitTask(probe.modelStatus("ollama", endpoint, "qwen2.5:7b", nullptr)), std::nullopt);
  // No "ollama" on this test's PATH.
  qputenv("PATH", "/nonexistent");
  EXPECT_EQ(test::awaitTask(probe.runtimeState("ollama", endpoint, nullptr)), LocalRuntimeFault::notInstalled);
  // Whoever cancelled has gone: the installer is not asked on their behalf.
  const auto cancelled = CancelToken::create();
  cancelled->cancel("gone");
  // Same unreachable runtime and PATH as before, but the cancelled token stops the check before
  // the installer could turn notRunning into notInstalled.
  EXPECT_EQ(test::awaitTask(probe.runtimeState("ollama", endpoint, cancelled)), LocalRuntimeFault::notRunning);
}

TEST_F(LocalRuntimeServicesTest, SetUpOutcomesReachTheSettingsSave) {
  drivers.driverFor("ollama");
  qputenv("PATH", "/nonexistent");
  const LocalModelSetup setup = services.modelSetup();
  ollama->installed = {{"qwen2.5:7b", 1}};
  EXPECT_EQ(test::awaitTask(setup.provision("ollama", endpoint, "qwen2.5:7b")), ModelSetupOutcome::ready);
  EXPECT_EQ(test::awaitTask(setup.provision("ollama", endpoint, "mistral:7b")), ModelSetupOutcome::needsDownload);
  ollama->reachable = false;
  // The model is still listed, but the runtime is unreachable and PATH offers no program to start.
  EXPECT_EQ(test::awaitTask(setup.provision("ollama", endpoint, "qwen2.5:7b")), ModelSetupOutcome::failed);
  EXPECT_TRUE(services.provisioner("ollama").state().errorText.startsWith("Local Ollama installer is unavailable on this platform."));
}

} // namespace
} // namespace corvane
