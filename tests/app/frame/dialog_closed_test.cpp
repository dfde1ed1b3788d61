/*
 * Checks that waiting for a dialog ends with its result when it closes, and with the fallback -1
 * when it is destroyed first.
 */
#include "app/frame/dialog_closed.h"

#include "support/await_task.h"

#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace corvane {
namespace {

QCoro::Task<int> askForAnswer(QDialog* dialog) {
  co_return co_await closedDialogResult(dialog, [](QDialog& shown) { return shown.result(); }, -1);
}

TEST(DialogClosedTest, HandsBackWhatTheClosedDialogHolds) {
  QWidget window;
  auto* dialog = new QDialog(&window);
  // A zero timer fires only once the event loop runs, so the dialog closes during the wait and not
  // before it.
  QTimer::singleShot(0, dialog, [dialog] { dialog->done(7); });
  EXPECT_EQ(test::awaitTask(askForAnswer(dialog)), 7);
}

TEST(DialogClosedTest, ADialogDestroyedWithItsParentStillEndsTheWait) {
  auto window = std::make_unique<QWidget>();
  auto* dialog = new QDialog(window.get());
  QTimer::singleShot(0, [&window] { window.reset(); });
  EXPECT_EQ(test::awaitTask(askForAnswer(dialog)), -1);
}

} // namespace
} // namespace corvane
