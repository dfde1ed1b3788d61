/*
 * Runs node actions through the editor screen and compares the rows they leave in the database
 * with what the page shows. Tests dispatch an action by its key, answer the dialog it opens, and
 * use the toolbar's undo and redo; whole-row snapshots taken along the way tell whether each step
 * was taken back completely. Other tests read the context menu as a map from entry to the reason
 * it is disabled, and check that this follows the switches and slots set on the fixture. Slots
 * such as findPapers and shareBranch are filled before open().
 */
#include <QToolButton>

#include "app/log/fire_and_forget.h"
#include "editor/actions/node_edit_context.h"
#include "editor/editors/ui/lines_text_field.h"
#include "editor/editors/ui/node_field_dialog.h"
#include "editor/editors/ui/node_properties_panel.h"
#include "editor/screen/node_actions.h"
#include "editor/screen/ui/ai_change_banner.h"
#include "editor/screen/ui/menu_entry.h"
#include "editor/screen/ui/node_action_bar.h"
#include "editor/screen/ui/node_context_menu.h"
#include "map_editor_screen_fixture.h"
#include "support/await_task.h"
#include "model/commands/add_relation_command.h"
#include "model/commands/toggle_collapse_command.h"
#include "view/ui/canvas/map_canvas.h"

namespace corvane::test {
namespace {

// The node actions as the user reaches them on the editor screen, down to the rows they write.
class MapEditorActionsTest : public MapEditorScreenFixture {
 protected:
  // The action is started without being awaited, because one such as add_child stays suspended
  // until its dialog is answered, and the test itself gives that answer next.
  void dispatch(const QString& key, const QString& nodeId) {
    fireAndForget(dispatchNodeAction(page().nodeActions(), key, nodeId));
    settle();
  }
  // Types `text` into the open node text dialog and confirms it.
  void answerText(const QString& text) {
    // Dialogs closed earlier may still be children of the screen, so only a visible one counts.
    NodeFieldDialog* open = nullptr;
    for (auto* dialog : screen->findChildren<NodeFieldDialog*>("node_text_dialog"))
      if (dialog->isVisible()) open = dialog;
    ASSERT_NE(open, nullptr);
    open->findChild<LinesTextField*>()->setPlainText(text);
    open->submit();
    settle();
  }
  // Rows as "table id: column=value ..." lines, so that a difference reads plainly.
  QStringList lines(const QString& table, const QString& where, const sql::SqlArgs& args,
                    const QStringList& leftOut = {}) {
    // The table and the condition are placed into the SQL text, while values go through args.
    // Ordering the rows by id and sorting the columns makes two snapshots equal whenever their
    // content is.
    QStringList result;
    for (const sql::SqlRow& row :
         rows(QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY id").arg(table, where), args)) {
      QStringList columns;
      for (auto it = row.cbegin(); it != row.cend(); ++it) {
        if (leftOut.contains(it.key())) continue;
        columns << it.key() + "=" + std::visit([](const auto& v) { return text(v); }, *it);
      }
      columns.sort();
      result << table + ": " + columns.join(' ');
    }
    return result;
  }
  // One overload for each kind of value a row can hold, chosen by std::visit above. Null gets a
  // word of its own so that it differs from an empty string, and bytes are written as hex.
  static QString text(std::monostate) { return QStringLiteral("NULL"); }
  static QString text(qint64 v) { return QString::number(v); }
  static QString text(double v) { return QString::number(v); }
  static QString text(const QString& v) { return v; }
  static QString text(const QByteArray& v) { return QString::fromLatin1(v.toHex()); }
  // Leaves out created_at as well as the stamps, unlike contentOf, so these snapshots do not say
  // whether redo keeps a node's creation time.
  QStringList nodeRows() {
    return lines("nodes", "map_id = 'm'", {}, {"rev_author", "rev_counter", "origin_id", "modified_at", "created_at"});
  }
  // Every row the maps hold in the tables a branch takes along, without the revision stamps and
  // modification times, which move on with every write.
  QStringList contentOf(const QStringList& mapIds) {
    // The lines run table by table and, within a table, in the order of mapIds, so snapshots to be
    // compared must name the maps in the same order. created_at stays in, so an undo has to
    // restore it too.
    QStringList content;
    for (const char* table : {"nodes", "edges", "node_chat_messages", "ai_contributions", "boundaries"}) {
      for (const QString& mapId : mapIds)
        content << lines(QString::fromLatin1(table), "map_id = ?", {mapId},
                         {"rev_author", "rev_counter", "origin_id", "modified_at"});
    }
    return content;
  }
  QToolButton* undo() { return find<QToolButton>("map_editor_undo"); }
  QToolButton* redo() { return find<QToolButton>("map_editor_redo"); }
  // The entries of the node's context menu as it opens: key to the reason it is disabled.
  QMap<QString, QString> contextMenuOf(const QString& nodeId) {
    // An enabled entry maps to an empty string. QMap::value also returns an empty string for a key
    // that is absent, so presence has to be tested with contains. An empty map means that no menu
    // opened.
    emit page().canvas()->contextMenuRequested(nodeId, page().mapToGlobal(QPoint(200, 200)));
    settle();
    QMap<QString, QString> entries;
    auto* menu = page().findChild<NodeContextMenu*>();
    if (!menu) return entries;
    for (auto* item : menu->findChildren<MenuEntryItem*>())
      entries.insert(item->key(), item->isEnabled() ? QString() : item->subtitleLine());
    // The menu is closed again because the page holds back new documents while one is open.
    menu->close();
    settle();
    return entries;
  }
};

TEST_F(MapEditorActionsTest, AChildAddedThroughTheMenuThenRenamedUndoesAndRedoesStepByStep) {
  open();
  const auto before = nodeRows();
  dispatch("add_child", "b");
  // The spaces around the text are there to be trimmed; the stored row reads "Fresh idea".
  answerText("  Fresh idea  ");
  const auto added = rows("SELECT id, node_text FROM nodes WHERE parent_id = 'b'");
  ASSERT_EQ(added.size(), 1);
  // The id is made up by the action, so it is read back from the new row.
  const QString id = std::get<QString>(added[0].value("id"));
  EXPECT_EQ(added[0].value("node_text"), sql::SqlValue(QStringLiteral("Fresh idea")));
  const auto afterAdd = nodeRows();
  EXPECT_EQ(undo()->toolTip(), "Undo: Add child node");
  EXPECT_NE(page().canvas()->nodeView(id), nullptr);

  dispatch("rename", id);
  answerText("Renamed idea");
  EXPECT_EQ(stored(id).text, "Renamed idea");
  const auto afterRename = nodeRows();
  EXPECT_EQ(undo()->toolTip(), "Undo: Rename node");

  // Two undos walk back from afterRename to afterAdd to before, and two redos walk forward again.
  // The snapshots contain the ids, so redo has to bring the node back under its old id and not as
  // a new one.
  undo()->click();
  settle();
  EXPECT_EQ(nodeRows(), afterAdd);
  undo()->click();
  settle();
  EXPECT_EQ(nodeRows(), before);
  EXPECT_EQ(page().canvas()->nodeView(id), nullptr);
  redo()->click();
  settle();
  EXPECT_EQ(nodeRows(), afterAdd);
  redo()->click();
  settle();
  EXPECT_EQ(nodeRows(), afterRename);
  EXPECT_EQ(page().canvas()->nodeView(id)->node().text, "Renamed idea");
}

TEST_F(MapEditorActionsTest, ABranchCutAndPastedIntoAnotherMapComesBackWholeOnUndo) {
  // Runs the command directly and not through the history, so this relation is set-up data and
  // undo does not touch it. Together with the inserts below, it puts a row into each table that
  // contentOf reads.
  AddRelationCommand(store,
                     [] {
                       MapRelation inside;
                       inside.id = "rel";
                       inside.mapId = "m";
                       inside.sheetId = "s";
                       inside.sourceId = "a";
                       inside.targetId = "a1";
                       return inside;
                     }())
      .execute();
  db().execute(
      "INSERT INTO node_chat_messages (id, map_id, node_id, role, content, created_at) "
      "VALUES ('chat', 'm', 'a1', 'user', 'hello', 5)");
  db().execute(
      "INSERT INTO ai_contributions (id, node_id, map_id, contribution_type, model_name, added_at) "
      "VALUES ('ai', 'a', 'm', 'extend', 'model', 5)");
  // The boundary holds a1, which lies inside the branch to be cut, and b, which stays behind, so
  // the undo must also repair a boundary that the cut splits.
  db().execute(R"(INSERT INTO boundaries (id, map_id, sheet_id, node_ids_json) VALUES ('bd', 'm', 's', '["a1","b"]'))");
  insertMap("m2", "s2", {node("r2", std::nullopt, 0, 0, "m2", "s2")});
  const auto before = contentOf({"m", "m2"});

  open("m");
  dispatch("cut", "a");
  EXPECT_EQ(page().canvas()->nodeView("a"), nullptr); // hidden at once, nothing written
  EXPECT_EQ(contentOf({"m", "m2"}), before);
  ASSERT_TRUE(clipboard.heldValue());

  open("m2");
  dispatch("paste", "r2");
  // No node keeps its old id: the pasted branch gets new ones. Map m2 then holds 3 nodes, its root
  // r2 and the two that came over.
  EXPECT_EQ(count("nodes", "id IN ('a', 'a1')"), 0);
  EXPECT_EQ(count("nodes", "map_id = 'm2'"), 3);
  // A cut is used up by its paste, so the clipboard is empty afterwards.
  EXPECT_FALSE(clipboard.heldValue());
  EXPECT_EQ(undo()->toolTip(), "Undo: Paste cut");

  // The undo is pressed in the target map but must restore the source map too, which is why both
  // are in the snapshot.
  undo()->click();
  settle();
  EXPECT_EQ(contentOf({"m", "m2"}), before);
}

TEST_F(MapEditorActionsTest, TheContextMenuOffersWhatFitsTheNodeAndSaysWhyTheRestIsOff) {
  open();
  const auto root = contextMenuOf("r");
  // Checked first, since the absences below would also hold for a menu that never opened.
  ASSERT_FALSE(root.isEmpty());
  EXPECT_FALSE(root.contains("cut"));
  EXPECT_FALSE(root.contains("copy"));
  EXPECT_TRUE(root.contains("realign_children"));
  const auto leaf = contextMenuOf("a1");
  EXPECT_TRUE(leaf.contains("cut"));
  EXPECT_TRUE(leaf.contains("copy"));
  EXPECT_FALSE(leaf.contains("realign_children"));
  EXPECT_FALSE(leaf.contains("paste")); // nothing on the clipboard
  // This fixture sets up no AI services, no share slot and no article data, so the entries that
  // need them must give a reason, while the remaining ones must be enabled.
  for (const QString& key : leaf.keys()) {
    if (key.startsWith("ai_") || key == "find_papers" || key == "share_branch")
      EXPECT_FALSE(leaf.value(key).isEmpty()) << key.toStdString();
    else
      EXPECT_TRUE(leaf.value(key).isEmpty()) << key.toStdString();
  }
  EXPECT_EQ(leaf.value("ai_extend"), "AI is not available yet");
  EXPECT_EQ(leaf.value("find_papers"), "Article data is off — turn it on in Settings");
}

TEST_F(MapEditorActionsTest, FindPapersFollowsTheSwitchAndOpensForTheNodeOverItsSheet) {
  QStringList opened;
  // Stands in for the dialog and records which node it was opened for, how many nodes came with it
  // and whether it got a parent widget.
  findPapers = [&opened](QWidget* from, MapNode node, QList<MapNode> sheetNodes) -> QCoro::Task<> {
    opened << node.id + QStringLiteral(" of %1 from %2").arg(sheetNodes.size()).arg(from ? "page" : "nowhere");
    co_return;
  };
  open();
  EXPECT_EQ(contextMenuOf("a1").value("find_papers"), "Article data is off — turn it on in Settings");
  articleDataOn = true;
  EXPECT_EQ(contextMenuOf("a1").value("find_papers"), QString()) << "the switch is read as the menu opens";
  page().canvas()->setSelectedNodeId(QStringLiteral("a1"));
  settle();
  dispatch("find_papers", "a1");
  // The count equals the nodes the page shows, so the opener gets the whole sheet and not just the
  // node's branch.
  EXPECT_EQ(opened, QStringList{QStringLiteral("a1 of %1 from page").arg(page().shownNodes().size())});
}

TEST_F(MapEditorActionsTest, WithoutAnOpenerFindPapersStaysDisabledWithItsGap) {
  // With the switch on, the missing opener is the reason left to show. When both are missing, the
  // switch's reason wins, as the leaf's menu in the test above shows.
  articleDataOn = true;
  open();
  EXPECT_EQ(contextMenuOf("a1").value("find_papers"), "Finding papers is not available yet");
}

TEST_F(MapEditorActionsTest, TheActionBarFollowsTheSelectionAndTheNodeMenuHoldsBackNewDocuments) {
  open();
  EXPECT_EQ(page().actionBar(), nullptr);
  page().canvas()->setSelectedNodeId(QStringLiteral("r"));
  settle();
  NodeActionBar* bar = page().actionBar();
  ASSERT_NE(bar, nullptr);
  // The bar keeps a disabled cut button for the root, while the context menu leaves the entry out
  // altogether.
  ASSERT_NE(bar->button("cut"), nullptr);
  EXPECT_FALSE(bar->button("cut")->isEnabled()); // the root is not cut, its button says so by being off

  // A document arriving while the context menu is open waits for it to close.
  emit page().canvas()->contextMenuRequested("a", page().mapToGlobal(QPoint(200, 200)));
  settle();
  auto* menu = page().findChild<NodeContextMenu*>();
  ASSERT_NE(menu, nullptr);
  // Pushing the command changes the document while the menu is open. Rebuilding the nodes then
  // would pull them from under the menu, so the page only notes that a relayout is due and catches
  // up on closing.
  history().push(std::make_shared<ToggleCollapseCommand>(store, stored("a")));
  settle();
  EXPECT_TRUE(page().relayoutPending());
  menu->close();
  settle();
  EXPECT_FALSE(page().relayoutPending());
  EXPECT_TRUE(freshNode(page().document(), "a")->collapsed);
  // The one chip belongs to node a, which the held-back change collapsed.
  EXPECT_EQ(page().canvas()->expandChips().size(), 1);
}

TEST_F(MapEditorActionsTest, PropertiesOpenFromTheMenuAndFromTheAiBadge) {
  open();
  // Returns the first visible panel. The cast gives both return statements the same type, which
  // the lambda needs to deduce its own.
  const auto shownPanel = [&] {
    for (auto* panel : screen->findChildren<NodePropertiesPanel*>())
      if (panel->isVisible()) return panel;
    return static_cast<NodePropertiesPanel*>(nullptr);
  };
  dispatch("properties", "a");
  ASSERT_NE(shownPanel(), nullptr);
  // The panel is closed and its absence checked before the badge is tried, so the second panel
  // cannot be the first one left open.
  shownPanel()->reject();
  settle();
  EXPECT_EQ(shownPanel(), nullptr);
  emit page().canvas()->aiContributionsRequested("a");
  settle();
  ASSERT_NE(shownPanel(), nullptr);
  shownPanel()->reject();
  settle();
}

TEST_F(MapEditorActionsTest, TheNoteBadgeOpensTheNoteEditor) {
  open();
  emit page().canvas()->noteRequested("a");
  settle();
  NodeFieldDialog* shown = nullptr;
  // Text and note dialogs share one class, so the object name is what tells them apart.
  for (auto* dialog : screen->findChildren<NodeFieldDialog*>("node_note_dialog"))
    if (dialog->isVisible()) shown = dialog;
  ASSERT_NE(shown, nullptr);
  shown->reject();
  settle();
}

TEST_F(MapEditorActionsTest, AnAiChangeShowsItsBannerUntilKeptOrUndone) {
  open();
  // An AI change as its applier leaves it: the batch on the history, the nodes it touched marked.
  const auto applyChange = [&](QSet<QString> nodeIds) {
    // The command is built from the node as it stands now, so each call flips the current state:
    // the first collapses a and the second expands it again.
    auto batch = std::make_shared<ToggleCollapseCommand>(store, *freshNode(document(), "a"));
    history().push(batch);
    // The marker is given the very batch that was pushed, which ties the banner's undo to that
    // history entry. The document is then invalidated so that the page reloads and shows the
    // banner.
    histories.aiChangeMarkers().setPending("m", batch, {{"s", {std::move(nodeIds), {}}}});
    documents.invalidate("m");
    settle();
  };
  AiChangeBanner* banner = page().aiChangeBanner();
  EXPECT_FALSE(banner->isVisible());

  // The banner counts the marked nodes: two are marked here although the command changes only a.
  applyChange({"a", "b"});
  ASSERT_TRUE(banner->isVisible());
  EXPECT_EQ(banner->text(), "2 AI changes — keep or undo?");
  find<QPushButton>("ai_change_keep")->click();
  settle();
  EXPECT_FALSE(banner->isVisible());
  EXPECT_TRUE(freshNode(document(), "a")->collapsed); // kept

  applyChange({"a"});
  EXPECT_EQ(banner->text(), "1 AI change — keep or undo?");
  // Takes back the second change only. The first was kept, so a ends up collapsed once more.
  find<QPushButton>("ai_change_undo")->click();
  settle();
  EXPECT_FALSE(banner->isVisible());
  EXPECT_TRUE(freshNode(document(), "a")->collapsed); // the second toggle taken back
  EXPECT_FALSE(histories.aiChangeMarkers().pendingBatch("m"));
}

TEST_F(MapEditorActionsTest, AiBadgesFollowTheContributionsTable) {
  db().execute(
      "INSERT INTO ai_contributions (id, node_id, map_id, contribution_type, model_name, added_at) "
      "VALUES ('ai', 'a', 'm', 'extend', 'model', 5)");
  open();
  EXPECT_TRUE(page().canvas()->nodeView("a")->input().hasAiContributions);
  // The deletion goes through the store while the page is open, so the badge has to vanish without
  // the map being opened again.
  store.deleteAiContributions({"ai"});
  settle();
  EXPECT_FALSE(page().canvas()->nodeView("a")->input().hasAiContributions);
}

} // namespace
} // namespace corvane::test

namespace corvane::test {
namespace {

// The node menu's "Share this branch" is disabled until the editor has a share slot; the slot
// gets the node's own text, so an untitled node reaches the dialog without a made-up title.
TEST_F(MapEditorActionsTest, SharingABranchGoesThroughTheEditorsShareSlot) {
  struct Call {
    QString mapId, mapTitle;
    QStringList anchors;
    std::optional<QString> nodeTitle;
  };
  QList<Call> calls;
  // Records the arguments and finishes at once, so the awaited calls below return with calls
  // filled.
  shareBranch = [&calls](QWidget*, QString mapId, QString mapTitle, QStringList anchors,
                         std::optional<QString> nodeTitle) -> QCoro::Task<> {
    calls.append({mapId, mapTitle, anchors, nodeTitle});
    co_return;
  };
  open();
  MapNode node;
  // Works on a copy of the node, so the titles tried below never reach the database.
  for (const MapNode& each : sheetNodes())
    if (each.id == "a") node = each;
  EXPECT_FALSE(page().menuInput(node).gaps.sharing.has_value());

  // The slot gets the title trimmed, "Roses". For a title of spaces alone it gets no value, even
  // though the action was passed the label "this node".
  node.text = "  Roses ";
  awaitTask(page().nodeActions().shareBranch(node, "Roses"));
  node.text = "   ";
  awaitTask(page().nodeActions().shareBranch(node, "this node"));
  ASSERT_EQ(calls.size(), 2);
  EXPECT_EQ(calls[0].mapId, "m");
  EXPECT_EQ(calls[0].mapTitle, document().title);
  EXPECT_EQ(calls[0].anchors, QStringList{"a"});
  EXPECT_EQ(calls[0].nodeTitle, std::optional<QString>("Roses"));
  EXPECT_EQ(calls[1].nodeTitle, std::nullopt);
}

TEST_F(MapEditorActionsTest, WithoutAShareSlotTheBranchShareStaysDisabled) {
  open();
  const MapNode node = sheetNodes().first();
  // The gap carries the sentence the menu shows as its reason; with a slot set, as in the test
  // above, it has no value.
  EXPECT_EQ(page().menuInput(node).gaps.sharing, std::optional<QString>("Sharing is not available yet"));
}

} // namespace
} // namespace corvane::test
