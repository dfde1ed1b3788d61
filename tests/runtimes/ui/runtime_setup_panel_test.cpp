/*
 * Follows the setup panel through the phases of a runtime installation, from idle to ready, failed
 * or canceled. A scripted installer and a scripted driver decide how far the provisioner gets; the
 * panel shows its state, and the tests press the panel's buttons and compare both sides.
 * Provisioning is started without being awaited, so each test waits for a phase or a widget before
 * it checks. Scripts are set before provisioning starts, or before a retry.
 */
#include "runtimes/ui/runtime_setup_panel.h"
#include "scripted_runtime_driver.h"

#include "app/log/fire_and_forget.h"
#include "app/ui/theme.h"
#include "runtimes/setup/cancel_race.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QCoroTimer>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace corvane::runtimes {
namespace {

using namespace std::chrono_literals;
using corvane::test::waitUntil;
using test::ScriptedRuntimeDriver;

// Installs nothing: it fails, or waits in its stream until canceled, leaving a note.
class TestInstaller : public SetupInstaller {
 public:
  bool installed = true;
  bool hang = false;
  int installs = 0;
  // At zero isInstalled() answers without suspending. A delay keeps the provisioner in its
  // checking phase long enough to be observed.
  std::chrono::milliseconds answerAfter{0};
  QCoro::Task<bool> isInstalled() override {
    if (answerAfter.count() > 0) co_await QCoro::sleepFor(answerAfter);
    co_return installed;
  }
  bool countsReachableAsInstalled() const override { return false; }
  QCoro::AsyncGenerator<InstallProgress> install(CancelScope& scope) override {
    ++installs;
    // Yielded before anything else, so the panel has a detail line to show even when the install
    // fails right after it.
    InstallProgress step{"running installer"};
    co_yield step;
    if (hang) {
      // Added before the wait, so it is already in the scope when the cancel arrives; it ends up
      // in the provisioner's final message.
      scope.addNote("The installer window may still be open.");
      co_await untilCanceled(QCoro::sleepFor(30s), scope.signal());
      // Throws after a cancel. If the 30s simply run out, control goes on to the failure below.
      scope.throwIfCanceled("the Ollama install");
    }
    throw InstallFailed("The installer gave up.");
  }
  QCoro::Task<> startService(QString, std::optional<int>, const CancelScope&) override { co_return; }
};

QCoro::Task<> provisioned(RuntimeProvisioner* provisioner, QString endpoint, QString model) {
  co_await provisioner->provision(std::move(endpoint), std::move(model));
}

class RuntimeSetupPanelTest : public ::testing::Test {
 protected:
  RuntimeSetupPanelTest() { window.resize(560, 520); }
  // Runs the event loop for 50ms while provisioner, driver and installer still exist, so that
  // coroutines can finish.
  ~RuntimeSetupPanelTest() override { waitUntil([] { return false; }, 50ms); }
  void open(const QString& model) {
    // The window owns the panel through the parent pointer. find() and shown() go through panel,
    // so they need this call first, or a test that sets panel itself.
    panel = new RuntimeSetupPanel(provisioner, model, endpoint, [this] { closed = true; }, &window);
    panel->resize(520, 480);
    window.show();
    panel->show();
  }
  template <class T = QWidget>
  T* find(const QString& name) const {
    return panel->findChild<T*>(name);
  }
  bool shown(const QString& name) const {
    const QWidget* widget = find(name);
    return widget && widget->isVisibleTo(panel);
  }
  // Saves one picture for each theme. Processing events also lets the provisioning move on, so
  // check a short-lived phase before calling this and not after it.
  void screenshot(const QString& phase) {
    for (const auto& [theme, palette] : {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
      QApplication::setPalette(palette);
      QCoreApplication::processEvents();
      EXPECT_TRUE(window.grab().save(QStringLiteral(CORVANE_TEST_OUTPUT_DIR "/setup_panel_%1_%2.png").arg(phase, QLatin1String(theme))));
    }
  }

  QWidget window;
  ScriptedRuntimeDriver driver;
  std::shared_ptr<TestInstaller> installer = std::make_shared<TestInstaller>();
  // Keeps a plain pointer to driver, which is why it is declared after it and destroyed before it.
  RuntimeProvisioner provisioner{{.providerId = "ollama", .driver = &driver, .installer = installer}};
  QString endpoint = "http://127.0.0.1:11434";
  RuntimeSetupPanel* panel = nullptr;
  bool closed = false;
};

TEST_F(RuntimeSetupPanelTest, AlreadyInstalledAndRunningRowsAreSkippedAndTheTitleNamesTheModel) {
  open("qwen2.5:7b");
  EXPECT_EQ(find<QLabel>("provision-title")->text(), "Setting up Qwen 2.5 (7B)");
  screenshot("idle");
  // The defaults say installed and reachable, so those two rows are skipped. The driver holds no
  // model, so the model row is not.
  fireAndForget(provisioned(&provisioner, endpoint, "qwen2.5:7b"));
  ASSERT_TRUE(waitUntil([&] { return provisioner.state().phase == ProvisionPhase::ready; }));
  for (const QString row : {"phase-installed", "phase-running"}) {
    EXPECT_TRUE(shown(row + "-skipped")) << row.toStdString();
    EXPECT_TRUE(find<QLabel>(row + "-label")->font().italic());
  }
  EXPECT_FALSE(shown("phase-model-skipped"));
  EXPECT_FALSE(shown("provision-cancel-button"));
  EXPECT_EQ(find<QLabel>("phase-model-label")->text(), "Model qwen2.5:7b downloaded");
  screenshot("ready");
}

TEST_F(RuntimeSetupPanelTest, AModelOutsideTheCatalogueIsTitledByItsId) {
  open("someone/<i>odd</i>");
  EXPECT_EQ(find<QLabel>("provision-title")->text(), "Setting up someone/<i>odd</i>");
  EXPECT_EQ(find<QLabel>("provision-title")->textFormat(), Qt::PlainText);
}

TEST_F(RuntimeSetupPanelTest, CancelingShowsTheNoteAndADisabledButtonThenTheSummary) {
  installer->installed = false;
  installer->hang = true;
  driver.reachable = false;
  open("qwen2.5:7b");
  fireAndForget(provisioned(&provisioner, endpoint, "qwen2.5:7b"));
  ASSERT_TRUE(waitUntil([&] { return shown("phase-installed-detail"); }));
  EXPECT_EQ(find<QPushButton>("provision-cancel-button")->text(), "Cancel");
  EXPECT_TRUE(shown("phase-installed-bar"));
  screenshot("installing");
  find<QPushButton>("provision-cancel-button")->click();
  // Canceling can be over before the condition is looked at again, so both phases end the wait,
  // and the checks inside the branch run only if the short phase was caught.
  ASSERT_TRUE(waitUntil([&] { return provisioner.state().phase == ProvisionPhase::canceling || provisioner.state().phase == ProvisionPhase::canceled; }));
  if (provisioner.state().phase == ProvisionPhase::canceling) {
    EXPECT_TRUE(shown("provision-canceling-note"));
    EXPECT_EQ(find<QPushButton>("provision-cancel-button")->text(), "Cancelling\u2026");
    EXPECT_FALSE(find<QPushButton>("provision-cancel-button")->isEnabled());
    screenshot("canceling");
  }
  ASSERT_TRUE(waitUntil([&] { return provisioner.state().phase == ProvisionPhase::canceled; }));
  ASSERT_TRUE(shown("provision-canceled-note"));
  // The sentence after "Canceled." is the note that the installer left in its scope.
  EXPECT_EQ(provisioner.state().message, "Canceled. The installer window may still be open.");
  screenshot("canceled");
  find<QPushButton>("provision-canceled-close")->click();
  EXPECT_TRUE(closed);
}

TEST_F(RuntimeSetupPanelTest, AfterAFailureRetryRunsAgainWithTheSameModel) {
  installer->installed = false;
  driver.reachable = false;
  open("qwen2.5:7b");
  fireAndForget(provisioned(&provisioner, endpoint, "qwen2.5:7b"));
  ASSERT_TRUE(waitUntil([&] { return shown("provision-retry-button"); }));
  EXPECT_TRUE(shown("provision-error-box"));
  EXPECT_EQ(provisioner.state().errorText, "The installer gave up.");
  screenshot("failed");
  // The script changes before the click, so the second run finds everything in place. It never
  // enters install(), and installs stays at 1.
  installer->installed = true;
  driver.reachable = true;
  driver.installed = {{"qwen2.5:7b", 1}};
  find<QPushButton>("provision-retry-button")->click();
  ASSERT_TRUE(waitUntil([&] { return provisioner.state().phase == ProvisionPhase::ready; }));
  EXPECT_EQ(provisioner.state().model, "qwen2.5:7b");
  EXPECT_TRUE(provisioner.state().modelPresent);
  EXPECT_EQ(installer->installs, 1);
}

TEST_F(RuntimeSetupPanelTest, CheckingAndStartingInScreenshots) {
  installer->answerAfter = 300ms;
  driver.reachable = false;
  // The driver stays unreachable for the whole test, and the many short polls keep this
  // provisioner in its starting phase until the cancel.
  RuntimeProvisioner slow({.providerId = "ollama", .driver = &driver, .installer = installer,
                           .sleep = [](std::chrono::milliseconds) -> QCoro::Task<> { co_await QCoro::sleepFor(50ms); }, .polls = 1000});
  // Built by hand, because open() would attach the panel to the fixture's provisioner. Showing the
  // window afterwards shows the panel with it.
  panel = new RuntimeSetupPanel(slow, "qwen2.5:7b", endpoint, [] {}, &window);
  panel->resize(520, 480);
  window.show();
  fireAndForget(provisioned(&slow, endpoint, "qwen2.5:7b"));
  ASSERT_TRUE(waitUntil([&] { return slow.state().phase == ProvisionPhase::checking; }));
  EXPECT_TRUE(shown("provision-cancel-button"));
  screenshot("checking");
  ASSERT_TRUE(waitUntil([&] { return slow.state().phase == ProvisionPhase::starting && shown("phase-running-detail"); }));
  EXPECT_EQ(find<QLabel>("phase-running-detail")->text(), "starting service");
  EXPECT_TRUE(shown("phase-installed-skipped"));
  screenshot("starting");
  find<QPushButton>("provision-cancel-button")->click();
  ASSERT_TRUE(waitUntil([&] { return slow.state().phase == ProvisionPhase::canceled; }));
  // This installer left no note, so the message has its other ending.
  EXPECT_EQ(slow.state().message, "Canceled. Nothing was left behind.");
}

TEST_F(RuntimeSetupPanelTest, TheSheetClosesItselfOnceReady) {
  auto* sheet = new RuntimeSetupSheet(provisioner, "qwen2.5:7b", endpoint, &window);
  // Turns null when the sheet is destroyed. With WA_DeleteOnClose that happens through the event
  // loop after closing, so the wait covers both the closing and the deletion.
  QPointer<RuntimeSetupSheet> guard(sheet);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  window.show();
  sheet->show();
  fireAndForget(provisioned(&provisioner, endpoint, "qwen2.5:7b"));
  EXPECT_TRUE(waitUntil([&] { return !guard; }));
}

} // namespace
} // namespace corvane::runtimes
