// The marks dialog and the analysis entries of the map AI menu in the real editor over a real
// database whose journal holds a run of the map.
#include "ai/providers/jobs/ai_job_registry.h"
#include "analysis/engine/run/analysis_run_engine.h"
#include "analysis/runs/actions/analysis_actions.h"
#include "analysis/runs/journal/analysis_providers.h"
#include "analysis/runs/menu/ui/analysis_marks_dialog.h"
#include "analysis/runs/menu/ui/analysis_menu_hooks.h"
#include "editor/screen/extend_from_code_offer.h"
#include "editor/screen/ui/entry_popup.h"
#include "editor/screen/ui/menu_entry.h"
#include "journal_fixture.h"
#include "analysis_model_responder.h"
#include "map_editor_screen_fixture.h"
#include "project_fixture.h"
#include "revert_actions.h"
#include "runtimes/ollama_driver.h"
#include "support/await_task.h"
#include "view/canvas/node_view.h"
#include "view/ui/canvas/map_canvas.h"
#include "support/sealed_settings.h"
#include "support/scripted_file_picker.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace corvane::test {
namespace {

using testing::ResponderTurn;

// The model reads the shop's README before it says what the project is.
const QList<ResponderTurn> kDigest{ResponderTurn::call("code_read_file", {{"path", "README.md"}}),
                                   ResponderTurn::text("A small shop.")};

// The attribute JSON in the tests below spells this id out as "run-1", so a change here has to be
// made there too.
const QString kRun = QStringLiteral("run-1");
// Has to be a folder that does not exist: the tests that expect a refusal to resume rely on it,
// and seedRun uses it unless it is given another.
const QString kMovedAway = QStringLiteral("/nowhere/shop-moved-away");

// Holds the objects the menu's actions work on, all over the one store of the base fixture. A test
// usually writes its run and node attributes first and opens the editor afterwards, then works
// through the menus and reads the outcome back from the database, the undo history or the message
// bar.
class AnalysisMenuEditorTest : public MapEditorScreenFixture {
 protected:
  // The body runs once every member below has been built, so the services may hold pointers to
  // them although they are declared further down.
  AnalysisMenuEditorTest() { useActions(baseServices()); }
  // The window belongs to the base fixture, which is destroyed after the members of this class.
  // Closing it here ends the screen while the actions and providers it uses still exist.
  ~AnalysisMenuEditorTest() override { closeWindow(); }

  // Enough for everything short of running an analysis: there is no model client and no job
  // registry here, which AnalysisRunFromTheMenuTest adds on top.
  AnalysisActionServices baseServices() {
    AnalysisActionServices services = test::actionServicesOver(store, histories, current, summaries, documents);
    services.fileSystem = localFileSystem();
    services.filePicker = &picker;
    // Handed over as a function, so a test can change aiSettings after the actions were built and
    // they still read the new value.
    services.aiSettings = [this] { return aiSettings; };
    return services;
  }
  // The map menu's entries run on actions over `services`.
  void useActions(const AnalysisActionServices& services) {
    // The derived fixture comes through here a second time. The assignment destroys the earlier
    // actions, so the hooks have to be filled again from the new object straight away.
    actions = std::make_unique<AnalysisActions>(services);
    fillAnalysisMenuHooks(analysis, {*actions, overviews});
  }

  // A run of map "m" on its sheet "s", from `folder`, ended in `state` (or still recorded as running).
  void seedRun(std::optional<AnalysisRunState> state, const QString& folder = kMovedAway) {
    AnalysisRun run = JournalFixture::runOf(kRun, 1'700'000'000'000, QStringLiteral("s"));
    run.mapId = QStringLiteral("m");
    run.rootPath = folder;
    AnalysisRunNode root = JournalFixture::rootNode();
    // Ties the journal's root to node "r" of the map, so the run's tree and the map's tree start
    // at the same place.
    root.mapNodeId = QStringLiteral("r");
    // createRun leaves the run recorded as running; endRun is what gives it another state. Without
    // a state the second call is left out.
    journal.createRun(run, root);
    if (state) journal.endRun(kRun, *state, true, std::nullopt);
  }
  // Replaces the node's whole attribute list with plain SQL, past the editor's own commands. The
  // document is then invalidated so that whoever reads the map through documents gets the new
  // attributes and not those read before.
  void markNode(const QString& id, const QString& attributesJson) {
    db().execute("UPDATE nodes SET attributes_json = ? WHERE id = ?", {attributesJson, id});
    documents.invalidate(QStringLiteral("m"));
  }
  // Reads the stored row, not the editor's copy, so a check on it proves that a change was
  // written. std::get throws if the column holds anything but text.
  QString attributesOfA() { return std::get<QString>(value("SELECT attributes_json FROM nodes WHERE id = 'a'")); }
  // Clicks the button as a user would and lets the events run before looking for the popup. The
  // result is null if no menu opened, so callers assert on it first.
  EntryPopup* openMapMenu() {
    find<QToolButton>("map_editor_ai_menu")->click();
    settle();
    return screen->findChild<EntryPopup*>("map_ai_menu");
  }
  QString rootPathOfRun() { return std::get<QString>(value("SELECT root_path FROM analysis_runs WHERE id = ?", {kRun})); }
  // Finds a dialog by its type, and by object name if one is given; an empty name takes the first
  // visible widget of the type. It looks among the application's top-level widgets because a
  // dialog is a window of its own. Hidden ones are passed over, so a dialog just closed but not
  // yet deleted is not mistaken for the next one of the same type. The result is null if none
  // shows up in time.
  template <typename T>
  T* waitFor(const QString& name = {}) {
    T* found = nullptr;
    waitUntil([&] {
      for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* cast = qobject_cast<T*>(widget); cast && cast->isVisible() && (name.isEmpty() || cast->objectName() == name))
          return (found = cast) != nullptr;
      return false;
    });
    return found;
  }

  // Declared before the providers, which are built from it; members are destroyed in reverse
  // order, so it also outlives them.
  CurrentAnalysis current;
  AnalysisJournal journal{store};
  RunSummaryProvider summaries{store, current};
  MapAnalysisOverviewProvider overviews{store, current};
  ScriptedFilePicker picker;
  // The address is on this computer, so no consent is asked for. The settings are not marked as
  // loaded: a resume that gets as far as reading them stops with "Still reading the AI settings…",
  // which the moved folder test uses as its end point.
  AiSettings aiSettings = [] {
    AiSettings local;
    local.providerId = QStringLiteral("ollama");
    local.baseUrl = QStringLiteral("http://127.0.0.1:11434");
    return local;
  }();
  // Last of the members, so it is destroyed first, before the providers and the picker its
  // services point to. A pointer, so that useActions can replace it.
  std::unique_ptr<AnalysisActions> actions;
};

// Opens the map twice. The first menu is read before any run is in the journal and must lack the
// analysis entries; the window is then closed, the run seeded and the editor opened anew, so the
// second menu belongs to an analysed map.
TEST_F(AnalysisMenuEditorTest, TheMapMenuShowsTheSixEntriesWithTheirReasonsOnlyForAnAnalysedMap) {
  open();
  EntryPopup* plain = openMapMenu();
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->findChild<MenuEntryItem*>(QStringLiteral("mi_reanalyse"))) << "a map never analysed";
  plain->close();
  closeWindow();

  seedRun(AnalysisRunState::finished);
  open();
  EntryPopup* menu = openMapMenu();
  ASSERT_TRUE(menu);
  const auto* resume = menu->findChild<MenuEntryItem*>(QStringLiteral("mi_resume_analysis"));
  const auto* panel = menu->findChild<MenuEntryItem*>(QStringLiteral("mi_show_analysis_panel"));
  const auto* everything = menu->findChild<MenuEntryItem*>(QStringLiteral("mi_reanalyse_everything"));
  ASSERT_TRUE(resume && panel && everything);
  // A finished run leaves nothing to resume and no panel to show, so both entries stay in the
  // menu, disabled, with the reason as their subtitle. Analysing everything again remains
  // possible.
  EXPECT_FALSE(resume->isEnabled());
  EXPECT_EQ(resume->subtitleLine(), QStringLiteral("The analysis finished: there is nothing to carry on."));
  EXPECT_FALSE(panel->isEnabled());
  EXPECT_TRUE(panel->subtitleLine().endsWith(QStringLiteral("Map info says how this one ended.")));
  EXPECT_TRUE(everything->isEnabled());
  EXPECT_EQ(everything->subtitleLine(), QStringLiteral("Asks about every node again, changed or not."));
  menu->close();
}

// The run is cancelled, since after a finished one the entry is disabled, as the test above shows.
// Picking it only raises the map's request counter from 0 to 1; the empty message shows that it
// was not refused.
TEST_F(AnalysisMenuEditorTest, ShowTheAnalysisPanelAsksForTheBannerAgain) {
  seedRun(AnalysisRunState::cancelled);
  open();
  pickFrom(MenuOpener::mapMenu, {}, QStringLiteral("mi_show_analysis_panel"));
  EXPECT_TRUE(waitUntil([&] { return actions->analysisPanelRequests().value(QStringLiteral("m")) == 1; }));
  EXPECT_TRUE(message().isEmpty());
}

// Goes through the refusal twice: once with the folder picker cancelled, once with a folder
// chosen. The seeded run keeps the default folder, which does not exist, and that is what brings
// the refusal about.
TEST_F(AnalysisMenuEditorTest, AFolderMovedRefusalOffersANewLocationThatRelinksAndRepeats) {
  seedRun(AnalysisRunState::cancelled);
  open();
  pickFrom(MenuOpener::mapMenu, {}, QStringLiteral("mi_resume_analysis"));
  const QString moved = QStringLiteral(
      "The project folder is not where it was, so the analysis cannot be carried on. The map stays as it is.");
  ASSERT_TRUE(waitUntil([&] { return message() == moved; })) << message().toStdString();
  auto* relocate = screen->messages().currentBar()->findChild<QPushButton*>();
  ASSERT_TRUE(relocate);
  EXPECT_EQ(relocate->text(), QStringLiteral("Choose the new location…"));

  // A cancelled picker changes nothing.
  picker.folders = {std::nullopt};
  relocate->click();
  // The picker counts how often it was opened. Waiting for that, then settling, gives its empty
  // answer time to be dealt with; without it the check that the path is unchanged could pass too
  // early.
  ASSERT_TRUE(waitUntil([&] { return picker.opened == 1; }));
  settle();
  EXPECT_EQ(rootPathOfRun(), kMovedAway);

  // A folder that is there: the runs point at it and Resume runs again, getting past the folder check.
  showMessageBar(screen->messages(), moved, std::nullopt, {}, {});
  pickFrom(MenuOpener::mapMenu, {}, QStringLiteral("mi_resume_analysis"));
  // The bar put up just before has the same text, so the text alone would end the wait before
  // Resume has refused again. The button is what tells the new bar from it.
  ASSERT_TRUE(waitUntil([&] { return message() == moved && screen->messages().currentBar()->findChild<QPushButton*>(); }));
  // Lives to the end of the test, so the folder is still on disk when the repeated Resume looks
  // for it.
  QTemporaryDir project;
  picker.folders = {project.path()};
  screen->messages().currentBar()->findChild<QPushButton*>()->click();
  ASSERT_TRUE(waitUntil([&] { return rootPathOfRun() == project.path(); }));
  // Both conditions are needed: right after the relink the old refusal may still be on the bar,
  // and while the repeated action runs its message has yet to come.
  ASSERT_TRUE(waitUntil([&] { return !actions->isRunning(QStringLiteral("m")) && message() != moved; }))
      << message().toStdString();
  // One opening for each press of the button: the repeated Resume did not ask for a folder again.
  EXPECT_EQ(picker.opened, 2);
  // The repeated Resume got past the folder check to the model's settings, which this test leaves unread.
  EXPECT_EQ(message(), QStringLiteral("Still reading the AI settings…"));
}

TEST_F(AnalysisMenuEditorTest, AServerOffThisComputerIsAskedAboutFirstAndCancelChangesNothing) {
  seedRun(AnalysisRunState::cancelled);
  // An address in a private network range is still another computer, so only a loopback address
  // goes without the question.
  aiSettings.baseUrl = QStringLiteral("http://192.168.1.20:11434");
  open();
  // Counted once the editor is open and before the entry is picked, so any event recorded by the
  // cancelled action would show as a difference.
  const qint64 events = count("analysis_run_events");
  pickFrom(MenuOpener::mapMenu, {}, QStringLiteral("mi_resume_analysis"));
  QDialog* consent = waitFor<QDialog>(QStringLiteral("ca_endpoint_confirm"));
  ASSERT_TRUE(consent);
  consent->findChild<QPushButton*>(QStringLiteral("ca_endpoint_cancel"))->click();
  // Nothing is expected to happen, so there is no condition to wait for; the event loop is given
  // two turns to let a wrong continuation show itself.
  settle();
  settle();
  // The run's folder does not exist, so looking at it would have put the refusal on the bar. An
  // empty bar therefore shows that consent is asked for before the folder check.
  EXPECT_TRUE(message().isEmpty()) << "the folder was never looked at: " << message().toStdString();
  EXPECT_EQ(count("analysis_run_events"), events);
  // No stop token for the map means that the cancelled action is no longer counted as going on.
  EXPECT_FALSE(actions->actionStopTokens().token(QStringLiteral("m")));
}

// Covers the two ways out of the dialog. Node "a" has marks that can be cleared, and one undo must
// bring all of them back. Node "b" is stale, and its dialog leads to the editor's own delete.
TEST_F(AnalysisMenuEditorTest, TheMarksDialogClearsAsOneUndoableStepAndDeletesAStaleNode) {
  seedRun(AnalysisRunState::finished);
  // Four attributes, of which two are shown as marks: incomplete and truncated. The analysis key
  // and the user's own "owner" are not marks, so the dialog lists 2 titles and Clear must leave
  // "owner" alone.
  markNode(QStringLiteral("a"),
           QStringLiteral(R"([{"key":"cvx.analysisKey","value":"k"},{"key":"cvx.analysisIncomplete","value":"timeout"},)"
                          R"({"key":"cvx.analysisTruncated","value":"1"},{"key":"owner","value":"me"}])"));
  open();
  pickFrom(MenuOpener::nodeMenu, QStringLiteral("a"), QStringLiteral("node_analysis_marks"));
  auto* dialog = waitFor<AnalysisMarksDialogView>();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->findChildren<QLabel*>(QStringLiteral("analysis-mark-title")).size(), 2);
  auto* clear = dialog->findChild<QPushButton*>(QStringLiteral("analysis-marks-clear"));
  ASSERT_TRUE(clear);
  EXPECT_EQ(clear->text(), QStringLiteral("Clear marks"));
  // Taken right before the click, so the comparison with steps + 1 counts what Clear adds: one
  // entry for both marks, not one for each.
  const int steps = int(histories.history(QStringLiteral("m")).undoList().size());
  clear->click();
  ASSERT_TRUE(waitUntil([&] { return !attributesOfA().contains(QStringLiteral("cvx.analysisIncomplete")); }));
  EXPECT_FALSE(attributesOfA().contains(QStringLiteral("cvx.analysisTruncated")));
  EXPECT_TRUE(attributesOfA().contains(QStringLiteral("owner")));
  EXPECT_EQ(int(histories.history(QStringLiteral("m")).undoList().size()), steps + 1);
  // A single undo, checked without waiting: it has to restore both marks in the stored row by the
  // time it returns.
  histories.history(QStringLiteral("m")).undo();
  EXPECT_TRUE(attributesOfA().contains(QStringLiteral("cvx.analysisIncomplete")));
  EXPECT_TRUE(attributesOfA().contains(QStringLiteral("cvx.analysisTruncated")));

  // A node no longer found in the project: Delete node runs the editor's delete.
  markNode(QStringLiteral("b"),
           QStringLiteral(R"([{"key":"cvx.analysisKey","value":"kb"},{"key":"cvx.analysisStale","value":"true"}])"));
  // Lets the open editor take in the new attributes of "b", since the node menu offers the marks
  // entry from them.
  settle();
  pickFrom(MenuOpener::nodeMenu, QStringLiteral("b"), QStringLiteral("node_analysis_marks"));
  auto* stale = waitFor<AnalysisMarksDialogView>();
  ASSERT_TRUE(stale);
  // Code that is gone from the project cannot be extended from, so a stale node gets Delete node
  // and no Extend button.
  EXPECT_FALSE(stale->findChild<QPushButton*>(QStringLiteral("analysis-marks-extend")));
  stale->findChild<QPushButton*>(QStringLiteral("analysis-marks-delete"))->click();
  // The dialog does not delete by itself: the editor's usual confirmation comes up, and the row
  // goes only after that is accepted.
  QDialog* confirm = waitFor<QDialog>(QStringLiteral("delete_node_dialog"));
  ASSERT_TRUE(confirm);
  confirm->findChild<QPushButton*>(QStringLiteral("delete_node_confirm"))->click();
  EXPECT_TRUE(waitUntil([&] { return count(QStringLiteral("nodes"), QStringLiteral("id = 'b'")) == 0; }));
}

// Follows the run's state along with the map: the revert sets it to "reverted" in the journal, and
// undoing the revert must take that back as well, not just the nodes.
TEST_F(AnalysisMenuEditorTest, RevertIsPreviewedThenOneUndoEntryThatUndoTakesBack) {
  seedRun(AnalysisRunState::finished);
  // Node "a1" carries the id of the seeded run, which marks it as that run's work and gives the
  // revert something to act on.
  markNode(QStringLiteral("a1"), QStringLiteral(R"([{"key":"cvx.analysisKey","value":"k1"},{"key":"cvx.analysisRunId","value":"run-1"}])"));
  open();
  const qsizetype steps = histories.history(QStringLiteral("m")).undoList().size();
  pickFrom(MenuOpener::mapMenu, {}, QStringLiteral("mi_revert_analysis"));
  QDialog* preview = waitFor<QDialog>(QStringLiteral("ca_revert_dialog"));
  ASSERT_TRUE(preview);
  preview->findChild<QPushButton*>(QStringLiteral("ca_revert_confirm"))->click();
  ASSERT_TRUE(waitUntil([&] { return histories.history(QStringLiteral("m")).undoList().size() == steps + 1; }))
      << message().toStdString();
  // Read as soon as the undo entry is there, with no further wait: the journal must already say
  // "reverted" when the step appears in the history.
  EXPECT_EQ(std::get<QString>(value("SELECT state FROM analysis_runs WHERE id = ?", {kRun})), QStringLiteral("reverted"));

  // Reverted: the menu says so and the entry does nothing more.
  EntryPopup* menu = openMapMenu();
  ASSERT_TRUE(menu);
  const auto* revert = menu->findChild<MenuEntryItem*>(QStringLiteral("mi_revert_analysis"));
  ASSERT_TRUE(revert);
  EXPECT_EQ(revert->subtitleLine(), QStringLiteral("This analysis was already reverted."));
  menu->close();

  histories.history(QStringLiteral("m")).undo();
  // The test only asks that the run no longer counts as reverted and leaves open which state it
  // returns to.
  EXPECT_NE(std::get<QString>(value("SELECT state FROM analysis_runs WHERE id = ?", {kRun})), QStringLiteral("reverted"));
}

// Replaces the real extend dialog with a recorder, so what is checked is the node and the sheet
// the marks dialog hands over.
TEST_F(AnalysisMenuEditorTest, ExtendFromCodeInTheMarksDialogOpensTheExtendDialogForTheNode) {
  seedRun(AnalysisRunState::finished);
  markNode(QStringLiteral("a"),
           QStringLiteral(R"([{"key":"cvx.analysisKey","value":"k"},{"key":"cvx.analysisIncomplete","value":"budget"}])"));
  ExtendFromCodeRegistry registry;
  QStringList opened;
  // Gives the same folder for whatever map is asked about. A known project folder is one of the
  // things the offer to extend depends on.
  registry.setProjectFolderLookup([](const QString&) { return std::optional<QString>(QStringLiteral("/projects/shop")); });
  // Notes the node and sheet as "a on s" and finishes at once. The co_return makes the lambda a
  // coroutine, as the opener has to return a task.
  registry.setOpener([&opened](QWidget*, const MapDocument&, const MapNode& node, const QString& sheetId) -> QCoro::Task<> {
    opened << node.id + QStringLiteral(" on ") + sheetId;
    co_return;
  });
  // Set before open, so the editor comes up with the registry already among its hooks.
  analysis.extendFromCode = &registry;
  open();
  pickFrom(MenuOpener::nodeMenu, QStringLiteral("a"), QStringLiteral("node_analysis_marks"));
  auto* dialog = waitFor<AnalysisMarksDialogView>();
  ASSERT_TRUE(dialog);
  auto* extend = dialog->findChild<QPushButton*>(QStringLiteral("analysis-marks-extend"));
  ASSERT_TRUE(extend);
  extend->click();
  ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
  EXPECT_EQ(opened, QStringList{QStringLiteral("a on s")});
  EXPECT_TRUE(attributesOfA().contains(QStringLiteral("cvx.analysisIncomplete"))) << "extending clears nothing";
}

// The menu's actions able to run an analysis: the shop's project in git and its model, scripted
// on the loopback server, answering every question of a run with a leaf unless a test says otherwise.
class AnalysisRunFromTheMenuTest : public AnalysisMenuEditorTest {
 protected:
  // The base constructor has already built actions that cannot run anything. This one scripts the
  // project and the model first, then replaces those actions with ones that have jobs, settings,
  // drivers and a client.
  AnalysisRunFromTheMenuTest() {
    testing::writeShopProject(shop);
    // Answers are picked by the key of the question, not by the order of asking. "digest" is the
    // question about the project as a whole, "root" the one about the map's top node.
    responder.answerByKey({{"digest", kDigest},
                           {"root", {ResponderTurn::call("map_declare_leaf", {{"reason", "Nothing below."}})}}});
    // The settings point at the scripted server. Marking them as loaded matters: otherwise a run
    // would stop at "Still reading the AI settings…", as it does in the base fixture.
    aiSettings = responder.settings().copyWith({.loaded = true});
    AnalysisActionServices services = baseServices();
    services.jobs = &jobs;
    services.settings = &sealed.tracked;
    services.runtimeDrivers = &drivers;
    services.learnedLimit = [](const QString&) { return std::nullopt; };
    services.client = [this] { return responder.client(); };
    useActions(services);
  }
  // The held run's session to its end: nothing of it outlives the test.
  void awaitSession() {
    // Each step may be missing: no engine held, an engine of another type, or one without a
    // session. In those cases there is nothing to wait for and only the settling is done.
    if (auto* engine = dynamic_cast<AnalysisRunEngine*>(current.engine()); engine && engine->sharedSession())
      awaitTask(engine->sharedSession()->wait());
    // The session's end still sets off reloads in the editor; they are let through before the test
    // goes on checking.
    settle();
  }

  testing::ProjectFixture shop;
  testing::AnalysisModelResponder responder;
  AiJobRegistry jobs;
  SealedSettings sealed;
  // The first factory makes a real Ollama driver, the second gives none.
  runtimes::LocalRuntimeDrivers drivers{[] { return std::make_unique<runtimes::OllamaDriver>(); }, [] { return nullptr; }};
};

// The run is seeded with the shop's real folder, so the folder check passes and the new analysis
// can start. The new sheet's id is known from the engine before the sheet is on the map, which is
// why the editor has to be waited for.
TEST_F(AnalysisRunFromTheMenuTest, TheEditorShowsTheNewLensSheetOnceTheRunHasMadeIt) {
  seedRun(AnalysisRunState::finished, shop.root());
  open();
  ASSERT_EQ(page().shownSheet().id, QStringLiteral("s"));
  pickFrom(MenuOpener::mapMenu, {}, QStringLiteral("mi_analyse_another_lens"));
  QDialog* lenses = waitFor<QDialog>(QStringLiteral("ca_lens_picker"));
  ASSERT_TRUE(lenses);
  lenses->findChild<QAbstractButton*>(QStringLiteral("ca_pick_lens_features"))->click();

  // The model runs on this computer, so nothing is asked: the run starts into a sheet of its own,
  // and the editor goes there once the sheet is on the map.
  ASSERT_TRUE(waitUntil([&] { return current.engine() != nullptr; })) << message().toStdString();
  // Copied now, while the engine is held; later checks compare against the copy and do not depend
  // on the engine still being there.
  const std::optional<QString> sheet = current.engine()->sheetId();
  ASSERT_TRUE(sheet && *sheet != QStringLiteral("s"));
  // The canvas page is tested first because the wait keeps polling through reloads, when there may
  // be no page to ask for its sheet.
  EXPECT_TRUE(waitUntil([&] { return screen->canvasPage() && page().shownSheet().id == *sheet; }))
      << "shown: " << page().shownSheet().id.toStdString();
  EXPECT_EQ(page().shownSheet().title, QStringLiteral("Features"));
  awaitSession();
  EXPECT_TRUE(message().isEmpty()) << message().toStdString();
  EXPECT_EQ(page().shownSheet().id, *sheet) << "the run's reloads keep the new sheet shown";
}

// The canvas marks a node stale from its attributes, which every write reloads: the run's stale
// pass shows on the open canvas, and a Clear, or its undo, shows at once.
TEST_F(AnalysisRunFromTheMenuTest, ARunsStalePassMarksTheOpenCanvasAndAClearTakesTheMarkOffAtOnce) {
  seedRun(AnalysisRunState::finished, shop.root());
  // The analysis key is what ties a node on the map to a node of the run: "r" answers to "root",
  // while "a" answers to "layer.gone", which the scripted answers below never give.
  markNode(QStringLiteral("r"), QStringLiteral(R"([{"key":"cvx.analysisKey","value":"root"}])"));
  markNode(QStringLiteral("a"),
           QStringLiteral(R"([{"key":"cvx.analysisKey","value":"layer.gone"},{"key":"cvx.analysisRunId","value":"run-1"}])"));
  // Replaces the answers set in the constructor. The root reads src/cart.ts before it names that
  // file as evidence, then adds one node, "layer.l1"; the question about that node is answered
  // with a leaf, so the run ends there.
  responder.answerByKey(
      {{"digest", kDigest},
       {"root",
        {ResponderTurn::call("code_read_file", {{"path", "src/cart.ts"}}),
         ResponderTurn::call("map_add_nodes", {{"nodes", {{{"key", "layer.l1"}, {"title", "Cart"}, {"evidence", {"src/cart.ts"}}}}}})}},
       {"layer.l1", {ResponderTurn::call("map_declare_leaf", {{"reason", "Nothing below."}})}}});
  open();
  // Looks the view up anew on each call, because a reload may replace the node views and a kept
  // pointer would then dangle. A node without a view gives an empty list, the same as a node
  // without marks.
  const auto marksOfA = [&] {
    const NodeView* view = page().canvas()->nodeView(QStringLiteral("a"));
    QList<AnalysisMarkKind> kinds;
    if (view)
      for (const AnalysisMark& mark : view->marks()) kinds << mark.kind;
    return kinds;
  };
  ASSERT_TRUE(marksOfA().isEmpty());

  // Analysed again, the root no longer gives "layer.gone": the pass marks it, and the editor shows it.
  pickFrom(MenuOpener::mapMenu, {}, QStringLiteral("mi_reanalyse"));
  ASSERT_TRUE(waitUntil([&] { return current.engine() != nullptr; })) << message().toStdString();
  awaitSession();
  // The stored attribute is checked before the canvas, so a failure tells whether the pass did not
  // mark the node or the editor did not show it.
  ASSERT_TRUE(attributesOfA().contains(QStringLiteral("cvx.analysisStale"))) << attributesOfA().toStdString();
  EXPECT_TRUE(waitUntil([&] { return marksOfA() == QList{AnalysisMarkKind::stale}; }));

  // Clear in the marks dialog takes the mark off the canvas at once; its undo puts it back.
  pickFrom(MenuOpener::nodeMenu, QStringLiteral("a"), QStringLiteral("node_analysis_marks"));
  auto* dialog = waitFor<AnalysisMarksDialogView>();
  ASSERT_TRUE(dialog);
  auto* clear = dialog->findChild<QPushButton*>(QStringLiteral("analysis-marks-clear"));
  ASSERT_TRUE(clear);
  // Singular, as staleness is the only mark here; with two marks the same button reads "Clear
  // marks".
  EXPECT_EQ(clear->text(), QStringLiteral("Clear mark"));
  clear->click();
  EXPECT_TRUE(waitUntil([&] { return marksOfA().isEmpty(); }));
  EXPECT_FALSE(attributesOfA().contains(QStringLiteral("cvx.analysisStale")));
  // Goes through the map's history, not the dialog, and the canvas must follow this write just as
  // it followed the clear.
  histories.history(QStringLiteral("m")).undo();
  EXPECT_TRUE(waitUntil([&] { return marksOfA() == QList{AnalysisMarkKind::stale}; }));
}

} // namespace
} // namespace corvane::test
