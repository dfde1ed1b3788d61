/*
 * Runs the update flow end to end against a local TLS server: a JSON feed is served,
 * checkForUpdates reads it through a real UpdateChecker, and the tests inspect the dialog, message
 * or installer launch that results. A test sets channel and accepted first, then calls context(),
 * which publishes the feed and builds the checker, and starts the flow without blocking on it.
 * Polling helpers pump the Qt event loop until the expected widget or state appears, because the
 * flow and its dialogs need events to advance. Recording doubles catch links and installer paths,
 * so nothing is really opened.
 */
#include "app/frame/message_bar.h"
#include "app/log/fire_and_forget.h"
#include "app/updates/ui/update_dialogs.h"
#include "app/updates/ui/update_flow.h"
#include "app/updates/ui/update_settings_section.h"
#include "support/sealed_settings.h"
#include "platform/url_launcher.h"
#include "support/loopback_http_server.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

class RecordingLinks : public UrlLauncher {
 public:
  QList<QUrl> opened;
  bool launch(const QUrl& url) override {
    opened << url;
    return true;
  }
};

// Returns true for whatever path it gets, so the flow sees a successful start while nothing is
// executed.
class RecordingLauncher : public InstallerLauncher {
 public:
  QStringList launched;
  bool launchInstaller(const QString& path) override {
    launched << path;
    return true;
  }
};

// Polls the top-level widgets for a visible T, pumping events between looks. Visibility counts
// because a hidden or closed dialog can still be listed until it is deleted. On timeout the result
// is null, so callers assert before using it.
template <typename T>
T* waitForWidget(int ms = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    for (auto* widget : QApplication::topLevelWidgets()) {
      if (auto* found = qobject_cast<T*>(widget); found && found->isVisible()) return found;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return nullptr;
}

// The condition is evaluated again after the loop, so a change made by the last batch of events
// still counts. It therefore runs at least twice and must be repeatable.
bool waitUntil(const std::function<bool()>& condition, int ms = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return condition();
}

// A missing label yields a marker text, which turns a renamed object into a readable mismatch
// instead of a null dereference.
QString labelText(QWidget* root, const char* name) {
  auto* label = root->findChild<QLabel*>(QLatin1String(name));
  return label ? label->text() : QStringLiteral("<missing>");
}

// Both the served download and the hash in feed() come from these bytes, so they have to change
// together for verification to pass.
const QByteArray kInstaller(50000, 'i');

class UpdateFlowTest : public ::testing::Test {
 protected:
  test::LoopbackHttpServer server{true};
  test::SealedSettings settings;
  RecordingLinks links;
  RecordingLauncher launcher;
  QWidget screen;
  MessageBarHost messages{&screen};
  InstallChannel channel = InstallChannel(QStringLiteral("cdn"));
  QStringList accepted;  // as shipped on this platform: none
  // Declared last and so destroyed first, while the settings and server it was built with still
  // exist.
  std::unique_ptr<UpdateChecker> checker;

  void SetUp() override { screen.show(); }

  // Publishes the feed and replaces the checker. The returned context holds plain pointers into
  // the fixture, so a context from an earlier call must not be used after calling this again.
  UpdateFlowContext context(const QByteArray& feed) {
    server.respond("/latest.json", {200, "application/json", feed});
    auto options = UpdateChecker::defaultOptions();
    options.currentVersion = QStringLiteral("1.4.0");
    options.builtInFeedBase = server.baseUrl();
    // Copied here, so a test has to fill accepted before it calls context(); channel below is read
    // through a callback whenever the checker asks.
    options.acceptedInstallerNames = accepted;
    options.channel = [this] { return channel; };
    options.http.tls = server.clientTls();
    checker = std::make_unique<UpdateChecker>(settings.tracked, options);
    return {&screen, &messages, checker.get(), &links, &launcher};
  }

  // Builds a feed with one asset. Its url is relative and resolves against the feed base, which is
  // why the installer is served at /files/setup.exe.
  QByteArray feed(const QString& version) {
    Json document = {{"version", version.toStdString()},
                     {"notes", "Better **maps**."},
                     {"assets", Json::array({{{"name", "corvane-windows-setup.exe"},
                                              {"url", "files/setup.exe"},
                                              {"sha256", QCryptographicHash::hash(kInstaller, QCryptographicHash::Sha256).toHex().toStdString()}}})}};
    return QByteArray::fromStdString(document.dump());
  }
};

TEST_F(UpdateFlowTest, ShippedDirectDownloadWithoutInstallerOffersTheDownloadsPage) {
  // With accepted left empty the asset in the feed matches nothing, so 1.5.0 is newer than 1.4.0
  // but cannot be installed from here.
  fireAndForget(checkForUpdates(context(feed("1.5.0")), true));
  auto* dialog = waitForWidget<UpdateInfoDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Update available: 1.5.0");
  EXPECT_EQ(labelText(dialog, "update_current_version"), "Current version: 1.4.0");
  EXPECT_EQ(labelText(dialog, "update_channel_text"), "No installer for this platform is available in this release yet.");
  auto* open = dialog->findChild<QPushButton*>("update_open_downloads");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->text(), "Open downloads page");
  open->click();
  // Checked without pumping events: the button has to launch the link within the click itself.
  ASSERT_EQ(links.opened.size(), 1);
  EXPECT_EQ(links.opened[0].toString(), server.baseUrl());
}

TEST_F(UpdateFlowTest, StoreManagedCopyExplainsWhoUpdatesIt) {
  channel = InstallChannel::forId("snap");
  // Passing false makes this an automatic check, and a newer version still brings up the dialog.
  fireAndForget(checkForUpdates(context(feed("1.5.0")), false));
  auto* dialog = waitForWidget<UpdateInfoDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(labelText(dialog, "update_channel_text"), "This copy was installed from Snap Store, which manages its updates.");
  EXPECT_EQ(labelText(dialog, "update_command"), "sudo snap refresh corvane");
  auto* ok = dialog->findChild<QPushButton*>("update_ok");
  ASSERT_NE(ok, nullptr);
  ok->click();
  EXPECT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));
}

TEST_F(UpdateFlowTest, OfferDownloadVerifyAndStartTheInstaller) {
  accepted = {"corvane-windows-setup.exe"};
  auto ctx = context(feed("1.5.0"));
  // The body arrives in 5 chunks with a 5 ms delay, so the download spans several turns of the
  // event loop.
  server.respond("/files/setup.exe", {200, "application/octet-stream", kInstaller, 5ms, 5});
  fireAndForget(checkForUpdates(ctx, true));
  auto* offer = waitForWidget<UpdateDialog>();
  ASSERT_NE(offer, nullptr);
  EXPECT_NE(offer->findChild<QWidget*>("update_notes"), nullptr);
  offer->findChild<QPushButton*>("update_install")->click();
  ASSERT_TRUE(waitUntil([&] { return !launcher.launched.isEmpty(); }));
  // Only the file name is compared, since the download folder is the flow's own choice.
  EXPECT_EQ(QFileInfo(launcher.launched[0]).fileName(), "corvane-windows-setup.exe");
}

TEST_F(UpdateFlowTest, ManualChecksReportTheirOutcomeAutomaticOnesStaySilent) {
  struct Case {
    const char* name;
    QByteArray feed;
    int status;
    bool manual;
    const char* message;  // nullptr: no message
  };
  const Case cases[] = {
      {"up to date", feed("1.4.0"), 200, true, "You already have the latest version."},
      {"network down", "", 500, true, "Unable to check updates right now."},
      {"automatic network down", "", 500, false, nullptr},
      {"automatic up to date", feed("1.4.0"), 200, false, nullptr},
  };
  for (const auto& c : cases) {
    auto ctx = context(c.feed);
    // Replaces the 200 response that context() has just registered, which is how the failing cases
    // get their 500.
    server.respond("/latest.json", {c.status, "application/json", c.feed});
    // Clears the message of the previous case. Otherwise the text from "network down" would still
    // be showing when the silent case after it expects none.
    messages.hide();
    bool done = false;
    // The lambda captures nothing and takes its data as parameters. Those are copied into the
    // coroutine frame, whereas captures would die with the temporary lambda at the end of this
    // statement, while the coroutine may still be suspended.
    fireAndForget([](UpdateFlowContext context, bool manual, bool* flag) -> QCoro::Task<> {
      co_await checkForUpdates(context, manual);
      *flag = true;
    }(ctx, c.manual, &done));
    ASSERT_TRUE(waitUntil([&] { return done; })) << c.name;
    EXPECT_EQ(messages.currentMessage(), c.message ? QString::fromUtf8(c.message) : QString()) << c.name;
  }
}

TEST_F(UpdateFlowTest, SettingsSectionShowsTheStoredStateAndReleaseNotes) {
  auto ctx = context(feed("1.4.0"));
  settings.store({{"update_auto_check", false}});
  UpdateSettingsSection section(ctx, ReleaseNotes{"0.1.0", "# Hello"});
  section.show();
  auto* autoCheck = section.findChild<QCheckBox*>("update_auto_check");
  // The box becomes enabled once the stored value has been loaded; reading its state earlier would
  // test the initial value.
  ASSERT_TRUE(waitUntil([&] { return autoCheck->isEnabled(); }));
  EXPECT_FALSE(autoCheck->isChecked());
  EXPECT_EQ(labelText(&section, "update_last_check"), "Last update check: never");
  // This version comes from the ReleaseNotes passed in, not from the checker's current version
  // 1.4.0.
  EXPECT_EQ(labelText(&section, "update_release_version"), "This release: 0.1.0");
  autoCheck->click();
  ASSERT_TRUE(waitUntil([&] { return settings.map().value("update_auto_check", false) == true; }));
}

TEST(UpdateTextsTest, LastCheckLine) {
  EXPECT_EQ(lastUpdateCheckText(std::nullopt), "Last update check: never");
  EXPECT_EQ(lastUpdateCheckText(QDateTime(QDate(2026, 12, 31), QTime(9, 5))), "Last update check: Dec 31, 2026 09:05");
}

} // namespace
} // namespace corvane
