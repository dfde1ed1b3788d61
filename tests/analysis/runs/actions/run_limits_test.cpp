/*
 * Checks how an analysis depth becomes a set of limits, and how such limits are then fitted to a
 * prepared project. The first test goes through the lens table without a project; the second
 * prepares a real folder before it asks for the adjusted limits.
 */
#include "analysis/engine/folder/local_file_system.h"
#include "analysis/runs/actions/run_limits.h"
#include "project_fixture.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using namespace std::chrono_literals;

TEST(RunLimitsTest, TheDepthGivesItsLevelsUnderEveryLens) {
  const std::pair<AnalysisDepth, std::int64_t> depths[] = {
      {AnalysisDepth::overview, 1}, {AnalysisDepth::standard, 2}, {AnalysisDepth::deep, 3}};
  for (const LensInfo& lens : lensTable())
    for (const auto& [depth, levels] : depths) {
      EXPECT_EQ(maxLevelForDepth(depth, lens.lens), levels) << lens.label.toStdString();
      AnalysisLimits expected;
      // Only the level is set, so the equality below also shows that limitsForDepth leaves the
      // other fields at their defaults, which the lines after it pin to numbers.
      expected.maxLevel = levels;
      EXPECT_EQ(limitsForDepth(depth, lens.lens), expected);
      EXPECT_EQ(expected.maxAttempts, 2);
      EXPECT_EQ(expected.maxHardFailuresInARow, 3);
      EXPECT_EQ(expected.maxChildrenPerNode, 12);
      EXPECT_FALSE(expected.readBudgetBytes);
      EXPECT_FALSE(expected.runBudget);
    }
}

// The read budget a run goes with is what the prepared sandbox lets the whole run read, not the
// much smaller budget of one request.
TEST(RunLimitsTest, ForTheLensTheLevelIsCutAndAMissingReadBudgetIsTheSandboxAllowance) {
  testing::ProjectFixture fixture;
  fixture.write("src/a.ts", "a\n");
  AnalysisProject project(fixture.root(), localFileSystem(), true, 49'152, 600s, AnalysisLens::features);
  ASSERT_TRUE(test::awaitTask(project.prepare(nullptr)).ready());

  AnalysisLimits deep;
  deep.maxLevel = 5;
  deep.maxAttempts = 4;
  const AnalysisLimits adjusted = limitsForLens(project, deep);
  EXPECT_EQ(adjusted.maxLevel, 3);
  EXPECT_EQ(adjusted.maxAttempts, 4);
  EXPECT_EQ(adjusted.readBudgetBytes, 4'194'304);

  AnalysisLimits own;
  own.maxLevel = 2;
  own.readBudgetBytes = 1'000;
  own.runBudget = 90s;
  // Level 2 is within what the lens has and the read budget is already set, so nothing may change;
  // comparing the whole struct covers the run budget too.
  EXPECT_EQ(limitsForLens(project, own), own);
}

} // namespace
} // namespace corvane
