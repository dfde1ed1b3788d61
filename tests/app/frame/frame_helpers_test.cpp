/*
 * Pins the results of small pure helpers with worked values: dialog heights and size limits,
 * duration and date text, and paths shortened to a character limit or a pixel width.
 */
#include "app/frame/dialog_sizing.h"
#include "app/frame/path_text.h"
#include "app/log/time_text.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using namespace std::chrono_literals;

TEST(DialogSizingTest, HeightFollowsTheScreen) {
  EXPECT_DOUBLE_EQ(computeDialogHeight({1000, 800}), 600);
  EXPECT_DOUBLE_EQ(computeDialogHeight({1000, 480}), 416);  // height - 64 caps the minimum
  // On this narrow screen the result equals 0.94 * (800 - 64).
  EXPECT_DOUBLE_EQ(computeDialogHeight({500, 800}), 691.84);
  // Taking 64 from 60 would go below zero, so the full height is expected instead.
  EXPECT_DOUBLE_EQ(computeDialogHeight({1000, 60}), 60);
  EXPECT_DOUBLE_EQ(computeDialogHeight({1920, 1200}), 700);
  const SizeConstraints normal{{400, 300}, {800, 600}};
  EXPECT_EQ(fitDialogToScreen(normal, false, {1280, 720}), normal);
  EXPECT_EQ(fitDialogToScreen(normal, true, {1280, 720}), (SizeConstraints{{1280, 720}, {1280, 720}}));
}

TEST(TimeTextTest, DurationsAndDates) {
  EXPECT_EQ(formatDurationHms(3725s), "1:02:05");
  // Negative durations are held at zero, and the 999 ms two lines down are dropped, not rounded up
  // to 46 s.
  EXPECT_EQ(formatDurationHms(-5s), "0:00:00");
  EXPECT_EQ(formatDurationHms(7s), "0:00:07");
  EXPECT_EQ(formatDurationHms(12h + 3min + 45s + 999ms), "12:03:45");
  ASSERT_TRUE(tryParseDateTime("2026-12-27T06:30:16Z").has_value());
  EXPECT_EQ(tryParseDateTime("2026-12-27T06:30:16.250Z")->time().msec(), 250);
  EXPECT_FALSE(tryParseDateTime("yesterday").has_value());
  EXPECT_FALSE(tryParseDateTime("").has_value());
}

TEST(PathTextTest, ShortenPath) {
  struct Case {
    const char* path;
    const char* home;
    int limit;
    const char* expected;
  };
  // The huge limit leaves only the home replacement at work, which must match a whole folder name:
  // /home/anna is not under /home/ann. With small limits, leading folders give way first:
  // "~/…/c/deep/file.txt" has 19 characters and fits 20, but for 18 the "c" goes too, leaving 17.
  // A lone long name is cut in the middle, and at a limit of 2 it comes back whole.
  const Case cases[] = {
      {"/home/ann/projects/corvane", "/home/ann", 1048576, "~/projects/corvane"},
      {"/home/ann/", "/home/ann/", 1048576, "~/"},
      {"/home/ann", "/home/ann", 1048576, "~"},
      {"/home/anna/x", "/home/ann", 1048576, "/home/anna/x"},
      {"/abc/x", "/abc", 1048576, "~/x"},
      {"/ab/x", "/ab", 1048576, "/ab/x"},  // a home under 4 characters stays
      {"/home/ann/a/b/c/deep/file.txt", "/home/ann", 20, "~/\u2026/c/deep/file.txt"},
      {"/home/ann/a/b/c/deep/file.txt", "/home/ann", 18, "~/\u2026/deep/file.txt"},
      {"C:\\Users\\ann\\a\\b\\report.docx", "", 18, "C:\\\u2026\\b\\report.docx"},
      {"C:\\Users\\ann\\a\\b\\report.docx", "", 17, "C:\\\u2026\\report.docx"},
      {"/averyveryverylongfoldername", "", 11, "/aver\u2026rname"},
      {"/averyveryverylongfoldername", "", 2, "/averyveryverylongfoldername"},
  };
  for (const auto& c : cases) EXPECT_EQ(shortenPath(c.path, c.home, c.limit), QString::fromUtf8(c.expected)) << c.path;
}

TEST(PathTextTest, FitPathToWidthKeepsTheLongestFormThatFits) {
  const QFont font(QStringLiteral("DejaVu Sans"), 10);
  const QFontMetricsF metrics(font);
  const QString path = QStringLiteral("/home/ann/projects/corvane/src/model/layout");
  EXPECT_EQ(fitPathToWidth(path, "/home/ann", font, 1.0, 10000), "~/projects/corvane/src/model/layout");
  // The width is measured with the same font that is passed in, so the test holds even if Qt
  // substitutes another family.
  const qreal width = metrics.horizontalAdvance(QStringLiteral("~/\u2026/model/layout")) + 1;
  const QString fitted = fitPathToWidth(path, "/home/ann", font, 1.0, width);
  EXPECT_EQ(fitted, QString::fromUtf8("~/\u2026/model/layout"));
  // Nothing fits in one pixel, so the result falls back to the form shortened to 8 characters.
  EXPECT_EQ(fitPathToWidth(path, "/home/ann", font, 1.0, 1), shortenPath(path, "/home/ann", 8));
}

} // namespace
} // namespace corvane
