/*
 * Checks what undoing a map edit does to a pending AI change. The fixture builds a batch that
 * renames a node and then inserts a contribution row; each test pushes it and marks it as pending
 * before calling undoMapEdit. One test undoes the batch itself, the other a command pushed on top
 * of it.
 */
#include "commands_fixture.h"
#include "scripted_command.h"

#include "model/commands/command_batch.h"
#include "model/commands/rename_node_command.h"

namespace corvane::test {
namespace {

class AiChangeUndoTest : public CommandsFixture {
 protected:
  AiChangeUndoTest() {
    db().execute("INSERT INTO ai_contributions (id, node_id, map_id, contribution_type, model_name, added_at) "
                 "VALUES ('ai1', 'a', 'm', 'extend', 'model', 5), ('ai2', 'b', 'm', 'extend', 'model', 5)");
  }
  // An AI batch as the applier builds it: its edits, then the step that writes its contribution
  // row "ai1" and whose undo deletes it.
  std::shared_ptr<CommandBatch> aiBatch() {
    // The constructor already stored ai1. Removing it here leaves the insert to the batch, so that
    // finding the row later shows the batch has run and has not been undone.
    db().execute("DELETE FROM ai_contributions WHERE id = 'ai1'");
    auto rows = scripted(
        "rows", journal,
        [this] {
          db().execute("INSERT INTO ai_contributions (id, node_id, map_id, contribution_type, model_name, added_at) "
                       "VALUES ('ai1', 'a', 'm', 'note', 'model', 5)");
        },
        [this] { store.deleteAiContributions({"ai1"}); });
    return std::make_shared<CommandBatch>(
        "AI changes",
        QList<EditCommandPtr>{std::make_shared<RenameNodeCommand>(store, stored("a"), QStringLiteral("AI title")), rows});
  }
  AiChangeMarkers& markers() { return histories.aiChangeMarkers(); }

  QStringList journal;
};

TEST_F(AiChangeUndoTest, UndoingThePendingAiChangeClearsItsMarkersFirstAndItsUndoDeletesItsContributions) {
  auto batch = aiBatch();
  history().push(batch);
  markers().setPending("m", batch, {{"s", {{"a"}, {"ai1"}}}});
  QStringList told;
  markers().addListener([&](const QString& mapId) {
    told << mapId;
    EXPECT_EQ(count("ai_contributions", "id = 'ai1'"), 1) << "the markers go before the undo";
  });
  undoMapEdit(histories, "m");
  EXPECT_EQ(told, QStringList{"m"});
  EXPECT_EQ(markers().pendingBatch("m"), nullptr);
  EXPECT_TRUE(markers().sheetMarks("m", "s").nodeIds.isEmpty());
  EXPECT_EQ(count("ai_contributions", "id = 'ai1'"), 0);
  // ai2 sits on another node of the same map and is not part of the batch, so the undo must not
  // clear the map's contributions as a whole.
  EXPECT_EQ(count("ai_contributions", "id = 'ai2'"), 1);
  EXPECT_EQ(stored("a").text, "Text of a");
  EXPECT_EQ(history().nextRedoLabel(), "AI changes");
}

TEST_F(AiChangeUndoTest, AnotherEntryOnTopLeavesThePendingAiChangeAndItsRowsAlone) {
  auto batch = aiBatch();
  history().push(batch);
  markers().setPending("m", batch, {{"s", {{"a"}, {"ai1"}}}});
  // Drops anything logged while the batch was pushed, so the last check sees the later command
  // alone.
  journal.clear();
  history().push(scripted("later", journal));
  undoMapEdit(histories, "m");
  EXPECT_EQ(markers().pendingBatch("m"), batch);
  EXPECT_EQ(count("ai_contributions"), 2);
  EXPECT_EQ(journal, QStringList({"later execute", "later undo"}));
}

} // namespace
} // namespace corvane::test
