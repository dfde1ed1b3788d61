#include "revert_plan_fixture.h"

#include "held_engine_stand_in.h"
#include "journal_fixture.h"
#include "model/commands/add_child_node_command.h"

#include <functional>

namespace corvane::test {
namespace {

class RevertOfLatestTest : public RevertPlanFixture {
 public:
  // A second run of the sheet, newer than run-1, that added nothing.
  void startRun2(const std::optional<QString>& sheetId = QStringLiteral("s")) {
    AnalysisRun run = *journal.runById(kRun);
    run.id = QStringLiteral("run-2");
    run.sheetId = sheetId;
    run.startedAt = QDateTime::fromMSecsSinceEpoch(kRunStartMs + 60'000);
    journal.createRun(run, JournalFixture::rootNode());
  }
};

// Which run a revert from the map's latest analysis would take back, and when there is none.
TEST_F(RevertOfLatestTest, OnlyTheLatestRunThatIsNeitherGoingNorRevertedIsPlanned) {
  struct Case {
    const char* name;
    std::function<void(RevertOfLatestTest&)> given;
    std::optional<QString> plannedRun;
  };
  const QList<Case> cases{
      {"an interrupted run", [](RevertOfLatestTest&) {}, kRun},
      {"a finished run",
       [](RevertOfLatestTest& t) { t.journal.endRun(kRun, AnalysisRunState::finished, true, std::nullopt); }, kRun},
      {"a run the held engine still runs",
       [](RevertOfLatestTest& t) {
         auto engine = std::make_shared<HeldEngineStandIn>(kRun, "m", "s");
         engine->start();
         t.current.take(engine);
       },
       std::nullopt},
      {"a reverted run", [](RevertOfLatestTest& t) { t.journal.recordReverted(kRun); }, std::nullopt},
      {"a newer run of the sheet", [](RevertOfLatestTest& t) { t.startRun2(); }, QStringLiteral("run-2")},
      {"a newer run of another sheet", [](RevertOfLatestTest& t) { t.startRun2(QStringLiteral("other")); }, kRun},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RevertOfLatestTest& t = *this;
    c.given(t);
    const std::optional<RevertPlan> planned = planRevertOfLatest(store, current, "m", QStringLiteral("s"));
    EXPECT_EQ(planned ? std::optional<QString>(planned->runId) : std::nullopt, c.plannedRun);
    // Back to run-1 alone and not held.
    if (current.engine()) current.drop(current.engine());
    journal.deleteRun(QStringLiteral("run-2"));
    db().execute("UPDATE analysis_runs SET state = 'running' WHERE id = ?", {kRun});
  }
}

TEST_F(RevertOfLatestTest, NoPlanForARunOrMapThatIsGone) {
  EXPECT_FALSE(buildRevertPlan(store, QStringLiteral("no-such-run")));
  EXPECT_FALSE(planRevertOfLatest(store, current, QStringLiteral("no-such-map"), std::nullopt));
  store.deleteMap("m");
  EXPECT_FALSE(buildRevertPlan(store, kRun));
}

// A legal map nests far deeper than a call stack reaches; the plan walks it all the same.
TEST_F(RevertOfLatestTest, PlansAChainOfTwentyFiveThousandAddedNodes) {
  constexpr int depth = 25'000;
  QList<MapNode> chain;
  QString parent = QStringLiteral("b");
  for (int i = 0; i < depth; ++i) {
    const QString id = QStringLiteral("c%1").arg(i);
    chain << analysed(id, parent, id);
    parent = id;
  }
  writeAdded("b", "b", chain);
  RevertPlan whole = plan();
  EXPECT_EQ(whole.removalRoots, (QStringList{"c0", "x", "y"}));
  EXPECT_EQ(whole.removedCount, 4 + depth);

  // A child of the user's at the bottom holds the whole chain.
  AddChildNodeCommand(store, node("mine", parent, 0, 0)).execute();
  const RevertPlan held = plan();
  EXPECT_EQ(held.removalRoots, (QStringList{"x", "y"}));
  EXPECT_EQ(held.kept.size(), depth);
  EXPECT_EQ(held.keptCount(RevertKeepReason::holdsKept), depth);
}

// Rows that loop through their parents cannot come from an edit, but a plan over them ends and
// takes out nothing it cannot reach from the tree.
TEST_F(RevertOfLatestTest, APlanOverRowsThatLoopEnds) {
  db().execute("UPDATE nodes SET parent_id = 'x1' WHERE id = 'x'");
  const RevertPlan looped = plan();
  EXPECT_EQ(looped.removalRoots, (QStringList{"y"}));
  EXPECT_EQ(looped.removedCount, 1);
  EXPECT_TRUE(looped.kept.isEmpty());
}

} // namespace
} // namespace corvane::test
