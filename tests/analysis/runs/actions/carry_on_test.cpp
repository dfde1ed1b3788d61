#include "analysis/runs/actions/follow_up_check.h"
#include "app/log/log_fields.h"
#include "carry_on_fixture.h"
#include "support/captured_log.h"

#include <QFileInfo>

namespace corvane::test {
namespace {

using namespace std::chrono_literals;

class CarryOnTest : public CarryOnFixture {
 protected:
  // The shop's run of two levels, stopped by the user while the model holds its fourth level-1
  // question: three level-1 answers are in, nine layers are still open.
  void stopAfterThreeLayers() {
    QHash<QString, QList<ResponderTurn>> table = shopRunAnswers();
    table["layer.l4"] = {ResponderTurn::held(), leaf()};
    responder.answerByKey(table);
    const std::unique_ptr<AnalysisRunEngine> engine = engineOf(limitsOf(2));
    QCoro::Task<RunOutcome> session = engine->start();
    ASSERT_TRUE(waitUntil([&] { return responder.keysAsked().contains("layer.l4"); }));
    engine->stop();
    ASSERT_EQ(awaitTask(std::move(session)).state, AnalysisRunState::cancelled);
    ASSERT_EQ(responder.keysAsked(), QStringList({"digest", "root", "layer.l1", "layer.l2", "layer.l3", "layer.l4"}));
  }
};

TEST_F(CarryOnTest, AsksOnlyTheOpenNodesLeftAfterRepairingWhatTheInterruptionLeft) {
  stopAfterThreeLayers();
  // The user deletes a pending layer; a crash lost the journal's row of another, whose map node
  // stayed as the analysis wrote it.
  store.removeNodeBranch(idOf("layer.l5"));
  const QString unrecorded = idOf("layer.l6");
  db().execute("DELETE FROM analysis_run_nodes WHERE run_id = 'run-1' AND node_key = 'layer.l6'");
  documents.invalidate("c");
  capturedLog();

  const std::shared_ptr<AnalysisRunEngine> engine = startedEngine(carryOn());
  ASSERT_TRUE(engine);
  EXPECT_EQ(current.engine(), engine.get()) << "the carried-on engine is the current analysis";
  EXPECT_EQ(responder.keysAsked().mid(6),
            QStringList({"layer.l4", "layer.l7", "layer.l8", "layer.l9", "layer.l10", "layer.l11", "layer.l12"}));
  EXPECT_EQ(count("nodes", "id = ?", {unrecorded}), 0) << "the node the journal never knew left the map";
  EXPECT_TRUE(idOf("layer.l6").isEmpty()) << "and was not written again";
  const std::optional<AnalysisRunSnapshot> run = journal.readRun("run-1");
  ASSERT_TRUE(run);
  EXPECT_EQ(run->run.state, AnalysisRunState::finished);
  for (const AnalysisRunNode& node : run->nodes)
    if (node.key == "layer.l5") {
      EXPECT_EQ(node.status, AnalysisNodeStatus::leaf);
      EXPECT_EQ(node.leafReason, "deleted from the map");
    }
  EXPECT_EQ(journal.lastEventOfKinds("run-1", {"resumed"})->kind, "resumed");
  EXPECT_EQ(jobs.current().kind, AiActivityKind::none) << "the session gave the model back";
  EXPECT_EQ(actions.projectFolderOfMap().folder("c"), QFileInfo(fixture.root()).canonicalFilePath());
  const LogFields fields{EnumLogField("lens", "architecture"), EnumLogField("model", aiSettings.model), CountLogField("known", 14),
                         CountLogField("pending", 7),          CountLogField("gone", 1),                CountLogField("unrecorded", 1),
                         CountLogField("removed", 1)};
  EXPECT_TRUE(capturedLog().contains(Log::renderText("[analysis] run carried on", fields)));
}

} // namespace
} // namespace corvane::test
