#include "analysis/runs/revert/revert_plan.h"
#include "analysis/runs/revert/revert_run.h"
#include "model/commands/add_child_node_command.h"
#include "model/commands/add_relation_command.h"
#include "model/commands/rename_node_command.h"
#include "model/commands/reparent_nodes_command.h"
#include "model/commands/set_node_tags_command.h"
#include "model/reserved_attributes.h"
#include "revert_actions.h"
#include "revert_tables.h"
#include "shop_run_fixture.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace corvane::test {
namespace {

// The shop analysed by a real run (only the model scripted), then edited by the user through the
// map's history, then reverted, undone and redone there.
class RevertEndToEndTest : public ShopRunFixture {
 protected:
  RevertEndToEndTest() { responder.answerByKey(shopRunAnswers()); }

  QStringList mapNodeIds() {
    QStringList ids;
    for (const sql::SqlRow& row : rows("SELECT id FROM nodes WHERE map_id = 'c' ORDER BY id")) ids << std::get<QString>(row.value("id"));
    return ids;
  }
  static QStringList sorted(QStringList ids) {
    ids.sort();
    return ids;
  }
  QStringList failures() {
    QStringList texts;
    for (const QList<QVariant>& failure : writeFailures) texts << failure.at(1).toString();
    return texts;
  }

  CurrentAnalysis current;
  RunSummaryProvider summaries{store, current};
  std::unique_ptr<AnalysisActions> actions = revertActions(store, histories, current, summaries, documents);
};

TEST_F(RevertEndToEndTest, TakesOutWhatNobodyTouchedPutsEverythingBackOnUndoAndPlansAgainOnRedo) {
  const std::unique_ptr<AnalysisRunEngine> engine = engineOf(limitsOf(3, 10));
  ASSERT_EQ(awaitTask(engine->start()).state, AnalysisRunState::finished);
  const QHash<QString, MapNode> analysed = shownByKey();
  const auto id = [&](const QString& key) { return analysed.value(key).id; };

  // The user renames l2, adds a child under l3, tags l4, draws a relation from l5 and moves l6
  // under l7.
  history("c").push(std::make_shared<RenameNodeCommand>(store, stored(id("layer.l2")), QStringLiteral("Checkout, as I see it")));
  MapNode mine = node("mine", id("layer.l3"), 0, 0, "c", "sc");
  mine.text = QStringLiteral("My own note");
  history("c").push(std::make_shared<AddChildNodeCommand>(store, mine));
  history("c").push(std::make_shared<SetNodeTagsCommand>(store, stored(id("layer.l4")), QStringList{"todo"}));
  MapRelation drawn;
  drawn.id = "drawn";
  drawn.mapId = "c";
  drawn.sheetId = "sc";
  drawn.sourceId = id("layer.l5");
  drawn.targetId = "R";
  history("c").push(std::make_shared<AddRelationCommand>(store, drawn));
  history("c").push(std::make_shared<ReparentNodesCommand>(store, id("layer.l7"), "R", documents.document("c").nodes,
                                                           QList<MapNode>{stored(id("layer.l6"))}));
  ASSERT_EQ(history("c").undoList().size(), 5);

  const QMap<QString, QStringList> beforeRevert = revertedTables(db());
  const QStringList eventsBefore = eventKinds(db(), "run-1");
  const std::optional<RevertPlan> preview = planRevertOfLatest(store, current, "c", "sc");
  ASSERT_TRUE(preview.has_value());
  // l1 with its two modules and their component, l7 with l6 under it, l8, l9 and l10.
  EXPECT_EQ(preview->removedCount, 9);
  EXPECT_EQ(preview->kept, (QMap<QString, RevertKeepReason>{{id("layer.l2"), RevertKeepReason::edited},
                                                            {id("layer.l3"), RevertKeepReason::holdsKept},
                                                            {id("layer.l4"), RevertKeepReason::edited},
                                                            {id("layer.l5"), RevertKeepReason::edited}}));

  ASSERT_EQ(revertRun(*actions, *preview), std::nullopt);
  EXPECT_EQ(history("c").nextUndoLabel(), "Revert analysis of " + QDir(fixture.root()).dirName());
  const QStringList kept{"R", id("layer.l2"), id("layer.l3"), "mine", id("layer.l4"), id("layer.l5")};
  EXPECT_EQ(mapNodeIds(), sorted(kept));
  for (const QString& keptId : kept.mid(1)) {
    const NodeAttributeList attributes = stored(keptId).attributes;
    EXPECT_TRUE(std::none_of(attributes.cbegin(), attributes.cend(), [](const NodeAttribute& a) { return isReservedAttributeKey(a.key); }))
        << keptId.toStdString();
  }
  // The root keeps its own key; the run's mark on it goes.
  EXPECT_EQ(stored("R").attributes, (NodeAttributeList{{analysis_attribute::key, "root"}}));
  EXPECT_EQ(stored(id("layer.l2")).text, "Checkout, as I see it");
  EXPECT_EQ(stored(id("layer.l4")).tags, QStringList{"todo"});
  EXPECT_EQ(count("edges", "id = 'drawn'"), 1);
  // The map's document follows the history's reload.
  EXPECT_EQ(documents.document("c").nodes.size(), kept.size());

  history("c").undo();
  EXPECT_EQ(revertedTables(db()), beforeRevert);
  EXPECT_EQ(eventKinds(db(), "run-1"), eventsBefore + QStringList({"reverted", "revertUndone"}));

  // A child written under l8 straight through the store, after the plan the user saw: the redo
  // plans again and keeps l8 for it.
  MapNode late = node("late", id("layer.l8"), 0, 0, "c", "sc");
  store.upsertNodes({late.toRow()});
  history("c").redo();
  EXPECT_EQ(mapNodeIds(), sorted(kept + QStringList{id("layer.l8"), "late"}));
  EXPECT_EQ(history("c").nextUndoLabel(), history("c").undoList().last()->label());
  EXPECT_TRUE(failures().isEmpty());
}

} // namespace
} // namespace corvane::test
