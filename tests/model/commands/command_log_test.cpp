/*
 * Pushes commands through a map's undo history and checks which lines reach the log file and which
 * stay out of it. The suite opens one sink; SetUp notes the file's size as an offset and logText()
 * reads from there to the end. Both flush first, because a line still waiting to be written would
 * otherwise land on the wrong side of the offset or be missed.
 */
#include "commands_fixture.h"
#include "scripted_command.h"

#include "app/log/errors.h"
#include "app/log/log.h"
#include "model/commands/command_batch.h"
#include "model/commands/step_refusal.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace corvane {
// Debug lines are what this test reads.
const char kBuildLogLevel[] = "debug";
} // namespace corvane

namespace corvane::test {
namespace {

// The log has one sink for the life of the process, as the application does, so the tests of
// this suite share it and each reads only what was written after it began.
class CommandLogTest : public CommandsFixture {
 protected:
  static void SetUpTestSuite() {
    // Static, so that the directory outlives this call: QTemporaryDir removes its directory when
    // destroyed, while the sink stays open for all the tests.
    static QTemporaryDir logDirectory;
    logPath = logDirectory.filePath("commands.log");
    ASSERT_TRUE(Log::openSink(logPath));
  }
  void SetUp() override {
    Log::flush();
    logStart = QFileInfo(logPath).size();
  }
  QString logText() {
    Log::flush();
    QFile file(logPath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    file.seek(logStart);
    return QString::fromUtf8(file.readAll());
  }
  static inline QString logPath;
  qint64 logStart = 0;
  QStringList journal;
};

TEST_F(CommandLogTest, HistoryStepsAndBatchFailuresWriteTheirLines) {
  for (int i = 0; i < 101; ++i) history().push(scripted("step", journal));
  QList<EditCommandPtr> four;
  for (int i = 0; i < 4; ++i) four.append(scripted("part", journal));
  history().push(std::make_shared<CommandBatch>("Four", four));
  history().undo();
  // The second of three parts throws, which gives the batch lines their step=2, of=3 and failed=1.
  history().push(std::make_shared<CommandBatch>(
      "Three", QList<EditCommandPtr>{scripted("one", journal),
                                     scripted("two", journal, [] { throw StateError(QStringLiteral("injected")); }),
                                     scripted("three", journal)}));

  const QString log = logText();
  // count() matches substrings, so "parts=1" would also count a batch of ten or more parts; the
  // batches here have four and three.
  EXPECT_EQ(log.count("[cmd] command run verb=push parts=1"), 101) << log.toStdString();
  EXPECT_EQ(log.count("[cmd] command run verb=push parts=4"), 1);
  EXPECT_EQ(log.count("[cmd] command run verb=undo parts=4"), 1);
  EXPECT_TRUE(log.contains("[batch] step failed phase=execute step=2 of=3")) << log.toStdString();
  EXPECT_TRUE(log.contains("[batch] finished with failures phase=execute failed=1 of=3"));
  EXPECT_TRUE(log.contains("[cmd] database work failed"));
}

TEST_F(CommandLogTest, ARefusedStepIsLoggedAtDebugLevelOnly) {
  history().push(scripted("refused", journal, [] { throw StepRefusal(QStringLiteral("Not now.")); }));
  const QString log = logText();
  EXPECT_TRUE(log.contains("[cmd] step refused")) << log.toStdString();
  EXPECT_FALSE(log.contains("[cmd] database work failed")) << log.toStdString();
  // The refusal's own message must not reach the file.
  EXPECT_FALSE(log.contains("Not now.")) << log.toStdString();
}

} // namespace
} // namespace corvane::test
