/*
 * Checks the texts of the banner for a run that ended early, and the helper that shortens a path
 * to its folder name. The table sends run summaries through runBannerLines and compares headline,
 * detail and resume tooltip, which depend on the standing, the stop reason and the two node
 * counts.
 */
#include "analysis/runs/formats/folder_name.h"
#include "analysis/runs/status/run_banner_lines.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// One run summary and the three texts expected for it; reason is left empty where the run recorded
// no stop reason.
struct Case {
  AnalysisRunStanding standing;
  std::optional<AnalysisStopReason> reason;
  int nodes;
  int open;
  const char* headline;
  const char* detail;
  const char* resumeTooltip;
};

TEST(RunBannerLines, PerStanding) {
  using S = AnalysisRunStanding;
  using R = AnalysisStopReason;
  // A limit stop without a reason reads like a size limit stop. The read limit is the one reason
  // here that changes the resume tooltip and adds a third part to the detail. One node takes the
  // singular, zero open nodes get their own wording, and 1200 is printed without a thousands
  // separator.
  const Case cases[] = {
      {S::interrupted, std::nullopt, 1, 0, "The analysis of shop was interrupted.", "1 node so far · nothing left to look into", "Resume"},
      {S::stoppedByUser, std::nullopt, 14, 3, "The analysis of shop was stopped.", "14 nodes so far · 3 still to look into", "Resume"},
      {S::stoppedAtLimit, R::sizeLimit, 2, 1, "The analysis of shop stopped at the size limit.", "2 nodes so far · 1 still to look into",
       "Resume"},
      {S::stoppedAtLimit, R::requestLimit, 2, 1, "The analysis of shop stopped at the request limit.",
       "2 nodes so far · 1 still to look into", "Resume"},
      {S::stoppedAtLimit, R::timeLimit, 2, 1, "The analysis of shop stopped at the time limit.", "2 nodes so far · 1 still to look into",
       "Resume"},
      {S::stoppedAtLimit, std::nullopt, 2, 1, "The analysis of shop stopped at the size limit.", "2 nodes so far · 1 still to look into",
       "Resume"},
      {S::stoppedAtLimit, R::readLimit, 1200, 40, "The analysis of shop stopped at the read limit.",
       "1200 nodes so far · 40 still to look into · Resume carries on with a larger limit", "Resume with a larger limit"},
  };
  for (const Case& c : cases) {
    AnalysisRunSummary summary;
    // The trailing slash is deliberate input: the headlines must still say "shop" and not an empty
    // name.
    summary.run.rootPath = QStringLiteral("/home/me/work/shop/");
    summary.run.stopReason = c.reason;
    summary.standing = c.standing;
    summary.nodeCount = c.nodes;
    summary.openNodeCount = c.open;
    const RunBannerLines lines = runBannerLines(summary);
    EXPECT_EQ(lines.headline, QString::fromUtf8(c.headline));
    EXPECT_EQ(lines.detail, QString::fromUtf8(c.detail)) << c.headline;
    EXPECT_EQ(lines.resumeTooltip, QString::fromUtf8(c.resumeTooltip)) << c.headline;
  }
}

TEST(RunBannerLines, FolderNameIsTheLastSegmentOfEitherSeparator) {
  EXPECT_EQ(folderBaseName(QStringLiteral("C:\\Users\\me\\shop")), QStringLiteral("shop"));
  EXPECT_EQ(folderBaseName(QStringLiteral("/srv/shop//")), QStringLiteral("shop"));
  EXPECT_EQ(folderBaseName(QStringLiteral("shop")), QStringLiteral("shop"));
  // A path made up of separators alone has no last segment, so it comes back as it is instead of
  // as an empty string.
  EXPECT_EQ(folderBaseName(QStringLiteral("/")), QStringLiteral("/"));
}

} // namespace
} // namespace corvane
