/*
 * Pins down the wording of the estimate shown for a run, and of the two ranges it contains. The
 * first tests compare whole sentences from estimateRun for a depth, limits, pace and file count.
 * The later ones call the duration and component formatters directly, with ends that meet, swap or
 * cross a unit.
 */
#include "analysis/runs/formats/run_estimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvane {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Follows the duration only when there is no usable pace; a measured pace leaves it out.
const QString kFirstGuess = QStringLiteral(" — a first guess: this model has not been timed on this machine yet");
const QString kStop = QStringLiteral(". You can stop at any point and keep what has been found.");

// Unusable paces (zero, negative, infinite, not a number) must give the very sentence of a missing
// pace, so they share noPace240. The two slowest cases share slowest240 because the pace is
// capped. With no files the sentence ignores the pace altogether, so even the untimed case carries
// no first-guess remark.
TEST(RunEstimateTest, SentencesWordForWord) {
  const QString standard240 = QStringLiteral("Standard depth over ~240 files: roughly 20–110 components, ");
  const QString noPace240 = standard240 + QStringLiteral("4–20 minutes") + kFirstGuess + kStop;
  const QString slowest240 = standard240 + QStringLiteral("over an hour (6–14 hours)") + kStop;
  const struct {
    const char* name;
    AnalysisDepth depth;
    std::optional<double> pace;
    qint64 files;
    QString sentence;
  } cases[] = {
      {"no files", AnalysisDepth::deep, 30, 0,
       QStringLiteral("No source files were found here, so there is little to map. You can stop at any point and keep what "
                      "has been found.")},
      {"a negative count is no files", AnalysisDepth::standard, std::nullopt, -4,
       QStringLiteral("No source files were found here, so there is little to map. You can stop at any point and keep what "
                      "has been found.")},
      {"240 files, not timed", AnalysisDepth::standard, std::nullopt, 240, noPace240},
      {"240 files at 30 s", AnalysisDepth::standard, 30, 240, standard240 + QStringLiteral("3–7 minutes") + kStop},
      {"3,000 files deep at 45 s", AnalysisDepth::deep, 45, 3'000,
       QStringLiteral("Deep depth over ~3,000 files: roughly 85–1,110 components, 15 minutes to 1.5 hours") + kStop},
      {"one file", AnalysisDepth::standard, std::nullopt, 1,
       QStringLiteral("Standard depth over 1 file: roughly 1–3 components, 1–5 minutes") + kFirstGuess + kStop},
      {"overview of 240 files", AnalysisDepth::overview, std::nullopt, 240,
       QStringLiteral("Overview depth over ~240 files: roughly 5–11 components, 1–4 minutes") + kFirstGuess + kStop},
      {"a pace of 0 is no pace", AnalysisDepth::standard, 0, 240, noPace240},
      {"a negative pace is no pace", AnalysisDepth::standard, -1, 240, noPace240},
      {"an infinite pace is no pace", AnalysisDepth::standard, kInfinity, 240, noPace240},
      {"a pace that is no number is no pace", AnalysisDepth::standard, std::nan(""), 240, noPace240},
      {"5,000 s a request counts as 3,600", AnalysisDepth::standard, 5'000, 240, slowest240},
      {"3,600 s a request", AnalysisDepth::standard, 3'600, 240, slowest240},
      {"below a second counts as one", AnalysisDepth::standard, 0.2, 240, standard240 + QStringLiteral("about a minute") + kStop},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(estimateRun(c.depth, AnalysisLimits{}, c.pace, c.files).sentence, c.sentence);
  }
}

// With two children per node both ends of the range come to 7, so one number is printed instead of
// a range. With none allowed only the root is left, which also needs the singular word.
TEST(RunEstimateTest, FewerChildrenPerNodeMakeASmallerMap) {
  AnalysisLimits two;
  two.maxChildrenPerNode = 2;
  EXPECT_EQ(estimateRun(AnalysisDepth::standard, two, 30, 240).sentence,
            QStringLiteral("Standard depth over ~240 files: roughly 7 components, 2–3 minutes") + kStop);
  AnalysisLimits none;
  none.maxChildrenPerNode = 0;
  EXPECT_EQ(estimateRun(AnalysisDepth::deep, none, 30, 240).sentence,
            QStringLiteral("Deep depth over ~240 files: roughly 1 component, 1–2 minutes") + kStop);
}

// Each end is rounded before the two are compared, so 110 and 130 minutes both become 2 hours and
// give one figure. A low end under an hour stays in minutes: 58 gives 55, not 60. From an hour on
// the text opens with "over an hour", and from a low end of 24 hours only "over a day" remains.
TEST(RunEstimateTest, DurationTexts) {
  // Rounds instead of truncating, since a product such as 18.7 times 60,000 may land just below
  // the whole millisecond count.
  const auto minutes = [](double m) { return qint64(std::llround(m * 60'000)); };
  const struct {
    double low;
    double high;
    const char* text;
  } cases[] = {
      {0.5, 1.4, "about a minute"},
      {4, 18.7, "4–20 minutes"},
      {5.2, 4.9, "about 5 minutes"},
      {20, 80, "20 minutes to 1.5 hours"},
      {1, 70, "1 minute to 1 hour"},
      {58, 200, "55 minutes to 3 hours"},
      {70, 2'000, "over an hour (1 hour to more than a day)"},
      {150, 2'000, "over an hour (2.5 hours to more than a day)"},
      {90, 200, "over an hour (1.5–3 hours)"},
      {110, 130, "over an hour (about 2 hours)"},
      {61, 62, "over an hour"},
      {360, 1'440, "over an hour (6–24 hours)"},
      {1'440, 1'440, "over a day"},
      {1'500, 9'000, "over a day"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(formatDurationRange(minutes(c.low), minutes(c.high)), QString::fromUtf8(c.text));
  }
}

// The ends may come in either order and are rounded first: 20 and 22 both give 20, hence a single
// number. Zero is raised to 1, since a map has at least its root.
TEST(RunEstimateTest, ComponentRanges) {
  const struct {
    qint64 low;
    qint64 high;
    const char* text;
  } cases[] = {
      {1, 1, "1 component"},       {19, 19, "19 components"},   {21, 21, "20 components"},
      {99, 99, "100 components"},  {111, 111, "110 components"}, {21, 111, "20–110 components"},
      {111, 21, "20–110 components"}, {20, 22, "20 components"}, {0, 0, "1 component"},
      {85, 1'111, "85–1,110 components"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(formatComponentRange(c.low, c.high), QString::fromUtf8(c.text));
  }
}

} // namespace
} // namespace corvane
