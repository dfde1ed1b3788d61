#include "commands_fixture.h"

#include "model/commands/add_child_node_command.h"
#include "model/commands/command_batch.h"
#include "model/commands/delete_node_command.h"
#include "model/commands/move_nodes_command.h"
#include "model/commands/realign_children_command.h"
#include "model/commands/rename_node_command.h"
#include "model/commands/toggle_collapse_command.h"
#include "model/commands/update_node_attributes_command.h"

namespace corvane::test {
namespace {

// After every step the cached document must equal a fresh load of the map, whether the step had
// only its written node rows read back or the whole map read again.
class DocumentReloadTest : public CommandsFixture {
 protected:
  void expectFresh(const char* step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(document(), store.loadMapDocument("m"));
  }
  NodeMeasurer measurer;
};

TEST_F(DocumentReloadTest, TheCachedDocumentMatchesTheStoreAfterEveryKindOfStep) {
  expectFresh("first load");
  const QList<MapNode> nodes = sheetNodes();
  history().push(std::make_shared<RenameNodeCommand>(store, stored("a"), QStringLiteral("A far longer title than before"),
                                                     ResizeContext{nodes, "r", &measurer}));
  expectFresh("rename with reflow");
  history().undo();
  expectFresh("undo of the rename");
  history().redo();
  expectFresh("redo of the rename");
  const MapNode b = stored("b");
  history().push(std::make_shared<CommandBatch>(
      "Two", QList<EditCommandPtr>{std::make_shared<ToggleCollapseCommand>(store, b),
                                   std::make_shared<MoveNodesCommand>(store, QList<NodeMove>{{b, 5, 6, 200, 60}}, "b")}));
  expectFresh("batch of node writes");
  history().push(std::make_shared<UpdateNodeAttributesCommand>(store, stored("b"), NodeAttributeList{{"k", "v"}}));
  expectFresh("attributes");
  history().push(std::make_shared<RealignChildrenCommand>(store, measurer, "r", sheetNodes(), "r"));
  expectFresh("realign");
  history().push(std::make_shared<AddChildNodeCommand>(store, node("c", "b", 300, 60)));
  expectFresh("add child");
  history().push(std::make_shared<DeleteNodeCommand>(store, stored("a")));
  expectFresh("delete");
  history().undo();
  expectFresh("undo of the delete");

  db().execute("CREATE TEMP TRIGGER refuse BEFORE UPDATE OF node_text ON nodes BEGIN SELECT RAISE(ABORT, 'no'); END");
  history().push(std::make_shared<RenameNodeCommand>(store, stored("b"), QStringLiteral("never")));
  expectFresh("failed rename");
  EXPECT_EQ(writeFailures.count(), 1);
}

// A write the history does not make (the analysis, another screen) still drops the document.
TEST_F(DocumentReloadTest, AWriteOutsideTheHistoryStillDropsTheDocument) {
  expectFresh("first load");
  RenameNodeCommand(store, stored("a"), QStringLiteral("Elsewhere")).execute();
  expectFresh("write from elsewhere");
}

// Someone else writes while a step's rows are being read back (a listener of the history, here):
// the documents cannot be patched from the step's rows alone and are read again whole.
TEST_F(DocumentReloadTest, AWriteBetweenTheStepAndItsReadBackDropsTheDocuments) {
  insertMap("m2", "s2", {node("r2", std::nullopt, 0, 0, "m2", "s2")});
  EXPECT_EQ(document("m2"), store.loadMapDocument("m2"));
  expectFresh("first load");
  bool once = true;
  history().addListener([&] {
    if (std::exchange(once, false)) db().inTransaction([&] { RenameNodeCommand(store, stored("r2"), "Meanwhile").execute(); });
  });
  history().push(std::make_shared<RenameNodeCommand>(store, stored("a"), QStringLiteral("Renamed")));
  expectFresh("rename");
  EXPECT_EQ(document("m2"), store.loadMapDocument("m2"));
}

} // namespace
} // namespace corvane::test
