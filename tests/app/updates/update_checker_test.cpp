/*
 * Tests the update path from reading the feed to handing an installer to the launcher, against a
 * local https server with prepared answers. The fixture owns the server, the settings, the clock
 * and the install channel, and makes a checker that uses all four. The check tests compare the
 * result, the stored settings and the number of requests, which tells a stored answer from a
 * fetched one. The download tests first obtain an offer from a check and then pass it with the
 * same checker to downloadInstaller.
 */
#include "app/log/errors.h"
#include "app/updates/installer_download.h"
#include "app/updates/update_checker.h"
#include "support/loopback_http_server.h"
#include "support/await_task.h"
#include "support/sealed_settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

const QByteArray kInstaller = QByteArray(200000, 'x') + "installer body";
const QString kWindowsName = QStringLiteral("corvane-windows-setup.exe");

QString digestOf(const QByteArray& bytes) { return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()); }

// The default asset address is relative, so the checker has to resolve it against the feed's base.
QByteArray feedJson(const QString& version, const QString& sha, const QString& assetUrl = "files/setup.exe") {
  Json feed = {{"version", version.toStdString()},
               {"notes", "## New\nFaster maps."},
               {"assets", Json::array({{{"name", kWindowsName.toStdString()}, {"url", assetUrl.toStdString()}, {"sha256", sha.toStdString()}}})}};
  return QByteArray::fromStdString(feed.dump());
}

class RecordingLauncher : public InstallerLauncher {
 public:
  QStringList launched;
  QByteArray contents;
  // The file is read during the call, so the test sees the bytes as they were at launch, whatever
  // happens to the file later.
  bool launchInstaller(const QString& path) override {
    launched << path;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) contents = file.readAll();
    return true;
  }
};

// The checker reads the clock and channel through callbacks, so a test can change either one on an
// existing checker. Those callbacks point back to the fixture, so a checker must not outlive it.
class UpdateCheckerTest : public ::testing::Test {
 protected:
  test::LoopbackHttpServer server{true};
  test::SealedSettings settings;
  QDateTime now = QDateTime(QDate(2026, 12, 31), QTime(10, 0), Qt::UTC);
  InstallChannel channel = InstallChannel(QStringLiteral("cdn"));

  std::unique_ptr<UpdateChecker> makeChecker(const QString& base = {}) {
    auto options = UpdateChecker::defaultOptions();
    options.currentVersion = QStringLiteral("1.4.0");
    options.builtInFeedBase = base.isEmpty() ? server.baseUrl() + "feed" : base;
    // Fixed to the Windows name, so the tests do not depend on the platform they run on.
    options.acceptedInstallerNames = {kWindowsName};
    options.channel = [this] { return channel; };
    options.now = [this] { return now; };
    // Makes the client accept the certificate of the local server.
    options.http.tls = server.clientTls();
    options.http.connectTimeout = 1500ms;
    options.http.receiveTimeout = 1500ms;
    // Short limits keep the timeout case from holding up the test run.
    options.downloadTimeout = 1500ms;
    return std::make_unique<UpdateChecker>(settings.tracked, options);
  }
};

TEST_F(UpdateCheckerTest, NewerVersionIsOfferedWithItsNotesAndInstaller) {
  // The leading "v" is dropped, so the result below says 1.5.0. The digest "abc" is only passed
  // along, since a check does not verify it.
  server.respond("/feed/latest.json", {200, "application/json", feedJson("v1.5.0", "abc")});
  auto checker = makeChecker();
  const auto result = test::awaitTask(checker->checkGuarded(true));
  EXPECT_TRUE(result.available);
  EXPECT_EQ(result.currentVersion.value_or(""), "1.4.0");
  EXPECT_EQ(result.latestVersion.value_or(""), "1.5.0");
  EXPECT_EQ(result.notesMarkdown.value_or(""), "## New\nFaster maps.");
  EXPECT_EQ(result.assetName.value_or(""), kWindowsName);
  // The base gains its "/" before the relative asset address is resolved.
  EXPECT_EQ(result.assetUrl.value_or(""), server.baseUrl() + "feed/files/setup.exe");
  EXPECT_EQ(result.sha256.value_or(""), "abc");
  EXPECT_EQ(result.feedBaseUrl.value_or(""), server.baseUrl() + "feed/");
  EXPECT_FALSE(result.lacksInstaller());
  EXPECT_EQ(server.userAgents().value(0), "corvane-updater");
  EXPECT_EQ(settings.map()["update_cached_latest_version"], "1.5.0");
  EXPECT_EQ(settings.map()["update_cached_asset_name"], kWindowsName.toStdString());
  EXPECT_EQ(settings.map()["update_last_checked_at"], "2026-12-31T10:00:00.000Z");
  EXPECT_EQ(settings.map()["update_cached_notes_version"], "1.5.0");
}

TEST_F(UpdateCheckerTest, AManifestLongerThanOneMebibyteIsNotReadToTheEnd) {
  // The text around the padding takes 30 bytes, so this body is 30 bytes over 1 MiB. The second
  // one, with 64 fewer bytes of padding, ends 34 bytes below it.
  const QByteArray padded = R"({"version":"1.5.0","notes":")" + QByteArray(1024 * 1024, 'x') + R"("})";
  server.respond("/feed/latest.json", {200, "application/json", padded});
  auto checker = makeChecker();
  EXPECT_FALSE(test::awaitTask(checker->checkGuarded(true)).available);
  const QByteArray justUnder = R"({"version":"1.5.0","notes":")" + QByteArray(1024 * 1024 - 64, 'x') + R"("})";
  server.respond("/feed/latest.json", {200, "application/json", justUnder});
  EXPECT_TRUE(test::awaitTask(checker->checkGuarded(true)).available);
}

TEST_F(UpdateCheckerTest, StoredAnswerIsTrustedForSixHoursUnlessForced) {
  server.respond("/feed/latest.json", {200, "application/json", feedJson("1.5.0", "abc")});
  auto checker = makeChecker();
  const auto first = test::awaitTask(checker->check(true));
  ASSERT_TRUE(first.available);
  ASSERT_EQ(server.requestedPaths().size(), 1);
  ASSERT_TRUE(settings.written());

  now = now.addSecs(5 * 3600);
  auto stored = test::awaitTask(checker->check(false));
  ASSERT_TRUE(checker->storedAnswer(settings.map()).has_value()) << settings.map().dump();
  EXPECT_TRUE(stored.available);
  // The feed's base is not part of the stored answer, so its absence shows where this result came
  // from.
  EXPECT_FALSE(stored.feedBaseUrl.has_value());
  EXPECT_EQ(server.requestedPaths().size(), 1);

  now = now.addSecs(3600);  // exactly six hours: still fresh
  test::awaitTask(checker->check(false));
  EXPECT_EQ(server.requestedPaths().size(), 1);
  // One millisecond past six hours the stored answer is stale, and the second request goes out.
  now = now.addMSecs(1);
  test::awaitTask(checker->check(false));
  EXPECT_EQ(server.requestedPaths().size(), 2);
  // The answer was renewed just now, yet a forced check still asks the server.
  test::awaitTask(checker->check(true));
  EXPECT_EQ(server.requestedPaths().size(), 3);
}

TEST_F(UpdateCheckerTest, SkippedVersionStaysSilentUntilReset) {
  server.respond("/feed/latest.json", {200, "application/json", feedJson("1.5.0", "abc")});
  auto checker = makeChecker();
  // Skipped before the check, so the answer is stored without its asset, as the null name below
  // shows.
  test::awaitTask(checker->skipVersion("1.5.0"));
  const auto skipped = test::awaitTask(checker->check(true));
  EXPECT_FALSE(skipped.available);
  EXPECT_EQ(skipped.latestVersion.value_or(""), "1.5.0");
  EXPECT_TRUE(settings.map()["update_cached_asset_name"].is_null());

  EXPECT_FALSE(test::awaitTask(checker->check(false)).available);
  EXPECT_EQ(server.requestedPaths().size(), 1);  // answered from the stored answer

  // Resetting removes the key itself. The stored answer still names 1.5.0 but has no asset to
  // offer, which makes it unusable.
  test::awaitTask(checker->resetSkippedVersion());
  EXPECT_FALSE(settings.map().contains("update_skip_version"));
  EXPECT_TRUE(test::awaitTask(checker->check(false)).available);  // the stored asset is empty: online
  EXPECT_EQ(server.requestedPaths().size(), 2);
}

TEST_F(UpdateCheckerTest, UpToDateAndBrokenFeedsAreNotAvailable) {
  auto checker = makeChecker();
  server.respond("/feed/latest.json", {200, "application/json", feedJson("1.4.0", "abc")});
  const auto same = test::awaitTask(checker->check(true));
  EXPECT_FALSE(same.available);
  EXPECT_EQ(same.latestVersion.value_or(""), "1.4.0");
  // An answer with no newer version is not stored.
  EXPECT_FALSE(settings.written());

  // A body that is not JSON, or JSON that is not an object, quietly means no update. A version of
  // the wrong type and a server error are thrown instead, and check() passes them on to the
  // caller.
  server.respond("/feed/latest.json", {200, "text/plain", "<html>maintenance</html>"});
  EXPECT_FALSE(test::awaitTask(checker->check(true)).available);
  server.respond("/feed/latest.json", {200, "application/json", "[1, 2]"});
  EXPECT_FALSE(test::awaitTask(checker->check(true)).available);
  server.respond("/feed/latest.json", {200, "application/json", R"({"version": 15})"});
  EXPECT_THROW(test::awaitTask(checker->check(true)), FormatException);
  server.respond("/feed/latest.json", {500, "text/plain", "down"});
  EXPECT_THROW(test::awaitTask(checker->check(true)), HttpClientException);
  EXPECT_FALSE(settings.written());
}

TEST_F(UpdateCheckerTest, WronglyTypedStoredValueCountsAsAbsent) {
  server.respond("/feed/latest.json", {200, "application/json", feedJson("1.5.0", "abc")});
  // Neither value has the type its key needs. The check must carry on as if nothing were skipped
  // and use the built-in feed.
  settings.store({{"update_skip_version", 42}, {"update_feed_url", Json::array()}});
  auto checker = makeChecker();
  EXPECT_TRUE(test::awaitTask(checker->check(true)).available);
}

TEST_F(UpdateCheckerTest, ChannelPinnedVersionAndMissingInstaller) {
  channel = InstallChannel::forId("snap");
  // The channel's own entry wins over the top-level 1.5.0, and its key matches "snap" regardless
  // of case.
  server.respond("/feed/latest.json",
                 {200, "application/json", R"({"version": "1.5.0", "notes": "n", "channels": {"SNAP": "v1.6.0"}})"});
  auto checker = makeChecker();
  const auto result = test::awaitTask(checker->check(true));
  EXPECT_TRUE(result.available);
  EXPECT_EQ(result.latestVersion.value_or(""), "1.6.0");
  // The "x" tells a missing value from an empty one: the notes must be present and empty.
  EXPECT_EQ(result.notesMarkdown.value_or("x"), "");  // notes belong to the default line
  EXPECT_TRUE(result.lacksInstaller());
}

TEST_F(UpdateCheckerTest, ASecondCheckWhileOneRunsAnswersAtOnce) {
  // The slow answer keeps the first check waiting while the second one is made.
  server.respond("/feed/latest.json", {200, "application/json", feedJson("1.5.0", "abc"), 100ms, 3});
  auto checker = makeChecker();
  auto first = checker->checkGuarded(true);  // runs until it waits for the server
  const auto second = test::awaitTask(checker->checkGuarded(true));
  EXPECT_TRUE(second.alreadyRunning);
  EXPECT_FALSE(second.available);
  // The second caller gets a bare result without versions, so it must look at alreadyRunning
  // before anything else.
  EXPECT_FALSE(second.currentVersion.has_value());
  EXPECT_TRUE(test::awaitTask(std::move(first)).available);
  EXPECT_FALSE(checker->isChecking());
}

TEST_F(UpdateCheckerTest, PlainHttpFeedIsRefused) {
  auto checker = makeChecker("http://updates.example.com/feed");
  EXPECT_THROW(test::awaitTask(checker->check(true)), HttpClientException);

  // Not even to this computer: an update is fetched over https only.
  test::LoopbackHttpServer plain{false};
  plain.respond("/feed/latest.json", {200, "application/json", feedJson("1.5.0", "abc")});
  checker = makeChecker(plain.baseUrl() + "feed");
  // EXPECT_THROW cannot look inside the exception, and the reason matters here: the refusal must
  // be for cleartext, not for some failed connection.
  try {
    test::awaitTask(checker->check(true));
    ADD_FAILURE() << "a plain http feed was fetched";
  } catch (const HttpClientException& error) {
    EXPECT_EQ(error.reason(), HttpFailureReason::cleartext);
  }
  // The refusal comes before any connection is opened.
  EXPECT_EQ(plain.connections(), 0);
}

// The download, verify and start path, with the accepted name of a platform that has an installer.
class InstallerDownloadTest : public UpdateCheckerTest {
 protected:
  // Replaces the checker and forces a check. The download tests use the result together with this
  // checker, so a new offer must come before each use of a new digest.
  UpdateCheckResult offer(const QString& sha) {
    server.respond("/feed/latest.json", {200, "application/json", feedJson("1.5.0", sha)});
    checker = makeChecker();
    return test::awaitTask(checker->check(true));
  }
  // Counts folders in the shared temporary directory, where earlier runs may have left some, so
  // compare it with a count taken beforehand and not with zero.
  static int leftoverFolders() {
    return int(QDir(QDir::tempPath()).entryList({"corvane-update-*"}, QDir::Dirs).size());
  }
  std::unique_ptr<UpdateChecker> checker;
  RecordingLauncher launcher;
};

TEST_F(InstallerDownloadTest, VerifiedInstallerReachesTheLauncher) {
  // toHex() gives lower case, so the upper-case digest shows that the comparison ignores case.
  const auto result = offer(digestOf(kInstaller).toUpper());
  server.respond("/feed/files/setup.exe", {200, "application/octet-stream", kInstaller, 5ms, 4});
  QList<qint64> progress;
  const auto outcome = test::awaitTask(downloadInstaller(*checker, result, CancelToken::create(),
                                                        [&](qint64 received, qint64) { progress << received; }, launcher));
  EXPECT_TRUE(outcome.ok);
  ASSERT_EQ(launcher.launched.size(), 1);
  EXPECT_EQ(QFileInfo(launcher.launched[0]).fileName(), kWindowsName);
  EXPECT_TRUE(QFileInfo(launcher.launched[0]).absolutePath().contains("corvane-update-"));
  EXPECT_EQ(launcher.contents, kInstaller);
  EXPECT_FALSE(progress.isEmpty());
  // After a successful launch the folder stays, as the installer still needs its file, so the test
  // removes it.
  QDir(QFileInfo(launcher.launched[0]).absolutePath()).removeRecursively();
}

TEST_F(InstallerDownloadTest, FailuresLeaveNothingBehind) {
  const int before = leftoverFolders();
  struct Case {
    const char* name;
    QString sha;
    test::CannedResponse response;
    bool cancelEarly;
    const char* message;
  };
  const Case cases[] = {
      {"wrong digest", digestOf("something else"), {200, "application/octet-stream", kInstaller}, false,
       "Downloaded installer failed integrity verification (SHA-256 mismatch)."},
      {"cancelled", digestOf(kInstaller), {200, "application/octet-stream", kInstaller, 200ms, 10}, true,
       "Update download cancelled."},
      {"timed out", digestOf(kInstaller), {.silent = true}, false,
       "Update download failed: the download timed out (the update server may be unreachable)."},
      {"server error", digestOf(kInstaller), {404, "text/plain", "gone"}, false, "Update download failed: The server answered 404."},
  };
  for (const auto& c : cases) {
    const auto result = offer(c.sha);
    // Set after the offer, on another path than the feed, so only the download meets the failing
    // answer.
    server.respond("/feed/files/setup.exe", c.response);
    auto cancel = CancelToken::create();
    // The cancel comes while the slow answer is still under way. The timer holds its own copy of
    // the token pointer, so it does not depend on the variable in this loop.
    if (c.cancelEarly) QTimer::singleShot(250, [cancel] { cancel->cancel("user_cancelled"); });
    const auto outcome = test::awaitTask(downloadInstaller(*checker, result, cancel, {}, launcher));
    EXPECT_FALSE(outcome.ok) << c.name;
    EXPECT_EQ(outcome.message, c.message) << c.name;
    // Compared after each case, so a folder left behind is blamed on the case that left it.
    EXPECT_EQ(leftoverFolders(), before) << c.name;
  }
  // Not even the complete file with the wrong digest may be started.
  EXPECT_TRUE(launcher.launched.isEmpty());
}

TEST_F(InstallerDownloadTest, NothingIsDownloadedWithoutADigestOrOnAManagedChannel) {
  // An empty digest leaves nothing to verify against, so the offer counts as having no installer.
  auto result = offer("");
  auto outcome = test::awaitTask(downloadInstaller(*checker, result, CancelToken::create(), {}, launcher));
  EXPECT_EQ(outcome.message, "No installer is available for this platform in the latest release.");
  channel = InstallChannel::forId("snap");
  result = offer("abc");
  outcome = test::awaitTask(downloadInstaller(*checker, result, CancelToken::create(), {}, launcher));
  EXPECT_EQ(outcome.message, "This copy was installed from Snap Store. Update it with: sudo snap refresh corvane");
  // The result still stems from the check made as "snap". The message names the new channel, so
  // downloadInstaller asks for the channel at the time of the call.
  channel = InstallChannel("myrepo", "My repository");
  outcome = test::awaitTask(downloadInstaller(*checker, result, CancelToken::create(), {}, launcher));
  EXPECT_EQ(outcome.message, "This copy was installed from My repository, which manages updates for it.");
  // All three refusals came before the installer was requested.
  EXPECT_FALSE(server.requestedPaths().contains("/feed/files/setup.exe"));
}

} // namespace
} // namespace corvane
