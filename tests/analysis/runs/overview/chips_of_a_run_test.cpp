#include "analysis/runs/journal/analysis_providers.h"
#include "analysis/runs/journal/current_analysis.h"
#include "analysis/runs/overview/analysis_chips.h"
#include "app/log/time_text.h"
#include "shop_run_fixture.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// The chips of a real run of the shop (only the model scripted) held as the application holds it.
using ChipsOfARunTest = ShopRunFixture;

TEST_F(ChipsOfARunTest, TheRunningChipCountsTheNodesAsTheRunGrowsThenGivesWayToAnalysed) {
  responder.answerByKey(shopRunAnswers());
  CurrentAnalysis current;
  MapAnalysisOverviewProvider overviews{store, current};
  AnalysisChipsSource chips{overviews, current};
  QStringList runningTexts;
  int told = 0;
  QObject::connect(&chips, &AnalysisChipsSource::changed, [&](const QString& mapId) {
    ASSERT_EQ(mapId, "c");
    ++told;
    for (const QString& text : chips.texts(mapId))
      if (text.startsWith("Analysing") && !runningTexts.contains(text)) runningTexts << text;
  });
  std::shared_ptr<AnalysisRunEngine> engine = engineOf(limitsOf(3, 10));
  current.take(engine);
  const RunOutcome outcome = awaitTask(engine->start());
  ASSERT_EQ(outcome.state, AnalysisRunState::finished);

  // Told once per new count, not once per event: 1 before any count, then each level's growth.
  ASSERT_GE(runningTexts.size(), 3);
  EXPECT_EQ(runningTexts.first(), "Analysing\u2026 1 node");
  EXPECT_EQ(runningTexts.last(), "Analysing\u2026 14 nodes");
  EXPECT_LT(told, 40);
  // The chip dates the run by its record, which takes the moment the run began: any day the suite runs.
  const std::optional<AnalysisRun> recorded = journal.latestRun("c");
  ASSERT_TRUE(recorded);
  const QString date = abbreviatedDate(recorded->startedAt.toLocalTime().date());
  EXPECT_EQ(chips.texts("c"), QStringList({"Analysed \u00B7 Architecture \u00B7 " + date}));
  current.drop(engine.get());
  EXPECT_EQ(chips.texts("c"), QStringList({"Analysed \u00B7 Architecture \u00B7 " + date}));
  ASSERT_TRUE(waitUntil([&] { return engine->indexPassDone().isFinished(); }));
}

} // namespace
} // namespace corvane::test
