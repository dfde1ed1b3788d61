#include "app/log/log.h"
#include "app/shell/exit_sequence.h"
#include "platform/window_manager.h"
#include "runtimes/app_closing.h"
#include "runtimes/exit_unload.h"

#include <QCoroTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvane {
// This program logs debug lines: the phases are written at that level.
const char kBuildLogLevel[] = "debug";

namespace {

// Changes to close prevention are recorded too, so a sequence that touched it would no longer
// match the expected lists.
class RecordingWindowManager : public WindowManager {
 public:
  QStringList calls;
  void ensureInitialized() override {}
  void setTitle(const QString&) override {}
  QString title() const override { return {}; }
  void setPreventClose(bool prevent) override { calls << (prevent ? "prevent" : "allow"); }
  void hide() override { calls << "hide"; }
  void destroy() override { calls << "destroy"; }
};

// Counts the call before it suspends, so others can tell that an unload has begun while it is
// still waiting. The failure comes only after the wait, from inside the resumed coroutine.
class SlowUnloader : public ExitModelUnloader {
 public:
  int calls = 0;
  bool fail = false;
  QCoro::Task<> unloadModelsOnExit() override {
    ++calls;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(30);
    co_await timer;
    if (fail) throw std::runtime_error("runtime went away");
  }
};

// A timer of zero length still needs the event loop, so awaiting this gives pending events a turn.
QCoro::Task<> nextTurn() {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(0);
  co_await timer;
}

// Flushes first, since the lines are read straight from the file, and cuts the 13 characters of
// time so that they can be compared.
QStringList phaseLines(const QString& path) {
  Log::flush();
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  QStringList phases;
  for (const auto& line : QString::fromUtf8(file.readAll()).split('\n')) {
    if (line.contains("[exit] phase done")) phases << line.mid(13);
  }
  return phases;
}

TEST(ExitSequenceTest, PhasesRunOnceInOrderAndAreTimedFromTheFirstRequest) {
  QTemporaryDir dir;
  ASSERT_TRUE(Log::openSink(dir.filePath("app.log")));
  RecordingWindowManager window;
  AppClosingState closing;
  SlowUnloader unloader;
  QList<bool> closingShownBeforeUnload;
  ExitSequence exit(
      window, closing, unloader,
      [&] {
        // Called twice. Before the unload the app is closing and the count is 0, which gives true;
        // after hiding the count is 1, which gives false.
        closingShownBeforeUnload << (closing.isClosing() && unloader.calls == 0);
        return nextTurn();
      },
      [&] { window.calls << QString("end downloads after %1 unload").arg(unloader.calls); });

  auto first = exit.onCloseRequested();
  // The first request is suspended at this point. Both tasks must finish, yet one unload and one
  // destroy show that the second joined the running sequence instead of starting another.
  auto second = exit.onCloseRequested();  // while the first runs
  QCoro::waitFor(second);
  QCoro::waitFor(first);

  EXPECT_EQ(closingShownBeforeUnload, (QList<bool>{true, false}));  // painted, then after hiding
  EXPECT_EQ(unloader.calls, 1);
  EXPECT_EQ(window.calls, (QStringList{"end downloads after 1 unload", "hide", "destroy"}));

  const QStringList phases = phaseLines(dir.filePath("app.log"));
  ASSERT_EQ(phases.size(), 4);
  static const QRegularExpression kPhase(QStringLiteral("^D \\[exit\\] phase done phase=(\\w+) took=(\\d+)ms$"));
  QStringList names;
  // Each time is measured from the first request and not from the phase before, so the values may
  // repeat but never fall.
  int previous = -1;
  for (const auto& line : phases) {
    const auto m = kPhase.match(line);
    ASSERT_TRUE(m.hasMatch()) << line.toStdString();
    names << m.captured(1);
    EXPECT_GE(m.captured(2).toInt(), previous);
    previous = m.captured(2).toInt();
  }
  EXPECT_EQ(names, (QStringList{"closing", "painted", "unloaded", "hidden"}));
  EXPECT_GE(previous, 20);  // the unload's 30 ms wait is inside the measured time (timers may fire early)
}

TEST(ExitSequenceTest, FailedUnloadStillDestroysTheWindow) {
  RecordingWindowManager window;
  AppClosingState closing;
  SlowUnloader unloader;
  unloader.fail = true;
  // The last callback, which ends downloads, may be left out.
  ExitSequence exit(window, closing, unloader, nextTurn);
  QCoro::waitFor(exit.onCloseRequested());
  EXPECT_EQ(window.calls, (QStringList{"hide", "destroy"}));
  EXPECT_TRUE(exit.isClosing());
}

} // namespace
} // namespace corvane
