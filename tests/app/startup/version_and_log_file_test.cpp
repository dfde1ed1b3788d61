/*
 * Checks how the version label is put together and how the log file of a start is named, created,
 * pruned and headed. The log tests seed a temporary support folder, call openLogFile with a fixed
 * start time and then read back what is on disk. The two failure tests pass their own error stream
 * instead, and look for an empty result and the message written there.
 */
#include "app/log/log.h"
#include "app/startup/log_file.h"
#include "app/startup/version_label.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace corvane {
namespace {

// Any pre-release suffix is cut from the version, but only a "test" suffix earns the "(test)"
// mark, so "2.0.0-beta.1" with build 7 gives "2.0.0+7". White space is removed from the build, and
// a blank build adds no "+".
TEST(VersionLabelTest, BuildNumberAndTestMark) {
  struct Case {
    const char* version;
    const char* build;
    const char* label;
  };
  const Case cases[] = {
      {"1.4.0-test.3", "12", "1.4.0+12 (test)"}, {"1.4.0", "12", "1.4.0+12"},  {"2.0.0", "", "2.0.0"},
      {"2.0.0-beta.1", "7", "2.0.0+7"},          {"2.0.0", " 3 4 ", "2.0.0+34"}, {"2.0.0-test.1", "  ", "2.0.0 (test)"},
  };
  for (const auto& c : cases) EXPECT_EQ(versionLabel({c.version, c.build}), c.label) << c.version << "+" << c.build;
}

TEST(LogFileTest, NameCarriesTheStartTimeWithoutColons) {
  EXPECT_EQ(logFileName(QDateTime(QDate(2026, 12, 27), QTime(6, 30, 16, 512))), "app-2026-12-27T06-30-16.log");
}

// ASSERT_TRUE returns from the enclosing function, so this helper has to return void, and a
// failure here does not stop the calling test.
void touch(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(LogFileTest, KeepsTheNewestTwentyAndWritesTheHeader) {
  QTemporaryDir support;
  const QString logs = support.filePath("logs");
  QDir().mkpath(logs);
  const QDateTime first(QDate(2026, 1, 1), QTime(8, 0, 0));
  // One file a minute from 08:00 to 08:24, so the order by name is also the order by age.
  for (int i = 0; i < 25; ++i) touch(QDir(logs).filePath(logFileName(first.addSecs(i * 60))));
  // These two do not match app-*, so pruning must leave them alone.
  touch(QDir(logs).filePath("notes.txt"));
  touch(QDir(logs).filePath("crash.log"));

  const QDateTime start(QDate(2026, 2, 1), QTime(9, 5, 3, 42));
  const auto path = openLogFile(support.path(), start);
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(QFileInfo(*path).fileName(), "app-2026-02-01T09-05-03.log");

  const QStringList remaining = QDir(logs).entryList({"app-*"}, QDir::Files, QDir::Name);
  // 25 old files and the new one make 26. Keeping 20 removes 08:00 to 08:05, which leaves 08:06 as
  // the first.
  ASSERT_EQ(remaining.size(), 20);
  EXPECT_EQ(remaining.first(), logFileName(first.addSecs(6 * 60)));  // the six oldest are gone
  EXPECT_TRUE(QFile::exists(QDir(logs).filePath("notes.txt")));
  EXPECT_TRUE(QFile::exists(QDir(logs).filePath("crash.log")));

  QFile file(*path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3);
  // The first 13 characters are the time of day with milliseconds and a space, as in "09:05:03.042
  // ".
  EXPECT_EQ(lines[0].mid(13), "I === Corvane app startup 2026-02-01T09:05:03.042 ===");
  EXPECT_TRUE(lines[1].mid(13).startsWith("I platform : linux ")) << lines[1].toStdString();
  EXPECT_EQ(lines[2].mid(13), "I loglevel : info");
}

TEST(LogFileTest, SecondStartInTheSameSecondAppends) {
  QTemporaryDir support;
  const QString logs = support.filePath("logs");
  QDir().mkpath(logs);
  const QDateTime start(QDate(2026, 3, 1), QTime(10, 0, 0, 100));
  {
    QFile earlier(QDir(logs).filePath(logFileName(start)));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("10:00:00.001 I earlier run\n");
  }
  // 10:00:00.600 falls in the same second as the earlier run, and names carry no milliseconds, so
  // both starts share one file.
  const auto path = openLogFile(support.path(), start.addMSecs(500));
  ASSERT_TRUE(path.has_value());
  QFile file(*path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(text.startsWith("10:00:00.001 I earlier run\n"));
  EXPECT_TRUE(text.contains("=== Corvane app startup"));
}

TEST(LogFileTest, FailureWritesOneLineToStandardErrorAndLeavesNoSink) {
  QTemporaryDir support;
  touch(support.filePath("logs"));  // a file where the folder should be
  std::FILE* errors = std::tmpfile();
  const auto path = openLogFile(support.path(), QDateTime::currentDateTime(), errors);
  EXPECT_FALSE(path.has_value());
  EXPECT_FALSE(Log::hasSink());
  // The stream stands at its end after the write, so it must be rewound before reading.
  std::rewind(errors);
  char first[256] = {};
  ASSERT_NE(std::fgets(first, sizeof first, errors), nullptr);
  EXPECT_STREQ(first, "corvane: log init failed: PathAccessException\n");
  std::fclose(errors);
}

TEST(LogFileTest, NoApplicationSupportFolderIsAFailure) {
  std::FILE* errors = std::tmpfile();
  EXPECT_FALSE(openLogFile(QString(), QDateTime::currentDateTime(), errors).has_value());
  std::rewind(errors);
  char first[256] = {};
  ASSERT_NE(std::fgets(first, sizeof first, errors), nullptr);
  EXPECT_STREQ(first, "corvane: log init failed: PathNotFoundException\n");
  std::fclose(errors);
}

} // namespace
} // namespace corvane
