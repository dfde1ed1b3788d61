/*
 * Starts coroutines that nobody awaits and reads the log file to see what became of them. A task
 * that throws must leave an error line and its stack there while the program carries on, and a
 * task that succeeds must leave the file empty.
 */
#include "app/log/errors.h"
#include "app/log/fire_and_forget.h"
#include "app/log/log.h"

#include <QCoroTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Suspends before it throws, so the exception rises from the event loop, when the caller's frame
// has long moved on.
QCoro::Task<> failLater(bool* reached) {
  QTimer timer;
  timer.start(5);
  co_await timer;
  *reached = true;
  throw FormatException(QStringLiteral("bad reply"), 12);
}

TEST(FireAndForgetTest, EscapingExceptionIsLoggedWithItsStackAndTheProcessGoesOn) {
  QTemporaryDir dir;
  ASSERT_TRUE(Log::openSink(dir.filePath("app.log")));
  bool reached = false;
  fireAndForget(failLater(&reached));
  EXPECT_FALSE(reached);  // still waiting on its timer

  QEventLoop loop;
  // The loop runs for 200 ms, well beyond the task's 5 ms timer, so the failure is logged before
  // the loop quits.
  QTimer::singleShot(200, &loop, &QEventLoop::quit);
  loop.exec();
  ASSERT_TRUE(reached);

  Log::flush();
  QFile file(dir.filePath("app.log"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_GE(lines.size(), 2);
  // Dropping 13 characters removes the time and the space after it. The count 26 is the length of
  // "FormatException: bad reply", 15 + 2 + 9.
  EXPECT_EQ(lines[0].mid(13),
            "E [uncaught] unhandled asynchronous error err=FormatException offset=12 (<message withheld: 26c>)");
  EXPECT_TRUE(lines[1].mid(13).startsWith("E     #0 ")) << lines[1].toStdString();
  for (int i = 2; i < lines.size(); ++i) EXPECT_TRUE(lines[i].startsWith("    #")) << lines[i].toStdString();
}

TEST(FireAndForgetTest, TaskThatSucceedsLogsNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(Log::openSink(dir.filePath("app.log")));
  bool done = false;
  fireAndForget([](bool* flag) -> QCoro::Task<> {
    *flag = true;
    co_return;
  }(&done));
  // The task runs at once up to its first suspension, and this one has none, so the flag is
  // already set without an event loop.
  EXPECT_TRUE(done);
  Log::flush();
  EXPECT_EQ(QFile(dir.filePath("app.log")).size(), 0);
}

} // namespace
} // namespace corvane
