/*
 * Follows "Find papers" from the editor's two node menus to the results in the dialog, with a
 * small corpus built by the test and served on loopback. The fixture stores a map of three levels,
 * gives each level's words a paper of their own and installs the opener that turns the node and
 * its sheet into search queries. The map, the dataset and the opener are all in place before the
 * screen opens. The one test runs once for each menu, first with article data switched off and
 * then on.
 */
#include "ai/map/grounding/grounding_queries.h"
#include "app/frame/clamped_text.h"
#include "articles/corpus/corpus_store.h"
#include "articles/corpus/find_papers.h"
#include "articles/ui/find_papers_dialog.h"
#include "articles/ui/paper_result_tile.h"
#include "dataset_builder.h"
#include "loopback_corpus_options.h"
#include "editor/screen/ui/entry_popup.h"
#include "editor/screen/ui/menu_entry.h"
#include "editor/screen/ui/node_action_bar.h"
#include "editor/screen/ui/node_context_menu.h"
#include "map_editor_screen_fixture.h"
#include "support/loopback_http_server.h"
#include "support/wait_until.h"
#include "view/ui/canvas/map_canvas.h"

#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

enum class Opener { nodeMenu, actionBar };

// The editor over a three-level branch, with the composition root's Find papers opener aimed at a
// test-built dataset on the loopback TLS service. Each paper is found only by the words of one
// level, so the results show which levels' terms reached the service.
class FindPapersFromEditorTest : public MapEditorScreenFixture, public ::testing::WithParamInterface<Opener> {
 protected:
  // The chain is q, then e under it, then c under e. The test starts from c, so e and q can take
  // part only as its ancestors.
  FindPapersFromEditorTest() {
    MapNode root = node("q", std::nullopt, 0, 0, "fp", "s");
    root.text = QStringLiteral("Quantum computing");
    MapNode parent = node("e", "q", 200, 0, "fp", "s");
    parent.text = QStringLiteral("Error correction");
    MapNode leaf = node("c", "e", 400, 0, "fp", "s");
    leaf.text = QStringLiteral("Surface codes");
    insertMap("fp", "s", {root, parent, leaf});

    builder.add({"2409.00001", "Surface codes on a torus", {"quant-ph"}, "2024-09-01", "A. Author", "Codes.", std::nullopt, nullptr});
    builder.add({"2409.00002", "Correcting errors", {"quant-ph"}, "2024-09-02", "B. Author", "Errors.", std::nullopt, nullptr});
    builder.add({"2409.00003", "Quantum machines", {"quant-ph"}, "2024-09-03", "C. Author", "Qubits.", std::nullopt, nullptr});
    // Each paper gets a single term and the same number with it, so the leading place of the
    // leaf's paper does not come from a stronger entry in the dataset.
    builder.terms(QStringLiteral("2409.00001"), {{QStringLiteral("surface"), 250}});
    builder.terms(QStringLiteral("2409.00002"), {{QStringLiteral("correction"), 250}});
    builder.terms(QStringLiteral("2409.00003"), {{QStringLiteral("quantum"), 250}});
    builder.serve(server);

    findPapers = [this](QWidget* from, MapNode node, QList<MapNode> sheetNodes) {
      return openFindPapersDialog(from, nodeGroundingQueries(node, sheetNodes), articleDataOn, parts(), links);
    };
  }

  FindPapersParts parts() {
    // The store is created only when the dialog asks for it. Its enabled check reads the fixture's
    // switch at the time of the call, so turning article data on in the middle of a test takes
    // effect. The two remaining callbacks do nothing, as their effects are not under test.
    return FindPapersParts{.store = [this]() -> QCoro::Task<std::shared_ptr<CorpusStore>> {
                             CorpusStoreOptions options = loopbackCorpusOptions(data.path(), server);
                             options.enabled = [this] { return articleDataOn; };
                             co_return co_await CorpusStore::create(options);
                           },
                           .recordTopicHits = [](QStringList, std::shared_ptr<ArticleCorpus>) {},
                           .invalidateStoreSize = [] {}};
  }

  // The popup holding "Find papers" for the leaf, opened the way `opener` names.
  QWidget* menuFor(Opener opener) {
    if (opener == Opener::nodeMenu) {
      // Emits the canvas's own signal instead of simulating a right click, so the test does not
      // depend on where the node is drawn.
      emit page().canvas()->contextMenuRequested("c", page().mapToGlobal(QPoint(200, 200)));
      settle();
      return page().findChild<NodeContextMenu*>();
    }
    // The action bar exists only for a selected node, so selection comes first. Null means that no
    // bar appeared, and the caller asserts on it.
    page().canvas()->setSelectedNodeId(QStringLiteral("c"));
    settle();
    NodeActionBar* bar = page().actionBar();
    if (!bar) return nullptr;
    QTest::mouseClick(bar->findChild<QToolButton*>("node-action-ai-menu"), Qt::LeftButton);
    settle();
    return bar->openPopup();
  }
  // The dialog may be a window of its own or a child inside another window, so each top-level
  // widget is tested itself before its children are searched.
  static FindPapersDialog* shownDialog() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<FindPapersDialog*>(top); dialog && dialog->isVisible()) return dialog;
      for (auto* dialog : top->findChildren<FindPapersDialog*>())
        if (dialog->isVisible()) return dialog;
    }
    return nullptr;
  }

  QTemporaryDir data;
  LoopbackHttpServer server{true};
  DatasetBuilder builder;
};

TEST_P(FindPapersFromEditorTest, TheEntryFollowsTheSwitchAndOpensTheDialogOverTheNodeAndItsAncestors) {
  open(QStringLiteral("fp"));
  QWidget* menu = menuFor(GetParam());
  ASSERT_TRUE(menu);
  auto* entry = menu->findChild<MenuEntryItem*>(QStringLiteral("find_papers"));
  ASSERT_TRUE(entry);
  EXPECT_FALSE(entry->isEnabled());
  EXPECT_EQ(entry->subtitleLine(), QStringLiteral("Article data is off — turn it on in Settings"));
  // The first menu is closed and a new one opened after the switch changes, since the entry's
  // state is worked out as the menu opens.
  menu->close();
  settle();

  articleDataOn = true;
  menu = menuFor(GetParam());
  ASSERT_TRUE(menu);
  entry = menu->findChild<MenuEntryItem*>(QStringLiteral("find_papers"));
  ASSERT_TRUE(entry);
  ASSERT_TRUE(entry->isEnabled()) << entry->subtitleLine().toStdString();
  entry->click();
  settle();

  FindPapersDialog* dialog = nullptr;
  // The assignment inside the condition keeps the dialog it found for the checks that follow.
  ASSERT_TRUE(waitUntil([&] { return (dialog = shownDialog()) != nullptr; }));
  EXPECT_EQ(dialog->findChild<ClampedText*>(QStringLiteral("find_papers_subtitle"))->text(), QStringLiteral("Surface codes"));
  // The state may still be null just after the dialog appears, so it is tested before its phase is
  // read.
  ASSERT_TRUE(waitUntil([&] { return dialog->state() && dialog->state()->phase() == FindPapersDialogState::Phase::found; }));
  QStringList ids;
  for (auto* tile : dialog->body()->findChildren<PaperResultTile*>()) ids << tile->found().paper.id;
  // The leaf's own paper leads; its parent's and the root's come from their terms alone.
  ASSERT_FALSE(ids.isEmpty());
  // Only the first place is fixed, so it is checked before sorting. After sorting, the comparison
  // covers which papers were found and leaves the order of the other two open.
  EXPECT_EQ(ids.first(), QStringLiteral("2409.00001"));
  ids.sort();
  EXPECT_EQ(ids, (QStringList{"2409.00001", "2409.00002", "2409.00003"}));
  dialog->reject();
  settle();
}

// The suffixes become part of the test names, so a failure names the menu it came from.
INSTANTIATE_TEST_SUITE_P(FromEachMenu, FindPapersFromEditorTest, ::testing::Values(Opener::nodeMenu, Opener::actionBar),
                         [](const auto& info) { return info.param == Opener::nodeMenu ? "NodeMenu" : "ActionBar"; });

} // namespace
} // namespace corvane::test
