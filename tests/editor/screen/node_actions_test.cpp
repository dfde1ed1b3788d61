/*
 * Checks how dispatchNodeAction turns a menu key and a node id into a call on NodeActions. The id
 * is looked up in the sheet as it is now, so the action gets the current node, and a missing node
 * or an unknown key starts nothing. FakeNodeActions records the calls and can hold an action open,
 * which shows whether the dispatcher waits for it.
 */
#include "editor/screen/node_actions.h"
#include "fake_node_actions.h"
#include "node_menu_fixture.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::FakeNodeActions;
using test::NodeMenuSheet;

// The sheet as it is when the action starts: "Idea" was renamed since the menu opened.
FakeNodeActions actionsOnChangedSheet(const NodeMenuSheet& sheet) {
  FakeNodeActions actions;
  MapNode renamed = sheet.idea;
  renamed.text = "Idea, revised";
  actions.sheetNodes = {sheet.root, sheet.plan, sheet.step, renamed};
  return actions;
}

TEST(DispatchNodeAction, EveryKeyReachesItsActionWithTheFreshNode) {
  const NodeMenuSheet sheet;
  // Some actions have two keys: "research" leads to the same one as "ai_extend", and "chat" to the
  // same one as "ai_chat".
  const std::pair<const char*, const char*> table[] = {
      {"rename", "rename"},
      {"add_child", "addChild"},
      {"toggle_collapse", "toggleCollapse"},
      {"realign_children", "realignChildren"},
      {"cut", "cut"},
      {"copy", "copy"},
      {"paste", "paste"},
      {"style", "style"},
      {"icons", "icons"},
      {"properties", "properties"},
      {"analysis_marks", "analysisMarks"},
      {"note", "note"},
      {"link", "link"},
      {"tags", "tags"},
      {"attributes", "attributes"},
      {"details", "details"},
      {"ai_extend", "aiExtend"},
      {"research", "aiExtend"},
      {"ai_extend_code", "aiExtendCode"},
      {"ai_note", "aiNote"},
      {"add_note_ai", "aiNote"},
      {"ai_chat", "aiChat"},
      {"chat", "aiChat"},
      {"find_papers", "findPapers"},
      {"share_branch", "shareBranch"},
      {"delete", "deleteNode"},
  };
  for (const auto& [key, action] : table) {
    SCOPED_TRACE(key);
    FakeNodeActions actions = actionsOnChangedSheet(sheet);
    QCoro::Task<> task = dispatchNodeAction(actions, key, "idea");
    ASSERT_TRUE(task.isReady());
    ASSERT_EQ(actions.calls.size(), 1);
    EXPECT_EQ(actions.calls[0].action, action);
    // The new text proves that the node came from the current sheet and not from the fixture's
    // older copy.
    EXPECT_EQ(actions.calls[0].node.text, "Idea, revised");
  }
}

TEST(DispatchNodeAction, PasteAndFindPapersGetTheCurrentSheetAndSharingTheBranchTitle) {
  const NodeMenuSheet sheet;
  FakeNodeActions actions = actionsOnChangedSheet(sheet);
  // A fifth node whose text is just blanks, used for the title that falls back to "this node".
  actions.sheetNodes.append(NodeMenuSheet::make("more", "idea", "  "));
  // Each task is dropped at the end of its pass. Nothing is held, so the action has already been
  // recorded and finished.
  for (const char* key : {"paste", "find_papers", "share_branch"})
    QCoro::Task<> task = dispatchNodeAction(actions, key, "idea");
  QCoro::Task<> untitled = dispatchNodeAction(actions, "share_branch", "more");
  ASSERT_EQ(actions.calls.size(), 4);
  // Four nodes from the helper and the one added above make five.
  EXPECT_EQ(actions.calls[0].extra, "5");
  EXPECT_EQ(actions.calls[1].extra, "5");
  EXPECT_EQ(actions.calls[2].extra, "Idea, revised");
  EXPECT_EQ(actions.calls[3].extra, "this node");
}

TEST(DispatchNodeAction, NothingHappensWhenTheNodeIsGoneOrTheKeyUnknown) {
  const NodeMenuSheet sheet;
  FakeNodeActions actions;
  actions.sheetNodes = {sheet.root, sheet.plan};
  QCoro::Task<> gone = dispatchNodeAction(actions, "rename", "idea");
  // "plan" is in the sheet, so here the key alone is what stops the call; in the line before, it
  // is the missing node.
  QCoro::Task<> unknown = dispatchNodeAction(actions, "launch_rockets", "plan");
  EXPECT_TRUE(gone.isReady());
  EXPECT_TRUE(unknown.isReady());
  EXPECT_TRUE(actions.calls.isEmpty());
  // Deselecting needs no node.
  QCoro::Task<> deselect = dispatchNodeAction(actions, "deselect", "idea");
  EXPECT_EQ(actions.deselected, 1);
}

// For an awaited action the dispatcher's task stays open until the action ends. For the others it
// is finished at once, although the action itself is still waiting.
TEST(DispatchNodeAction, MarksAndExtendFromCodeAreAwaitedOthersOnlyStarted) {
  const NodeMenuSheet sheet;
  for (const auto& [key, awaited] : {std::pair{"analysis_marks", true}, std::pair{"ai_extend_code", true},
                                     std::pair{"rename", false}, std::pair{"note", false}}) {
    SCOPED_TRACE(key);
    FakeNodeActions actions = actionsOnChangedSheet(sheet);
    // These are the names the fake records, not the menu keys: "analysis_marks" is held as
    // "analysisMarks".
    actions.held = {"analysisMarks", "aiExtendCode", "rename", "note"};
    QCoro::Task<> task = dispatchNodeAction(actions, key, "idea");
    ASSERT_EQ(actions.calls.size(), 1);
    EXPECT_EQ(task.isReady(), !awaited);
    // Opening the gate lets the held action end, and with it the task that was waiting for it.
    actions.release();
    EXPECT_TRUE(task.isReady());
  }
}

} // namespace
} // namespace corvane
