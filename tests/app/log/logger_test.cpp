/*
 * Tests the log from the formatting of a single line up to a file shared by eight threads. The
 * first tests call pure helpers for line shape, home folder masking and the minimum level. The
 * others open the sink, write, flush and read the file back, and they cover a killed process,
 * writes made before the sink exists, stack traces and parallel writers. The sink opens once per
 * process, so each test that opens it needs a process where no other test has done so.
 */
#include "app/log/errors.h"
#include "app/log/log.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace corvane {
namespace {

// Removes only one final line break, so a stray blank line in the log shows up as an extra entry
// and breaks the callers' counts.
QStringList fileLines(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(file.readAll());
  EXPECT_FALSE(text.contains(u'\r'));
  if (text.endsWith(u'\n')) text.chop(1);
  return text.isEmpty() ? QStringList{} : text.split(u'\n');
}

// The time is 12 characters, as in 09:05:03.042, and one space follows it.
QString withoutTime(const QString& line) { return line.mid(13); }

TEST(LoggerTest, LineShapeHasPaddedTimeLabelAndSpacedFields) {
  EXPECT_EQ(Log::formatLine(QTime(9, 5, 3, 42), LogLevel::info, "[db] opened"), "09:05:03.042 I [db] opened");
  EXPECT_EQ(Log::formatLine(QTime(23, 59, 59, 999), LogLevel::error, "x"), "23:59:59.999 E x");
  EXPECT_EQ(Log::renderText("[db] opened", {}), "[db] opened");
  EXPECT_EQ(Log::renderText("[db] opened", {PathLogField("path"), CountLogField("n", 3)}), "[db] opened path=<path> n=3");
  EXPECT_EQ(levelLabel(LogLevel::debug), u'D');
  EXPECT_EQ(levelLabel(LogLevel::warn), u'W');
}

TEST(LoggerTest, HomeFolderIsWrittenAsTilde) {
  struct Case {
    const char* home;
    const char* text;
    const char* expected;
  };
  // Matching ignores case and treats both slash directions alike. It works on a plain prefix, so
  // Anna under the home folder Ann becomes ~a. A bare drive root is not replaced, the dot in a.b
  // matches only a dot, and spaces around the home value are trimmed.
  const Case cases[] = {
      {"C:\\Users\\Ann", "C:\\Users\\Ann\\notes", "~\\notes"},
      {"C:\\Users\\Ann", "c:/users/ann/notes", "~/notes"},
      {"C:\\Users\\Ann", "C:\\Users\\Anna", "~a"},
      {"C:\\", "C:\\notes", "C:\\notes"},
      {"/home/ann", "open /home/ann/maps and /HOME/ANN", "open ~/maps and ~"},
      {"/home/a.b", "/home/axb", "/home/axb"},
      {"  /home/ann  ", "/home/ann/x", "~/x"},
  };
  for (const auto& c : cases) EXPECT_EQ(Log::redactHome(c.text, c.home), c.expected) << c.home << " " << c.text;
}

TEST(LoggerTest, ShippedBuildDropsDebug) { EXPECT_EQ(Log::minimumLevel(), LogLevel::info); }

// Run in a process of its own: the sink opens once per process.
TEST(LoggerDeathTest, ALineIsInTheOwnerOnlyFileEvenWhenTheProcessIsKilledRightAfterWritingIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  QTemporaryDir dir;
  // The child runs this test again from the start: it takes the parent's file from the
  // environment instead of a folder of its own.
  const char* kInherited = "CORVANE_TEST_KILLED_LOG";
  // The parent finds the variable unset and uses its own folder, then exports the path. The child,
  // started afterwards, finds it set and writes to the file the parent will read.
  const QString path = qEnvironmentVariableIsSet(kInherited) ? qEnvironmentVariable(kInherited) : dir.filePath("app.log");
  qputenv(kInherited, path.toLocal8Bit());
  // SIGKILL cannot be handled, so no destructor or exit hook gets to write the line later; it must
  // have left the process by the time write returned. If the sink fails to open, the child exits
  // with code 3, which does not count as killed by the signal. The umask of 022 would still let
  // others read a new file, so the owner-only mode has to come from the log itself.
  EXPECT_EXIT(
      {
        ::umask(022);
        if (!Log::openSink(path)) std::_Exit(3);
        Log::write("runApp   : starting");
        std::raise(SIGKILL);
      },
      ::testing::KilledBySignal(SIGKILL), "");
  const QStringList lines = fileLines(path);
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(withoutTime(lines.first()), "I runApp   : starting");
  // Qt reports the current user's rights beside the owner's, so four flags are expected; equality
  // rules out rights for group and others.
  EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

TEST(LoggerTest, WritesBeforeTheSinkVanishAndLaterOnesReachTheFileInOrder) {
  QTemporaryDir dir;
  const QString path = dir.filePath("app.log");
  EXPECT_FALSE(Log::hasSink());
  Log::write("[test] before sink");
  Log::flush();  // completes at once without a sink
  ASSERT_TRUE(Log::openSink(path));
  // A second open is refused, and later lines keep going to the first file.
  EXPECT_FALSE(Log::openSink(dir.filePath("other.log")));

  Log::debug("[test] hidden");
  Log::write("[test] hidden too", {}, LogLevel::debug);
  Log::write("[test] plain");
  Log::warn("[test] warned", {CountLogField("n", 1)});
  // The trailing blank lines of the stack are dropped, leaving three frames. The first frame gets
  // a time and level of its own, and the others follow as bare indented lines.
  Log::error("[test] failed", {IdLogField("map", "m1")}, std::make_exception_ptr(StateError("x")), "#0 a\n#1 b\n#2 c\n\n");
  Log::error("[test] no trace", {}, nullptr, "   \n ");
  Log::flush();

  const QStringList lines = fileLines(path);
  // Seven lines are the plain one, the warning, the failure, its three frames and the last error,
  // whose blank stack and null exception add nothing.
  ASSERT_EQ(lines.size(), 7);
  static const QRegularExpression kTime(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d [DIWE] "));
  EXPECT_TRUE(kTime.match(lines[0]).hasMatch());
  EXPECT_EQ(withoutTime(lines[0]), "I [test] plain");
  EXPECT_EQ(withoutTime(lines[1]), "W [test] warned n=1");
  EXPECT_EQ(withoutTime(lines[2]), "E [test] failed map=m1 err=StateError (<message withheld: 13c>)");
  EXPECT_EQ(withoutTime(lines[3]), "E     #0 a");
  EXPECT_EQ(lines[4], "    #1 b");
  EXPECT_EQ(lines[5], "    #2 c");
  EXPECT_EQ(withoutTime(lines[6]), "E [test] no trace");
}

TEST(LoggerTest, LinesFromWorkersStayWholeAndInOrderPerThread) {
  QTemporaryDir dir;
  const QString path = dir.filePath("app.log");
  ASSERT_TRUE(Log::openSink(path));
  constexpr int kThreads = 8, kLines = 500;
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) {
        Log::write("[test] line", {CountLogField("t", t), CountLogField("i", i)});
        // Each worker flushes six times, at 0, 97 and so on up to 485, so flushes overlap with
        // writes from other threads.
        if (i % 97 == 0) Log::flush();
      }
    });
  }
  // Joining before the last flush makes sure all 4000 lines have been handed over before the file
  // is read.
  for (auto& w : workers) w.join();
  Log::flush();
  const QStringList lines = fileLines(path);
  ASSERT_EQ(lines.size(), kThreads * kLines);
  // Holds the next expected number for each thread. Lines of different threads may mix freely, but
  // within one thread a lost, repeated or swapped line breaks the count.
  std::vector<int> next(kThreads, 0);
  static const QRegularExpression kShape(QStringLiteral("^\\S+ I \\[test\\] line t=(\\d+) i=(\\d+)$"));
  for (const auto& line : lines) {
    const auto m = kShape.match(line);
    ASSERT_TRUE(m.hasMatch()) << line.toStdString();
    const int t = m.captured(1).toInt();
    EXPECT_EQ(m.captured(2).toInt(), next[t]++);
  }
}

} // namespace
} // namespace corvane
