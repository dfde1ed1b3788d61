/*
 * Drives the connection diagnostics card in two ways: mostly by handing it ready-made states
 * through showState(), and at the end by letting it follow a real connection test against a
 * loopback server. The fixture supplies the parent window, the message bar and counters behind the
 * retry and fix actions. Visible buttons, headlines and stage rows are then compared with what
 * each phase allows. Child widgets are looked up again after a new state, since the card may have
 * replaced them.
 */
#include "ai/providers/ai_client.h"
#include "ai/providers/diagnostics/connection_test.h"
#include "ai/providers/ui/connection_diagnostics_card.h"
#include "app/frame/clamped_text.h"
#include "app/frame/message_bar.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>

#include "support/loopback_http_server.h"
#include "diagnostics_states.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace std::chrono_literals;

namespace {

using Status = LlmDiagnosticStatus;
using Stage = LlmDiagnosticStage;
using Phase = LlmDiagnosticPhase;

// Builds a state whose stages have no details: diagnosticsState() turns an empty string into an
// empty optional. Statuses are given in stage order.
ConnectionTestState stateOf(Phase phase, const QList<Status>& statuses) {
  QList<std::pair<Status, QString>> stages;
  for (const Status status : statuses) stages.append({status, QString()});
  return test::diagnosticsState(phase, stages);
}

// Names of the card's own buttons that are not hidden inside it, sorted so that the layout order
// does not matter. isVisibleTo() also works while the card's window is not shown.
QStringList buttonKeys(QWidget& card) {
  QStringList keys;
  for (auto* button : card.findChildren<QPushButton*>())
    if (button->objectName().startsWith("diagnostics-") && button->isVisibleTo(&card)) keys << button->objectName();
  keys.sort();
  return keys;
}

// Member order matters. The card uses the members above it and is a child of `screen`, so it is
// declared last and destroyed first; otherwise `screen` would try to delete a member object.
struct CardTest : ::testing::Test {
  // No services are needed, because the fixture's tests pass states to the card directly and never
  // run this one.
  ConnectionTest test{ConnectionTestServices{}};
  QWidget screen;
  MessageBarHost messages{&screen};
  int retries = 0;
  int fixes = 0;
  ConnectionDiagnosticsCard card{test, {.retry = [this] { ++retries; }, .fix = [this] { ++fixes; }}, &messages, &screen};

  QString text(const char* key) { return card.findChild<QLabel*>(QString::fromUtf8(key))->text(); }
};

} // namespace

TEST_F(CardTest, HiddenWhileIdleAndOnlyCancelWhileRunning) {
  // With the parent shown, isVisible() reflects the card's own choice to hide.
  screen.show();
  EXPECT_FALSE(card.isVisible());
  card.showState(stateOf(Phase::running, {Status::passed, Status::running, Status::pending, Status::pending}));
  EXPECT_TRUE(card.isVisible());
  EXPECT_EQ(buttonKeys(card), QStringList{"diagnostics-cancel-button"});
  EXPECT_EQ(text("diagnostics-headline"), "Testing connection…");
  // The helper sets 65432 ms. That is 65 whole seconds, or 1 minute and 5 seconds, and the
  // remaining 432 ms are dropped.
  EXPECT_EQ(text("diagnostics-elapsed"), "0:01:05");
  // The second status is the running one and belongs to auth, so the progress mark must sit in
  // that row and not in the pending model row.
  EXPECT_TRUE(card.findChild<QWidget*>("diagnostic-stage-auth")->findChild<QWidget*>("diagnostic-stage-progress"));
  EXPECT_FALSE(card.findChild<QWidget*>("diagnostic-stage-model")->findChild<QWidget*>("diagnostic-stage-progress"));
  EXPECT_TRUE(card.findChild<QWidget*>("diagnostic-stage-model")->findChild<QWidget*>("diagnostic-status-pending"));

  ConnectionTestState passed = stateOf(Phase::passed, QList<Status>(4, Status::passed));
  passed.stages[0].detail = "12 ms";
  card.showState(passed);
  EXPECT_EQ(buttonKeys(card), (QStringList{"diagnostics-copy-button", "diagnostics-retry-button"}));
  EXPECT_EQ(text("diagnostics-headline"), "Connection OK");
  EXPECT_EQ(text("diagnostics-sample-reply"), "The server answered with the selected model.");
  EXPECT_EQ(card.findChild<QWidget*>("diagnostic-stage-endpoint")->findChild<QLabel*>("diagnostic-stage-detail")->text(), "12 ms");
  card.findChild<QPushButton*>("diagnostics-retry-button")->click();
  EXPECT_EQ(retries, 1);

  // A default state is the idle one and must hide the card again, even after a result was shown.
  card.showState(ConnectionTestState{});
  EXPECT_FALSE(card.isVisible());
}

TEST_F(CardTest, FailuresNameTheFaultAndOfferItsFix) {
  const struct {
    LocalRuntimeFault fault;
    const char* headline;
    // Null means that no fix button may appear for this fault.
    const char* fix;
  } cases[] = {
      {LocalRuntimeFault::none, "Connection failed", nullptr},
      {LocalRuntimeFault::notInstalled, "Ollama is not installed", "Install Ollama"},
      {LocalRuntimeFault::notRunning, "Ollama is not running", "Start Ollama"},
      {LocalRuntimeFault::modelNotDownloaded, "llama3.2:3b is not downloaded", "Download llama3.2:3b"},
  };
  for (const auto& c : cases) {
    ConnectionTestState failed = stateOf(Phase::failed, {Status::failed, Status::notChecked, Status::notChecked, Status::notChecked});
    failed.runtimeFault = c.fault;
    failed.failedStage = Stage::endpoint;
    failed.userMessage = "Cannot reach it.";
    failed.technicalDetail = "HttpClientException: connection refused";
    card.showState(failed);
    EXPECT_EQ(text("diagnostics-headline"), c.headline);
    auto* fix = card.findChild<QPushButton*>("diagnostics-fix-runtime-button");
    EXPECT_EQ(bool(fix), bool(c.fix)) << c.headline;
    if (fix) {
      // The accessible name carries the full label, whereas the visible text is drawn by a
      // ClampedText child that may shorten it.
      EXPECT_EQ(fix->accessibleName(), c.fix);
      fix->click();
    }
    EXPECT_TRUE(card.findChild<QPushButton*>("diagnostics-show-details-button"));
    // The auth stage has no detail in the state, yet a stage that was not checked still gets a
    // detail label.
    EXPECT_TRUE(card.findChild<QWidget*>("diagnostic-stage-auth")->findChild<QLabel*>("diagnostic-stage-detail"));
  }
  // Of the four cases, three offer a fix and each was clicked once.
  EXPECT_EQ(fixes, 3);

  // A long model name takes two lines at most, the second cut with an ellipsis.
  screen.resize(360, 800);
  // The card sits in no layout, so resizing `screen` does not resize it.
  card.resize(360, 800);
  screen.show();
  ConnectionTestState missing = stateOf(Phase::failed, {Status::passed, Status::passed, Status::failed, Status::notChecked});
  missing.runtimeFault = LocalRuntimeFault::modelNotDownloaded;
  missing.model = "hf.co/some-publisher/an-extremely-long-model-name-that-goes-on-and-on-Q4_K_M-instruct-2025-edition-with-extras";
  card.showState(missing);
  QCoreApplication::processEvents();
  auto* lines = card.findChild<QPushButton*>("diagnostics-fix-runtime-button")->findChild<ClampedText*>();
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->shownLines().size(), 2);
  // 0x2026 is the single ellipsis character, not three dots.
  EXPECT_TRUE(lines->shownLines().last().endsWith(QChar(0x2026)));

  ConnectionTestState same = stateOf(Phase::failed, {Status::passed, Status::passed, Status::failed, Status::notChecked});
  same.userMessage = "Model \"m\" is not available on this server. It lists no models at all.";
  same.technicalDetail = same.userMessage;
  card.showState(same);
  EXPECT_FALSE(card.findChild<QPushButton*>("diagnostics-show-details-button")) << "a detail equal to the message";
  same.technicalDetail = QString();
  card.showState(same);
  EXPECT_FALSE(card.findChild<QPushButton*>("diagnostics-show-details-button")) << "an empty detail";

  // Only retry is given here, so a fault that would otherwise offer a fix must show no button.
  ConnectionDiagnosticsCard withoutFix(test, {.retry = [] {}});
  ConnectionTestState notRunning = stateOf(Phase::failed, {Status::failed, Status::notChecked, Status::notChecked, Status::notChecked});
  notRunning.runtimeFault = LocalRuntimeFault::notRunning;
  withoutFix.showState(notRunning);
  EXPECT_FALSE(withoutFix.findChild<QPushButton*>("diagnostics-fix-runtime-button")) << "no fix without the host's action";
}

TEST_F(CardTest, TicksKeepOpenDetailsAndCopyReportFillsTheClipboard) {
  screen.resize(600, 700);
  screen.show();
  ConnectionTestState failed = stateOf(Phase::failed, {Status::passed, Status::failed, Status::notChecked, Status::notChecked});
  failed.userMessage = "The API key was refused.";
  failed.technicalDetail = "HttpClientException: 401";
  card.showState(failed);
  card.findChild<QPushButton*>("diagnostics-show-details-button")->click();
  // Only the elapsed time differs from the state before. Had the card rebuilt its rows, the opened
  // toggle would be back at its initial, closed state.
  failed.elapsed += 500ms;
  card.showState(failed);
  EXPECT_EQ(card.findChild<QPushButton*>("diagnostics-show-details-button")->text(), "Hide details")
      << "a change of the time alone keeps the rows";

  // Emptied first so that text left from earlier cannot satisfy the check below.
  QApplication::clipboard()->clear();
  card.findChild<QPushButton*>("diagnostics-copy-button")->click();
  // `failed` already includes the added 500 ms, so the report has to come from the latest state,
  // not from the first one shown.
  EXPECT_EQ(QApplication::clipboard()->text(), connectionTestReport(failed));
  EXPECT_EQ(messages.currentMessage(), "Copied");
}

TEST(ConnectionDiagnosticsCard, FollowsTheTestAndCancelsIt) {
  test::LoopbackHttpServer server(false);
  // The two-second delay holds the reply back, which keeps the test running until the cancel
  // click.
  server.respond("/v1/models", {.body = R"({"data":[]})", .headerDelay = 2s});
  ConnectionTestServices services;
  services.client = [] { return std::shared_ptr<const AiClient>(AiClient::create(AiSettings::defaults(), {})); };
  ConnectionTest test(services);
  // No callbacks are given, so cancelling has to work through the test object itself. The card
  // exists before the run starts and must pick up the change.
  ConnectionDiagnosticsCard card(test, {});
  test.runConnectionTest(AiSettings::defaults().copyWith({.baseUrl = server.baseUrl() + "v1", .model = QStringLiteral("m"),
                                                          .providerId = QStringLiteral("ollama")}));
  EXPECT_EQ(card.shown().phase, Phase::running);
  EXPECT_EQ(card.findChild<QLabel*>("diagnostics-headline")->text(), "Testing connection…");
  card.findChild<QPushButton*>("diagnostics-cancel-button")->click();
  // No events are processed between the click and these checks, so both the test and the card must
  // change at once.
  EXPECT_EQ(test.state().phase, Phase::canceled);
  EXPECT_EQ(card.findChild<QLabel*>("diagnostics-headline")->text(), "Test canceled");
  EXPECT_EQ(card.findChild<QWidget*>("diagnostic-stage-endpoint")->findChild<QLabel*>("diagnostic-stage-detail")->text(), "Not checked");
}
