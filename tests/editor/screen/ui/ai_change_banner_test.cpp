/*
 * Checks when the editor offers to keep or undo a batch of AI edits, and what each choice leaves
 * in the document and in the contribution rows. applyAi takes the edits through three steps: apply
 * them to the stored map, push the result as one batch on the map's history, and mark that batch
 * as pending. The tests then read the banner and the highlighted nodes from the page on show and
 * press the banner's buttons.
 */
#include <QPushButton>

#include "ai/map/apply/ai_batch_push.h"
#include "editor/actions/node_edit_context.h"
#include "editor/screen/ui/ai_change_banner.h"
#include "editor/screen/ui/sheet_tabs.h"
#include "map_editor_screen_fixture.h"
#include "model/commands/rename_node_command.h"
#include "support/await_task.h"
#include "view/ui/canvas/map_canvas.h"

namespace corvane::test {
namespace {

// AI batches on the real editor as the extend flows leave them: applied, pushed with their rows,
// marked.
class AiChangeBannerTest : public MapEditorScreenFixture {
 protected:
  // "d1" is stored before open(), so the opened map has a node that can be renamed by hand or
  // deleted without touching the nodes that get AI notes.
  AiChangeBannerTest() {
    insertTwoSheetMap();
    store.upsertNodes({node("d1", "r1", 200, 120, "two", "s1").toRow()});
    open("two");
  }

  std::shared_ptr<AiEditBatch> applyAi(const QString& sheetId, const MapEdits& edits) {
    MapEditsApplyResult result =
        applyMapEdits(store, edits, std::nullopt, documents.document("two"), measurer, "model-x", sheetId);
    // The marks must be worked out first, because the next statement moves the result away.
    AiBatchMarks marks = aiBatchMarks(sheetId, result);
    auto batch = awaitTask(pushAiBatch(store, histories.queue("two"), &history("two"), "AI changes", std::move(result)));
    // Without a batch there is nothing to keep or undo, so no marks are set and the null is
    // returned for the test to assert on.
    if (batch) markAiBatch(histories.aiChangeMarkers(), "two", batch, std::move(marks));
    settle();
    return batch;
  }
  static MapEdit note(const QString& node, const QString& text) {
    return MapEdit{.action = MapEditAction::appendNote, .nodeId = node, .text = text};
  }
  void showSheet(int index) {
    find<SheetTab>(QStringLiteral("sheet_tab_%1").arg(index))->click();
    settle();
  }
  AiChangeBanner* banner() { return page().aiChangeBanner(); }
  QSet<QString> highlighted() { return page().canvas()->aiChangedNodeIds(); }

  NodeMeasurer measurer;
};

// Pending marks belong to the map, not to a sheet: the batch on "s2" ends the pending state of the
// one on "s1" but leaves its edit in place. The banner's undo then removes the rows of "c2" and
// "r2", and the one of "c1" remains.
TEST_F(AiChangeBannerTest, ALaterBatchOnAnotherSheetReplacesTheMarksAndUndoTakesBackOnlyIt) {
  ASSERT_NE(applyAi("s1", {note("c1", "From A")}), nullptr);
  ASSERT_TRUE(banner()->isVisible());
  EXPECT_EQ(highlighted(), QSet<QString>{"c1"});

  ASSERT_NE(applyAi("s2", {note("c2", "From B"), note("r2", "Also B")}), nullptr);
  // The sheet on show follows at once: A is no longer pending.
  EXPECT_FALSE(banner()->isVisible());
  EXPECT_TRUE(highlighted().isEmpty());

  showSheet(1);
  ASSERT_TRUE(banner()->isVisible());
  // Counts the two notes of the later batch, not all three made so far.
  EXPECT_EQ(banner()->text(), "2 AI changes — keep or undo?");
  EXPECT_TRUE(banner()->undoOffered());
  find<QPushButton>("ai_change_undo")->click();
  settle();
  EXPECT_FALSE(banner()->isVisible());
  EXPECT_EQ(count("ai_contributions"), 1);
  EXPECT_EQ(count("ai_contributions", "node_id = 'c1'"), 1);
  EXPECT_EQ(freshNode(document("two"), "c2")->noteHtml, std::nullopt);
  EXPECT_EQ(freshNode(document("two"), "c1")->noteHtml, "<p>From A</p>");
}

// Undo is offered only while the AI batch is the latest step of the history. The rename covers it,
// and undoing the rename uncovers it; the banner stays up meanwhile.
TEST_F(AiChangeBannerTest, KeepLeavesTheEditsAndRowsAndAnEditOnTopWithholdsUndoUntilItIsUndone) {
  ASSERT_NE(applyAi("s1", {note("c1", "From A")}), nullptr);
  history("two").push(std::make_shared<RenameNodeCommand>(store, *freshNode(document("two"), "d1"), "By hand"));
  settle();
  ASSERT_TRUE(banner()->isVisible());
  EXPECT_FALSE(banner()->undoOffered());
  history("two").undo();
  settle();
  EXPECT_TRUE(banner()->undoOffered());

  find<QPushButton>("ai_change_keep")->click();
  settle();
  EXPECT_FALSE(banner()->isVisible());
  EXPECT_TRUE(highlighted().isEmpty());
  EXPECT_EQ(count("ai_contributions", "node_id = 'c1'"), 1);
  EXPECT_EQ(freshNode(document("two"), "c1")->noteHtml, "<p>From A</p>");
}

// These batches write no contribution rows, so the banner cannot depend on them. A deleted node
// cannot be highlighted, so its parent "r1" is; a relation highlights both of its ends.
TEST_F(AiChangeBannerTest, ABatchOfOnlyDeletionsOrOnlyRelationsShowsTheBanner) {
  struct Case {
    const char* name;
    MapEdits edits;
    QSet<QString> marked;
  };
  for (const Case& c : {Case{"deletion", {MapEdit{.action = MapEditAction::deleteNode, .nodeId = "d1"}}, {"r1"}},
                        Case{"relation",
                             {MapEdit{.action = MapEditAction::addRelation, .sourceId = "c1", .targetId = "r1"}},
                             {"c1", "r1"}}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(applyAi("s1", c.edits), nullptr);
    EXPECT_TRUE(banner()->isVisible());
    EXPECT_EQ(highlighted(), c.marked);
    EXPECT_EQ(count("ai_contributions"), 0);
  }
}

} // namespace
} // namespace corvane::test
