#include "shop_run_fixture.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

using RunEndToEndTest = ShopRunFixture;

TEST_F(RunEndToEndTest, TheModelsAnswersBecomeTwoLevelsOfTheMapUnderTheCap) {
  responder.answerByKey(shopRunAnswers());
  AnalysisLimits limits;
  limits.maxLevel = 3;
  limits.maxChildrenPerNode = 10;
  const std::unique_ptr<AnalysisRunEngine> engine = engineOf(limits);
  const RunOutcome outcome = awaitTask(engine->start());

  EXPECT_EQ(outcome.state, AnalysisRunState::finished);
  EXPECT_FALSE(outcome.complete);
  QStringList expected{"digest", "root"};
  for (int i = 1; i <= 10; ++i) expected << "layer.l" + QString::number(i);
  expected << "module.m1" << "module.m2";
  EXPECT_EQ(responder.keysAsked(), expected) << "levels 1 and 2 are asked in order, level 3 never";

  const MapDocument shown = documents.document("c");
  QHash<QString, QString> keyOfId;
  QHash<QString, MapNode> byKey;
  for (const MapNode& node : shown.nodes)
    if (const auto key = analysisKeyOf(node)) {
      keyOfId.insert(node.id, *key);
      byKey.insert(*key, node);
    }
  EXPECT_EQ(byKey.size(), 1 + 10 + 2 + 1);
  EXPECT_FALSE(byKey.contains("layer.l11"));
  EXPECT_EQ(byKey.value("root").attributeValue(analysis_attribute::truncated), "2");
  EXPECT_EQ(keyOfId.value(*byKey.value("module.m2").parentId), "layer.l1");
  EXPECT_EQ(keyOfId.value(*byKey.value("component.c1").parentId), "module.m1");
  EXPECT_EQ(byKey.value("layer.l3").text, "T3");
  EXPECT_EQ(journal.runById("run-1")->state, AnalysisRunState::finished);
  EXPECT_EQ(journal.runById("run-1")->digest, "A small shop.");

  // Title, parent key and every analysis attribute but the hash, by key.
  QMap<QString, QString> golden;
  for (const auto& [key, node] : byKey.asKeyValueRange()) {
    QStringList attributes;
    for (const NodeAttribute& attribute : node.attributes)
      if (attribute.key.startsWith("cvx.analysis") && attribute.key != analysis_attribute::hash)
        attributes << attribute.key.mid(12) + "=" + attribute.value;
    attributes.sort();
    golden.insert(key, node.text + " < " + (node.parentId ? keyOfId.value(*node.parentId) : "none") + " " + attributes.join(' '));
  }
  // Only a module has a role of its own on the map.
  const QString kept = " Evidence=[\"src/cart.ts\"] Key=%1%2 RunAt=" + kRunAt + " RunId=run-1";
  QMap<QString, QString> expectedShape;
  expectedShape.insert("root", "shop — Architecture < none Key=root Truncated=2");
  for (int i = 1; i <= 10; ++i)
    expectedShape.insert("layer.l" + QString::number(i), "T" + QString::number(i) + " < root" + kept.arg("layer.l" + QString::number(i), ""));
  for (int i = 1; i <= 2; ++i)
    expectedShape.insert("module.m" + QString::number(i), "T" + QString::number(i) + " < layer.l1" + kept.arg("module.m" + QString::number(i), " Role=service"));
  expectedShape.insert("component.c1", "T1 < module.m1" + kept.arg("component.c1", ""));
  EXPECT_EQ(golden, expectedShape);

  using K = RunEvent::Kind;
  QList<K> expectedEvents{K::runStarted, K::digestStarted, K::digestDone};
  for (int i = 0; i < 13; ++i) expectedEvents << K::nodeStarted << K::nodeDone;
  expectedEvents << K::runEnded;
  EXPECT_EQ(events, expectedEvents);
  QStringList kinds;
  for (const AnalysisRunEvent& event : journal.eventsOf("run-1")) kinds << event.kind;
  EXPECT_EQ(kinds, (QStringList{"nodesAdded", "marked", "nodesAdded", "nodesAdded"}));
  QStringList rowKeys;
  // Named: a loop over a member of the temporary the read returns would outlive it.
  const std::optional<AnalysisRunSnapshot> run = journal.readRun("run-1");
  ASSERT_TRUE(run);
  for (const AnalysisRunNode& node : run->nodes) rowKeys << node.key;
  EXPECT_EQ(rowKeys, QStringList(expected.mid(1)) << "component.c1") << "run rows in position order";
}

} // namespace
} // namespace corvane::test
