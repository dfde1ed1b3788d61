/*
 * Checks the widgets shown while a model works or fails: the waiting row, the elapsed time, the
 * error box with its details block, and the reasoning section. Widgets are built directly, their
 * parts are found by object name, and clicks are sent to the real buttons. Time comes from a clock
 * function that the test sets, so no test waits for seconds to pass.
 */
#include "ai/map/activity/ui/ai_error_box.h"
#include "ai/map/activity/ui/ai_waiting_row.h"
#include "ai/map/activity/ui/model_activity_elapsed.h"
#include "ai/map/activity/ui/reasoning_view.h"
#include "app/frame/error_details_block.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using namespace std::chrono_literals;

// A fixed start, so expected times can be worked out by adding seconds to it.
const QDateTime runStart = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());

// Searches the whole tree below the parent by object name and gives null when nothing of that name
// and type exists. Several tests use the null to show that a part was never made.
template <typename T = QWidget>
T* child(const QWidget& parent, const char* key) {
  return parent.findChild<T*>(QString::fromLatin1(key));
}

// Asks whether the part would be visible if the parent were, so the answer does not depend on the
// parent being on screen. A missing part counts as not shown.
bool shown(const QWidget& parent, const char* key) {
  const QWidget* found = child(parent, key);
  return found && found->isVisibleTo(&parent);
}

// A row whose clock the test moves.
struct ClockedRow {
  // The clock captures this object, so a ClockedRow must stay where it was made. The member now
  // has its value before this body runs, so the row may read the clock while it is being built.
  explicit ClockedRow(AiWaitingRow::Options options) {
    options.clock = [this] { return now; };
    row = std::make_unique<AiWaitingRow>(std::move(options));
  }
  // The time is set before show, because a row without a given start begins counting when it is
  // shown.
  void showAt(QDateTime at) {
    now = std::move(at);
    row->resize(600, row->sizeHint().height());
    row->show();
  }
  // Calls tick by hand in place of the row's own timer, so the new time is on the label when this
  // returns.
  void moveTo(QDateTime at) {
    now = std::move(at);
    row->tick();
  }
  QString elapsedText() const { return child<QLabel>(*row, "ai-elapsed")->text(); }

  QDateTime now = runStart;
  std::unique_ptr<AiWaitingRow> row;
};

// The first attempt and an unknown one have no note label at all, not an empty one; from the
// second on the text names the attempt and the total.
TEST(AiWaitingRow, AttemptNoteFromTheSecondAttempt) {
  const struct {
    std::optional<int> attempt;
    const char* note;
  } cases[] = {
      {std::nullopt, nullptr},
      {1, nullptr},
      {2, "Reply was not usable \u2014 retrying (attempt 2 of 3)\u2026"},
      {3, "Reply was not usable \u2014 retrying (attempt 3 of 3)\u2026"},
  };
  for (const auto& [attempt, note] : cases) {
    AiWaitingRow row({.status = QStringLiteral("Generating"), .attempt = attempt, .attempts = 3});
    auto* label = child<QLabel>(row, "ai-attempt-note");
    if (!note) {
      EXPECT_EQ(label, nullptr) << attempt.value_or(0);
      continue;
    }
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QString::fromUtf8(note));
  }
}

TEST(AiWaitingRow, NudgesOnlyPastTenSeconds) {
  // The limit itself counts as due: one microsecond less does not, exactly ten seconds does.
  EXPECT_FALSE(slowReplyNudgeDue(9'999'999us));
  EXPECT_TRUE(slowReplyNudgeDue(10'000'000us));

  for (const bool withDiagnostics : {false, true}) {
    SCOPED_TRACE(withDiagnostics ? "with diagnostics" : "without diagnostics");
    int diagnosticsRun = 0;
    ClockedRow clocked({.status = QStringLiteral("Generating"),
                        .diagnostics = withDiagnostics ? std::function<void()>([&] { ++diagnosticsRun; }) : nullptr,
                        .start = runStart});
    // Part seconds are dropped, not rounded, so 9,999 ms reads 0:00:09 and the nudge stays away.
    clocked.showAt(runStart.addMSecs(9'999));
    EXPECT_EQ(clocked.elapsedText(), QStringLiteral("0:00:09"));
    EXPECT_FALSE(shown(*clocked.row, "ai-slow-nudge"));

    clocked.moveTo(runStart.addSecs(10));
    EXPECT_EQ(clocked.elapsedText(), QStringLiteral("0:00:10"));
    ASSERT_TRUE(shown(*clocked.row, "ai-slow-nudge"));
    EXPECT_EQ(child<QLabel>(*clocked.row, "ai-slow-nudge")->text(), QStringLiteral("Still nothing from the server."));
    auto* diagnostics = child<QPushButton>(*clocked.row, "ai-slow-diagnostics-button");
    // The nudge text appears either way; the button exists only when there is a function for it to
    // run.
    EXPECT_EQ(diagnostics != nullptr, withDiagnostics);
    if (diagnostics) {
      EXPECT_EQ(diagnostics->text(), QStringLiteral("Run diagnostics"));
      diagnostics->click();
      EXPECT_EQ(diagnosticsRun, 1);
    }
  }
}

TEST(AiWaitingRow, OneRowFrom420PixelsAndTwoBelow) {
  AiWaitingRow row({.status = QStringLiteral("Generating reply from LLM\u2026")});
  row.show();
  // Runs pending events first so the layout has caught up with the resize. Two widgets share a
  // line when their centres differ by less than the height of the status label, which allows for a
  // button taller than the text.
  const auto sameLine = [&] {
    QApplication::processEvents();
    const QWidget* status = child(row, "ai-status");
    const QWidget* stop = child(row, "ai-stop-button");
    return std::abs(status->geometry().center().y() - stop->geometry().center().y()) < status->height();
  };
  row.resize(420, 80);
  EXPECT_TRUE(row.isOneRow());
  EXPECT_TRUE(sameLine());
  row.resize(419, 80);
  EXPECT_FALSE(row.isOneRow());
  EXPECT_FALSE(sameLine()) << "the time and Stop move to a second row";
  EXPECT_GT(child(row, "ai-stop-button")->geometry().right(), 380) << "at the far end";
  // Widening the row again must bring the single line back, so the change works in both
  // directions.
  row.resize(600, 80);
  EXPECT_TRUE(sameLine());
}

TEST(AiWaitingRow, StopRunsTheStopActionAndSaysWhatItDoes) {
  int stopped = 0;
  AiWaitingRow row({.status = QStringLiteral("s"), .stop = [&] { ++stopped; }});
  auto* stop = child<QPushButton>(row, "ai-stop-button");
  EXPECT_EQ(stop->text(), QStringLiteral("Stop"));
  EXPECT_EQ(stop->toolTip(), QStringLiteral("Stop generating"));
  stop->click();
  EXPECT_EQ(stopped, 1);
}

// A row given a start shows the time since then, 65 seconds as 0:01:05, even though it was only
// just made. Without one it starts at zero when shown, so moving from second 65 to 68 reads
// 0:00:03.
TEST(AiWaitingRow, ARowRebuiltMidRunGoesOnFromTheGivenStart) {
  ClockedRow rebuilt({.status = QStringLiteral("s"), .start = runStart});
  rebuilt.showAt(runStart.addSecs(65));
  EXPECT_EQ(rebuilt.elapsedText(), QStringLiteral("0:01:05"));

  ClockedRow fresh({.status = QStringLiteral("s")});
  fresh.showAt(runStart.addSecs(65));
  EXPECT_EQ(fresh.elapsedText(), QStringLiteral("0:00:00")) << "without a start the time counts from when it is shown";
  fresh.moveTo(runStart.addSecs(68));
  EXPECT_EQ(fresh.elapsedText(), QStringLiteral("0:00:03"));
}

TEST(ModelActivityElapsed, CountsFromItsStartWhileShown) {
  // 3,725 seconds are one hour, two minutes and five seconds. The label stays at zero until show,
  // although the clock is already that far on.
  QDateTime now = runStart.addSecs(3'725);
  ModelActivityElapsed elapsed(runStart, [&] { return now; });
  EXPECT_EQ(elapsed.objectName(), QStringLiteral("model-activity-elapsed"));
  EXPECT_EQ(elapsed.text(), QStringLiteral("0:00:00"));
  elapsed.show();
  EXPECT_EQ(elapsed.text(), QStringLiteral("1:02:05"));
  elapsed.hide();
  now = runStart.addSecs(4'000);
  elapsed.tick();
  EXPECT_EQ(elapsed.text(), QStringLiteral("1:02:05")) << "nothing changes off screen";
}

// The button appears only when the message differs from the raw error. Blank text gets a stock
// message and has nothing more to show, while a refused connection is reworded with label and
// endpoint, so the original is worth offering.
TEST(AiErrorBox, DetailsButtonOnlyWhenTheDetailSaysMore) {
  const struct {
    const char* error;
    const char* message;
    bool button;
  } cases[] = {
      {"something odd happened", "something odd happened", false},
      {"   ", "Unknown error.", false},
      {"SocketException: Connection refused (errno = 111)", "Couldn't reach Ollama at http://127.0.0.1:11434. The service may have stopped.", true},
  };
  for (const auto& [error, message, button] : cases) {
    AiErrorBox box({.errorText = QString::fromUtf8(error), .endpoint = QStringLiteral("http://127.0.0.1:11434"),
                    .label = QStringLiteral("Ollama"), .detailsKey = QStringLiteral("show-details-button")});
    EXPECT_EQ(child<QLabel>(box, "ai-error-message")->text(), QString::fromUtf8(message)) << error;
    EXPECT_EQ(child(box, "show-details-button") != nullptr, button) << error;
  }
}

TEST(AiErrorBox, DetailsToggleAndShowMarkupAsText) {
  // Markup at the front checks that it is kept as text; the 64 KiB after it checks that a huge
  // body does not stretch the box.
  const QString error = QStringLiteral("Connection refused <b>bold</b> <img src=\"file:///etc/passwd\">") + QString(64 * 1024, u'x');
  AiErrorBox box({.errorText = error, .endpoint = QStringLiteral("http://h:1"), .label = QStringLiteral("LM Studio"),
                  .detailsKey = QStringLiteral("pull-details")});
  box.resize(380, 400);
  box.show();
  auto* toggle = child<QPushButton>(box, "pull-details");
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->text(), QStringLiteral("Show details"));
  EXPECT_FALSE(shown(box, "error-details"));
  toggle->click();
  EXPECT_EQ(toggle->text(), QStringLiteral("Hide details"));
  ASSERT_TRUE(shown(box, "error-details"));
  auto* details = child<ErrorDetailsBlock>(box, "error-details");
  EXPECT_TRUE(details->toPlainText().startsWith(QStringLiteral("Connection refused <b>bold</b> <img src=\"file:///etc/passwd\">")));
  EXPECT_LE(details->height(), 220) << "a long body scrolls inside its block";
  EXPECT_GE(details->height(), 96);
  EXPECT_TRUE(details->isReadOnly());
  toggle->click();
  EXPECT_FALSE(shown(box, "error-details"));
  EXPECT_FALSE(box.detailsShown());
}

// The text format is the check that counts here: QLabel returns the same text() whether or not it
// renders the tags.
TEST(AiErrorBox, AMessageQuotingMarkupIsPlainText) {
  AiErrorBox box({.errorText = QStringLiteral("<b>odd</b>"), .detailsKey = QStringLiteral("d")});
  auto* message = child<QLabel>(box, "ai-error-message");
  EXPECT_EQ(message->textFormat(), Qt::PlainText);
  EXPECT_EQ(message->text(), QStringLiteral("<b>odd</b>"));
}

// The middle case shows the share, 180 of 600 or 30 percent. At that share 200 would give 60,
// raised to the floor of 96, and 1440 would give 432, cut to the cap of 220.
TEST(ErrorDetailsBlock, HeightIsAShareOfTheScreenWithinBounds) {
  EXPECT_EQ(ErrorDetailsBlock::heightFor(200), 96);
  EXPECT_EQ(ErrorDetailsBlock::heightFor(600), 180);
  EXPECT_EQ(ErrorDetailsBlock::heightFor(1440), 220);
}

// Until the toggle is clicked, the caller's flag decides whether the section is open. After a
// click the flag is ignored, tried both ways: true does not reopen a section the user shut, and
// false does not shut one the user opened. The text is replaced in either state.
TEST(ReasoningView, KeepsTheUsersToggleWhenItsCallerRebuildsIt) {
  ReasoningView view(QStringLiteral("  thinking\n"), false);
  view.show();
  auto* toggle = child<QToolButton>(view, "reasoning-toggle");
  EXPECT_EQ(toggle->text(), QStringLiteral("Reasoning"));
  EXPECT_EQ(toggle->arrowType(), Qt::DownArrow);
  EXPECT_FALSE(shown(view, "reasoning-text"));

  view.setReasoning(QStringLiteral("thinking more"), true);
  EXPECT_TRUE(view.isExpanded()) << "untouched, it follows its caller";
  EXPECT_EQ(child<QTextEdit>(view, "reasoning-text")->toPlainText(), QStringLiteral("thinking more"));

  toggle->click();
  EXPECT_FALSE(view.isExpanded());
  view.setReasoning(QStringLiteral("<b>still</b> thinking"), true);
  EXPECT_FALSE(view.isExpanded()) << "the user's choice outlives the rebuild";
  EXPECT_FALSE(shown(view, "reasoning-text"));
  toggle->click();
  EXPECT_TRUE(shown(view, "reasoning-text"));
  EXPECT_EQ(toggle->arrowType(), Qt::UpArrow);
  view.setReasoning(QStringLiteral("<b>still</b> thinking"), false);
  EXPECT_TRUE(view.isExpanded());
  EXPECT_EQ(child<QTextEdit>(view, "reasoning-text")->toPlainText(), QStringLiteral("<b>still</b> thinking")) << "shown as written";
}

} // namespace
} // namespace corvane
