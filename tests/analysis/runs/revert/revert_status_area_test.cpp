/*
 * Runs the status area's revert against the fixture's database, with code standing in for the user
 * at the preview. A revert is a coroutine that waits for its dialog, so the helpers pump events by
 * hand: start the revert, settle until the dialog is up, answer it, settle again, then read the
 * recorded result. The tests judge both the text handed back and what reached the undo history and
 * the nodes table.
 */
#include "analysis/runs/revert/revert_texts.h"
#include "analysis/runs/revert/ui/revert_from_status_area.h"
#include "analysis/runs/revert/ui/revert_preview_dialog.h"
#include "held_engine_stand_in.h"
#include "revert_command_fixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

QCoro::Task<> recordAnswer(QCoro::Task<std::optional<QString>> reverting, std::optional<std::optional<QString>>* result) {
  std::optional<QString> answer = co_await reverting;
  *result = answer;
}

void settle() {
  // Repaints and coroutine resumptions can queue further events, hence several rounds.
  // processEvents leaves deferred deletions pending, so these are sent explicitly.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class RevertStatusAreaTest : public RevertCommandFixture {
 protected:
  // Presses Revert, starts the revert and lets `answer` deal with the preview; what it gave.
  std::optional<QString> pressRevert(const std::function<void(RevertPreviewDialog&)>& answer) {
    // The outer optional is empty until the coroutine ends; the inner one is empty when the revert
    // has no reason to show.
    std::optional<std::optional<QString>> result;
    QCoro::Task<> recording = recordAnswer(revertFromStatusArea(actions(), "m", "s", screen.get()), &result);
    settle();
    // With no preview up, `answer` is not called, which is why the answers holding ADD_FAILURE
    // pass when the revert stops earlier.
    if (auto* dialog = screen ? screen->findChild<RevertPreviewDialog*>() : nullptr) answer(*dialog);
    settle();
    EXPECT_TRUE(result.has_value()) << "the revert did not finish";
    return result.value_or(QStringLiteral("unfinished"));
  }
  static void press(RevertPreviewDialog& dialog, const char* button) { dialog.findChild<QPushButton*>(button)->click(); }

  std::unique_ptr<QWidget> screen = std::make_unique<QWidget>();
};

TEST_F(RevertStatusAreaTest, ThePreviewShowsThePlanOfTheLatestRunAndOnlyRevertPushesIt) {
  QString shown;
  EXPECT_EQ(pressRevert([&](RevertPreviewDialog& dialog) {
              shown = dialog.findChild<QLabel*>("ca_revert_removes")->text();
              press(dialog, "ca_revert_cancel");
            }),
            std::nullopt);
  EXPECT_EQ(shown, "Removes 4 nodes the Architecture analysis of shop added, with what was written on them.");
  EXPECT_FALSE(history().canUndo());

  EXPECT_EQ(pressRevert([](RevertPreviewDialog& dialog) { press(dialog, "ca_revert_confirm"); }), std::nullopt);
  EXPECT_EQ(history().nextUndoLabel(), "Revert analysis of shop");
  EXPECT_EQ(count("nodes", "id IN ('x', 'x1', 'x2', 'y')"), 0);

  // Without a plan the button says why.
  EXPECT_EQ(pressRevert([](RevertPreviewDialog&) { ADD_FAILURE() << "no preview without a plan"; }),
            revert_text::alreadyReverted);
}

TEST_F(RevertStatusAreaTest, AGoingRunIsStoppedFirstAndAScreenThatWentRevertsNothing) {
  auto engine = std::make_shared<HeldEngineStandIn>(kRun, "m", "s");
  current.take(engine);
  engine->start();
  EXPECT_EQ(pressRevert([](RevertPreviewDialog&) { ADD_FAILURE() << "no preview for a going run"; }),
            revert_text::stopFirst);
  // Without this drop the next press would again be told to stop the run first.
  current.drop(engine.get());

  // Destroys the parent, and with it the preview, while the revert still waits for an answer.
  EXPECT_EQ(pressRevert([&](RevertPreviewDialog&) { screen.reset(); }), std::nullopt);
  EXPECT_FALSE(history().canUndo());
  EXPECT_EQ(count("nodes", "id = 'x'"), 1);
}

} // namespace
} // namespace corvane::test
