/*
 * Runs the whole analysis engine several times over one small project and checks which nodes are
 * asked again and which are taken over from earlier runs. The fixture holds the project files, the
 * journal and a script of prepared answers; each call to run builds a new engine over them, waits
 * for it to end and leaves the script's record of what was asked. Later runs read the earlier ones
 * from the journal, so the order of the calls within a test matters.
 */
#include "analysis/engine/folder/local_file_system.h"
#include "analysis/engine/run/analysis_run_engine.h"
#include "analysis/runs/journal/analysis_journal.h"
#include "project_fixture.h"
#include "run_map_fixture.h"
#include "scripted_answers.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// Runs of the sheet one after another, each over the earlier ones, with the files the scripted
// answers cite on disk so that what they write is stamped.
class RunReuseTest : public RunMapFixture {
 protected:
  RunReuseTest() {
    for (const QString& parent : {"a", "a.1"})
      for (int i = 1; i <= 3; ++i) project.write(QString("src/%1/%2.cpp").arg(parent).arg(i), "int x;\n");
    script->answers["root"] = {childrenAnswer("a", 3)};
    script->answers["a.1"] = {childrenAnswer("a.1", 2)};
  }

  // An id in earlierRunIds makes this a reanalysis and must already be in the journal, since the
  // snapshot read for it is dereferenced at once. Giving the id of a stopped run together with a
  // resume plan carries that run on.
  RunOutcome run(const QString& runId, QStringList earlierRunIds = {}, bool everything = false,
                 std::optional<ResumePlan> resume = std::nullopt) {
    AnalysisEngineSetup setup;
    setup.request = {.runId = runId, .rootPath = project.root(), .mapId = "c", .sheetId = "sc", .lens = "architecture",
                     .modelId = "qwen3:8b", .rootKind = "system", .rootTitle = "shop — Architecture"};
    setup.limits.maxLevel = 3;
    setup.writer = writerContext(runId);
    setup.ask = [s = script](ExpansionTarget target, std::shared_ptr<CancelToken> stop, QString, QSet<QString> known) {
      return answer(s, std::move(target), std::move(stop), std::move(known));
    };
    setup.digest = [s = script](ExpansionTarget, std::shared_ptr<CancelToken> stop) { return digestOf(s, std::move(stop)); };
    setup.stamper = std::make_shared<EvidenceStamper>(openProjectSandbox(project.root(), localFileSystem()));
    for (const QString& id : earlierRunIds) setup.earlierRuns.append(*journal.readRun(id));
    setup.reanalysis = !earlierRunIds.isEmpty();
    setup.everything = everything;
    setup.resume = std::move(resume);
    // The script outlives each run, so its record is emptied here: asked and digests then count
    // this run alone, while the answers and stopOnAsking stay as the test set them.
    script->asked.clear();
    script->digests = 0;
    AnalysisRunEngine engine(store, histories.queue("c"), journal, std::move(setup));
    return awaitTask(engine.start());
  }
  QStringList eventKinds(const QString& runId) {
    QStringList kinds;
    for (const AnalysisRunEvent& event : journal.eventsOf(runId)) kinds << event.kind;
    return kinds;
  }

  testing::ProjectFixture project;
  AnalysisJournal journal{store};
  std::shared_ptr<Script> script = std::make_shared<Script>();
};

TEST_F(RunReuseTest, ARunAgainOverUnchangedFilesAsksNothingAndAnEverythingRunAsksAll) {
  ASSERT_EQ(run("run-1").state, AnalysisRunState::finished);
  // The root, its three children and the two nodes below a.1 make six requests.
  ASSERT_EQ(script->asked.size(), 1 + 3 + 2);
  const qsizetype mapNodes = sheetNodes("c").size();

  const RunOutcome reused = run("run-2", {"run-1"});
  EXPECT_EQ(reused.state, AnalysisRunState::finished);
  EXPECT_TRUE(reused.complete);
  EXPECT_TRUE(script->asked.isEmpty());
  EXPECT_EQ(script->digests, 0) << "the digest waits for the first node that needs a request";
  EXPECT_EQ(reused.reusedKeys.size(), 1 + 3 + 2);
  EXPECT_EQ(sheetNodes("c").size(), mapNodes);
  EXPECT_EQ(eventKinds("run-2"), QStringList({"reanalysis", "marked"})) << "a reused node writes nothing";

  const RunOutcome asked = run("run-3", {"run-2", "run-1"}, true);
  EXPECT_EQ(script->asked.size(), 1 + 3 + 2) << "everything is asked again";
  EXPECT_TRUE(asked.reusedKeys.isEmpty());
  EXPECT_EQ(sheetNodes("c").size(), mapNodes) << "found again, not added twice";
  EXPECT_EQ(journal.eventsOf("run-3").first().payload.dump(), R"({"basedOn":["run-2","run-1"],"everything":true})");
}

TEST_F(RunReuseTest, ACarriedOnRunAgainIsNotAnnouncedTwice) {
  ASSERT_EQ(run("run-1").state, AnalysisRunState::finished);
  script->stopOnAsking = {"a.1"};
  // The new text has 13 bytes where the old had 7, so the stamp differs by size even if the file
  // time did not move.
  project.write("src/a.1/1.cpp", "int changed;\n");
  ASSERT_EQ(run("run-2", {"run-1"}).state, AnalysisRunState::cancelled);
  const QStringList announced = eventKinds("run-2");
  EXPECT_EQ(announced.count("reanalysis"), 1);

  script->stopOnAsking.clear();
  ResumePlan plan{.runAt = kRunAt};
  const std::optional<AnalysisRunSnapshot> stopped = journal.readRun("run-2");
  ASSERT_TRUE(stopped);
  // Nodes without a map id stay out of the plan; the others keep the map node they had when the
  // run stopped.
  for (const AnalysisRunNode& node : stopped->nodes)
    if (node.mapNodeId) plan.nodeIdsByKey.insert(node.key, *node.mapNodeId);
  EXPECT_EQ(run("run-2", {"run-1"}, false, plan).state, AnalysisRunState::finished);
  EXPECT_EQ(script->asked, QStringList({"a.1", "a.1.1"})) << "the node whose file changed and its parent, still open";
  // Carrying on appends to the run's events, so those written before the stop must still be its
  // beginning.
  EXPECT_EQ(eventKinds("run-2").mid(0, announced.size()), announced);
  EXPECT_EQ(eventKinds("run-2").count("reanalysis"), 1);
}

} // namespace
} // namespace corvane::test
