#include "analysis/runs/revert/revert_plan.h"
#include "model/commands/add_child_node_command.h"
#include "model/commands/rename_node_command.h"
#include "shop_run_fixture.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace corvane::test {
namespace {

// The plan of a run the real engine wrote into map "c" over the shop in git, only the model
// scripted: what its writer stores (hashes, events, marks) is what the plan reads.
using RevertPlanOfARunTest = ShopRunFixture;

TEST_F(RevertPlanOfARunTest, TakesBackWhatTheRunWroteAndKeepsWhatTheUserMadeTheirOwn) {
  responder.answerByKey(shopRunAnswers());
  const std::unique_ptr<AnalysisRunEngine> engine = engineOf(limitsOf(3, 10));
  ASSERT_EQ(awaitTask(engine->start()).state, AnalysisRunState::finished);
  const QHash<QString, MapNode> byKey = shownByKey();
  const auto idOf = [&](const QString& key) { return byKey.value(key).id; };
  QStringList layers;
  for (int i = 1; i <= 10; ++i) layers << idOf("layer.l" + QString::number(i));

  // Untouched, everything the run added goes, and the root loses the mark the run set on it.
  const std::optional<RevertPlan> untouched = buildRevertPlan(store, "run-1");
  ASSERT_TRUE(untouched);
  EXPECT_EQ(untouched->name, QFileInfo(fixture.root()).fileName()) << "the project folder's last segment";
  QStringList roots = untouched->removalRoots;
  roots.sort();
  QStringList expectedRoots = layers;
  expectedRoots.sort();
  EXPECT_EQ(roots, expectedRoots);
  EXPECT_EQ(untouched->removedCount, 10 + 2 + 1);
  EXPECT_TRUE(untouched->kept.isEmpty());
  ASSERT_TRUE(untouched->attributeRewrites.contains("R"));
  EXPECT_EQ(untouched->attributeRewrites["R"].newList, (NodeAttributeList{{analysis_attribute::key, "root"}}));

  // The user renames a layer and adds a child under a component.
  history("c").push(std::make_shared<RenameNodeCommand>(store, stored(idOf("layer.l3")), QStringLiteral("Mine")));
  history("c").push(std::make_shared<AddChildNodeCommand>(store, node("mine", idOf("component.c1"), 0, 0, "c", "sc")));
  const RevertPlan edited = buildRevertPlan(store, "run-1").value();
  const QMap<QString, RevertKeepReason> kept{{idOf("layer.l3"), RevertKeepReason::edited},
                                             {idOf("layer.l1"), RevertKeepReason::holdsKept},
                                             {idOf("module.m1"), RevertKeepReason::holdsKept},
                                             {idOf("component.c1"), RevertKeepReason::holdsKept}};
  EXPECT_EQ(edited.kept, kept);
  roots = edited.removalRoots;
  roots.sort();
  expectedRoots.removeAll(idOf("layer.l1"));
  expectedRoots.removeAll(idOf("layer.l3"));
  expectedRoots << idOf("module.m2");
  expectedRoots.sort();
  EXPECT_EQ(roots, expectedRoots);
  EXPECT_EQ(edited.removedCount, 8 + 1);
  for (const QString& id : kept.keys()) {
    ASSERT_TRUE(edited.attributeRewrites.contains(id)) << id.toStdString();
    EXPECT_TRUE(edited.attributeRewrites[id].newList.isEmpty()) << id.toStdString();
  }
}

} // namespace
} // namespace corvane::test
