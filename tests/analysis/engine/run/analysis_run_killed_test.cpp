#include "shop_run_fixture.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

using namespace std::chrono_literals;
using testing::ResponderTurn;

// A run of the shop in a child process (analysis_run_child) killed outright while the model holds
// a request, then carried on in this process from what the database kept; only the model is
// scripted.
class KilledRunTest : public ShopRunFixture {};

TEST_F(KilledRunTest, ARunKilledWhileTheModelHoldsItsSixthRequestKeepsFiveExpansionsAndCarriesOn) {
  QHash<QString, QList<ResponderTurn>> table;
  table["digest"] = {ResponderTurn::call("code_read_file", {{"path", "README.md"}}), ResponderTurn::text("A small shop.")};
  table["root"] = {ResponderTurn::call("code_read_file", {{"path", "src/cart.ts"}}), addNodes("layer.l", 6)};
  const QStringList modules{"module.a", "module.b", "module.c", "module.d"};
  for (int i = 1; i <= 4; ++i) table["layer.l" + QString::number(i)] = {addNodes(modules.at(i - 1), 1)};
  table["layer.l5"] = {ResponderTurn::held(), addNodes("module.e", 1)};
  table["layer.l6"] = {leaf()};
  responder.answerByKey(table);

  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QStringLiteral(CORVANE_RUN_CHILD), {directory.path(), fixture.root(), responder.settings().baseUrl, "2"});
  ASSERT_TRUE(child.waitForStarted());
  const bool held = waitUntil([&] { return responder.keysAsked().contains("layer.l5") || child.state() == QProcess::NotRunning; }, 60s);
  ASSERT_TRUE(held && child.state() == QProcess::Running) << "the child asked " << responder.keysAsked().join(' ').toStdString();
  child.kill();  // SIGKILL: nothing of the child runs after this
  ASSERT_TRUE(child.waitForFinished());
  EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
  EXPECT_EQ(responder.keysAsked(), QStringList({"digest", "root", "layer.l1", "layer.l2", "layer.l3", "layer.l4", "layer.l5"}));

  // What the killed run left: still running, its five expansions and their rows.
  const std::optional<AnalysisRunSnapshot> killed = journal.readRun("run-1");
  ASSERT_TRUE(killed);
  EXPECT_EQ(killed->run.state, AnalysisRunState::running);
  EXPECT_EQ(killed->run.digest, "A small shop.");
  QStringList expanded;
  ResumePlan plan{.runAt = kRunAt};
  for (const AnalysisRunNode& node : killed->nodes) {
    if (node.status == AnalysisNodeStatus::expanded) expanded << node.key;
    if (node.mapNodeId) plan.nodeIdsByKey.insert(node.key, *node.mapNodeId);
  }
  plan.nodeCount = int(plan.nodeIdsByKey.size());
  EXPECT_EQ(expanded, QStringList({"root", "layer.l1", "layer.l2", "layer.l3", "layer.l4"}));
  documents.invalidate("c");  // another process wrote the map
  const QMap<QString, QString> left = analysedShapeOf(sheetNodes("c"));
  EXPECT_EQ(left.size(), 1 + 6 + 4);
  for (const QString& module : modules) EXPECT_EQ(left.value(module + "1").section(' ', 0, 2), "T1 < layer.l" + QString::number(modules.indexOf(module) + 1));

  // Carried on here: only the open nodes are asked, and the five stay as they were.
  ModelSession session = modelSession(fixture.root(), responder.settings(), responder.client());
  session.setup.limits.maxLevel = 2;
  session.setup.resume = plan;
  const RunOutcome outcome = awaitTask(sessionEngine(store, histories.queue("c"), std::move(session))->start());
  EXPECT_EQ(outcome.state, AnalysisRunState::finished);
  EXPECT_EQ(responder.keysAsked().mid(7), QStringList({"layer.l5", "layer.l6"}));
  const QList<MapNode> nodes = sheetNodes("c");
  QMap<QString, QString> expected = left;
  expected.insert("module.e1", analysedShapeOf(nodes).value("module.e1"));
  EXPECT_EQ(analysedShapeOf(nodes), expected) << "the killed run's nodes unchanged, the carried-on one added";
  EXPECT_TRUE(expected.value("module.e1").startsWith("T1 < layer.l5 "));
  EXPECT_EQ(nodes.size(), expected.size()) << "each key once";
  EXPECT_EQ(journal.runById("run-1")->state, AnalysisRunState::finished);
  EXPECT_EQ(journal.readRun("run-1")->nodes.size(), 1 + 6 + 5);
}

} // namespace
} // namespace corvane::test
