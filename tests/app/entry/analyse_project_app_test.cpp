/*
 * Drives the analyse-project dialog inside the running application, from the home screen's button
 * to the editor that opens on the new map. The fixture points the AI settings at a scripted
 * responder, replaces the folder picker and writes a workspace of 25 packages. The helpers follow
 * the order a user would: openDialog(), pickWorkspace(), chooseStorefront(), analyse(). Nearly
 * every step ends in a waitUntil(), because folder reading, map lookup and runs finish
 * asynchronously.
 */
#include "analysis/engine/run/analysis_run_engine.h"
#include "analysis/runs/setup/ui/analyse_project_dialog.h"
#include "analysis_model_responder.h"
#include "app/entry/app_context.h"
#include "running_application.h"
#include "app/frame/page_stack.h"
#include "editor/screen/ui/map_editor_canvas.h"
#include "editor/screen/ui/map_editor_screen.h"
#include "project_fixture.h"
#include "runtimes/ui/model_downloads_sheet.h"
#include "support/await_task.h"
#include "support/scripted_file_picker.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::AnalysisModelResponder;
using testing::ResponderTurn;

// The running application with a real database, the runtime and model scripted on the loopback
// server and a scripted folder dialog: analyses set up from the home screen's action.
class AnalyseProjectAppTest : public RunningApplicationTest {
 protected:
  std::vector<const char*> plugins() const override { return {"window_manager", "secure_storage", "url_launcher"}; }
  void beforeStart() override {
    auto scripted = std::make_unique<test::ScriptedFilePicker>();
    // The application's services own the picker; this plain pointer lets a test script it and
    // count its uses. It has to be swapped in before the start for the application to use it from
    // the outset.
    picker = scripted.get();
    engine->services().filePicker = std::move(scripted);
  }
  void SetUp() override {
    RunningApplicationTest::SetUp();
    // A failed ASSERT in the base SetUp() only returns from that function, so it is checked here
    // before `engine` is used.
    if (HasFatalFailure()) return;
    context = engine->context();
    // Waits for the stored settings first, so that their loading cannot overwrite the ones saved
    // below.
    ASSERT_TRUE(test::waitUntil([&] { return context->aiSettings.value().loaded; }));
    AiSettings settings = responder.settings();
    settings.loaded = true;
    test::awaitTask(context->aiSettingsNotifier->save(settings));
    // The saved settings must also have reached the observable value the application reads, or a
    // dialog could still ask the previous address.
    ASSERT_TRUE(test::waitUntil([&] { return context->aiSettings.value().baseUrl == settings.baseUrl; }));
    testing::writeWorkspaceProject(fixture, 25);
    fixture.commitAll("workspace");
  }
  // Winds down in order: the dialog, then the run, then the application. A run that is still held
  // by the responder has to be stopped and its session awaited before the base class takes away
  // what it uses. `context` is null when SetUp() gave up early, hence the check.
  void TearDown() override {
    if (dialog()) dialog()->done(QDialog::Rejected);
    if (auto* running = dynamic_cast<AnalysisRunEngine*>(context ? context->currentAnalysis.engine() : nullptr)) {
      running->stop();
      if (running->sharedSession()) test::awaitTask(running->sharedSession()->wait());
    }
    test::settleFor(100ms);
    RunningApplicationTest::TearDown();
  }

  QWidget* shell() const { return gate->screen(); }
  PageStack* pages() const { return shell()->findChild<PageStack*>(); }
  // Searched afresh on each call, so a dialog that was closed or hidden counts as none and no
  // pointer to it is kept between steps.
  AnalyseProjectDialog* dialog() const {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* found = qobject_cast<AnalyseProjectDialog*>(widget); found && found->isVisible()) return found;
    return nullptr;
  }
  template <typename Widget = QWidget>
  Widget* inDialog(const QString& name) const {
    return dialog() ? dialog()->findChild<Widget*>(name) : nullptr;
  }
  // Asks whether the widget would show along with the dialog, so a hidden parent section counts as
  // hidden. A missing widget or dialog gives false, which makes this usable inside waits.
  bool shownInDialog(const QString& name) const {
    QWidget* widget = inDialog(name);
    return widget && widget->isVisibleTo(dialog());
  }
  // The ASSERTs in this helper and the ones below leave only the helper; the calling test
  // continues with its next line.
  void openDialog() {
    auto* analyse = shell()->findChild<QToolButton*>("btn_analyse_project");
    ASSERT_NE(analyse, nullptr);
    analyse->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
  }
  // The folder through the field's button, read to its summary and its maps looked up.
  void pickWorkspace() {
    picker->nextFolder = fixture.root();
    inDialog<QPushButton>("ca_btn_pick_folder")->click();
    ASSERT_TRUE(test::waitUntil([&] { return shownInDialog("ca_repo_headline") && shownInDialog("ca_subproject_list"); }));
  }
  void chooseStorefront() {
    auto* row = inDialog<QAbstractButton>("ca_subproject_packages/storefront");
    ASSERT_NE(row, nullptr);
    row->click();
    // A checked row is not enough: the sub-project's folder must have been read and its existing
    // maps looked up, since both decide what the dialog offers next.
    ASSERT_TRUE(test::waitUntil([&] {
      return row->isChecked() && !dialog()->state().fields().reading && dialog()->state().fields().existingMaps;
    }));
  }
  void analyse() {
    auto* button = inDialog<QPushButton>("ca_btn_analyse");
    ASSERT_NE(button, nullptr);
    // The button stays disabled while anything blocks the analysis; on a timeout the blocking
    // reasons are printed, which names the cause.
    ASSERT_TRUE(test::waitUntil([&] { return button->isEnabled(); }))
        << dialog()->state().view().blockingReasons.join(" | ").toStdString();
    button->click();
  }
  // Null while another page, such as home, is on top, so the tests use it both to wait for the
  // editor and to wait for its closing.
  MapEditorScreen* editor() const { return pages() ? qobject_cast<MapEditorScreen*>(pages()->currentWidget()) : nullptr; }

  AppContext* context = nullptr;
  test::ScriptedFilePicker* picker = nullptr;
  AnalysisModelResponder responder;
  testing::ProjectFixture fixture;
};

TEST_F(AnalyseProjectAppTest, ASubProjectAnalysedFromHomeOpensItsNewMapWhileTheRunGoes) {
  // The first analysis of packages/storefront: its model reads the digest and makes the root a leaf.
  responder.answerByKey({{"digest", {ResponderTurn::text("A shop.")}},
                         {"root", {ResponderTurn::call("map_declare_leaf", {{"reason", "small"}})}}});
  openDialog();
  pickWorkspace();
  // The 25 packages hold 26, 25 and so on down to 2 source files, which adds up to 350; the README
  // and the package.json files are not in that number.
  EXPECT_TRUE(inDialog<QLabel>("ca_repo_headline")->text().startsWith("350 source files"))
      << inDialog<QLabel>("ca_repo_headline")->text().toStdString();
  // 25 packages with 5 left out means 20 rows. The fixture makes storefront the largest, so it is
  // among the rows listed.
  EXPECT_EQ(inDialog<QLabel>("ca_subproject_not_listed")->text(),
            "And 5 smaller projects, not listed: choose the folder of one to analyse it on its own.");
  chooseStorefront();
  EXPECT_FALSE(shownInDialog("ca_existing_map_notice"));
  analyse();
  ASSERT_TRUE(test::waitUntil([&] { return editor() != nullptr; }, 5s))
      << (dialog() ? dialog()->state().view().startProblem.value_or("-").toStdString() + " starting " +
                         std::to_string(dialog()->state().fields().starting)
                   : std::string("no dialog"));
  EXPECT_EQ(dialog(), nullptr);
  const QString firstMap = editor()->mapId();
  // An engine that has already been let go counts as finished too. The run must be over before a
  // second one is set up.
  ASSERT_TRUE(test::waitUntil([&] { return !context->currentAnalysis.engine() || context->currentAnalysis.engine()->ended(); }));

  // Back home, the dialog again: the stored folder comes back without a click, and the map just
  // made is offered for packages/storefront until a separate map is chosen.
  pages()->pop();
  ASSERT_TRUE(test::waitUntil([&] { return editor() == nullptr; }));
  // A held digest keeps the second run from finishing, so the checks at the end see it still
  // going.
  responder.answerByKey({{"digest", {ResponderTurn::held()}}});
  const int picks = picker->opened;
  openDialog();
  ASSERT_TRUE(test::waitUntil([&] { return shownInDialog("ca_subproject_list"); }));
  // An unchanged count proves that the folder came from storage and not from another picker
  // dialog.
  EXPECT_EQ(picker->opened, picks);
  chooseStorefront();
  ASSERT_TRUE(test::waitUntil([&] { return shownInDialog("ca_existing_map_notice"); }));
  EXPECT_TRUE(dialog()->state().view().blockingReasons.contains(
      "This folder already has a map: choose above what to do with it."));
  // Analyse stays off until the user decides about the existing map; choosing a separate map
  // removes the notice.
  EXPECT_FALSE(inDialog<QPushButton>("ca_btn_analyse")->isEnabled());
  inDialog<QPushButton>("ca_existing_separate")->click();
  EXPECT_FALSE(shownInDialog("ca_existing_map_notice"));

  // Another lens and depth, then Analyse: the editor gets the new map while its run is held.
  auto* lens = inDialog<QWidget>("ca_lens_datamodel");
  ASSERT_NE(lens, nullptr);
  QTest::mouseClick(lens, Qt::LeftButton);
  EXPECT_EQ(dialog()->state().fields().lens, AnalysisLens::datamodel);
  // The depth is set on the dialog's state directly, whereas the lens above goes through a real
  // click.
  dialog()->state().chooseDepth(AnalysisDepth::deep);
  analyse();
  ASSERT_TRUE(test::waitUntil([&] { return editor() != nullptr; }));
  EXPECT_EQ(dialog(), nullptr);
  // A separate map was asked for, so the editor must not have reopened the first one.
  EXPECT_NE(editor()->mapId(), firstMap);
  const HeldAnalysisEngine* held = context->currentAnalysis.engine();
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->mapId(), editor()->mapId());
  EXPECT_FALSE(held->ended()) << "the run goes on behind the editor";
}

// A run and an extend from code lay a sheet out as its canvas measures it: the canvas's text
// style and sizes, with every node of the map that has an AI contribution badged, even one the
// canvas has not drawn yet.
TEST_F(AnalyseProjectAppTest, WhatWritesIntoAnOpenSheetMeasuresAsItsCanvasDoes) {
  responder.answerByKey({{"digest", {ResponderTurn::text("A shop.")}},
                         {"root", {ResponderTurn::call("map_declare_leaf", {{"reason", "small"}})}}});
  openDialog();
  pickWorkspace();
  chooseStorefront();
  analyse();
  ASSERT_TRUE(test::waitUntil([&] { return editor() && editor()->canvasPage(); }, 5s));
  // The run writes into this sheet, so it has to be over before the sheet is read and the
  // contribution added.
  ASSERT_TRUE(test::waitUntil([&] { return !context->currentAnalysis.engine() || context->currentAnalysis.engine()->ended(); }));
  const QString mapId = editor()->mapId();
  const MapSheet sheet = editor()->canvasPage()->shownSheet();
  // Written straight to the store with the editor already open, which gives the root a
  // contribution that the canvas has not drawn.
  context->mapStore.execute(
      "INSERT INTO ai_contributions (id, node_id, map_id, contribution_type, model_name, added_at) "
      "VALUES ('c1', ?, ?, 'note', 'test-model', 1)",
      {sheet.rootNodeId, mapId});

  // Asks for the measurer after the insert, so the root's badge must come from the stored
  // contributions.
  const NodeMeasurer laidOut = context->sheetLayout()(mapId, sheet.id);
  // A different font would give other box sizes, and nodes placed by a run would not fit what the
  // canvas draws.
  EXPECT_EQ(laidOut.baseTextStyle(), editor()->canvasPage()->font());
  EXPECT_TRUE(laidOut.badgeNodeIds().contains(sheet.rootNodeId));
}

TEST_F(AnalyseProjectAppTest, AFolderDialogThatCannotOpenSaysSoAndLeavesNoFolder) {
  picker->folderFails = true;
  openDialog();
  inDialog<QPushButton>("ca_btn_pick_folder")->click();
  ASSERT_TRUE(test::waitUntil([&] { return shownInDialog("ca_folder_problem"); }));
  EXPECT_EQ(inDialog<QLabel>("ca_folder_problem")->text(), "The folder chooser could not be opened on this system.");
  EXPECT_TRUE(inDialog<QPushButton>("ca_btn_pick_folder")->isEnabled());
  // value(0) gives an empty string for an empty list, so a missing reason fails the comparison and
  // does not index out of range.
  EXPECT_EQ(dialog()->state().view().blockingReasons.value(0), "Choose a project folder.");
  EXPECT_FALSE(shownInDialog("ca_repo_summary"));
}

TEST_F(AnalyseProjectAppTest, AWindowNarrowerThan600OpensTheDialogFillingIt) {
  // 599 is the widest window still below the limit. The wait that follows matters because a resize
  // may take effect later than the call.
  window.resize(599, 760);
  ASSERT_TRUE(test::waitUntil([&] { return shell()->window()->width() == 599; }));
  openDialog();
  EXPECT_TRUE(dialog()->isExpanded());
  EXPECT_EQ(dialog()->size(), shell()->window()->size());
  // The first dialog must be gone before the next openDialog(), which would otherwise find it and
  // return at once.
  dialog()->done(QDialog::Rejected);
  window.resize(1000, 760);
  ASSERT_TRUE(test::waitUntil([&] { return shell()->window()->width() == 1000 && !dialog(); }));
  openDialog();
  EXPECT_FALSE(dialog()->isExpanded());
  EXPECT_EQ(dialog()->width(), AnalyseProjectDialog::kMostWidth);
}

TEST_F(AnalyseProjectAppTest, GetTheModelSetsTheRuntimeUpThenPullsTheModelAndShowsTheDownloads) {
  // The runtime answers but lists only another model, which is what makes the dialog offer to get
  // the missing one.
  responder.listModels({QStringLiteral("llama3.2")});
  openDialog();
  ASSERT_TRUE(test::waitUntil([&] { return shownInDialog("ca_btn_get_model"); }));
  inDialog<QPushButton>("ca_btn_get_model")->click();
  EXPECT_TRUE(test::waitUntil([&] { return shownInDialog("ca_provision_body"); }));

  // The runtime answers without the model: the card gives way, the model's pull starts on the
  // runtime and the downloads sheet opens over the dialog.
  QDialog* sheet = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* shown = qobject_cast<runtimes::ModelDownloadsSheet*>(widget); shown && shown->isVisible()) sheet = shown;
    return sheet != nullptr;
  }));
  EXPECT_FALSE(shownInDialog("ca_provision_body"));
  // The sheet alone does not prove a download: the pull request must also have reached the
  // runtime.
  ASSERT_TRUE(test::waitUntil([&] { return responder.requestsTo("/api/pull") > 0; }));
  sheet->reject();
  ASSERT_TRUE(test::waitUntil([&] { return !sheet || !sheet->isVisible(); }));
}

TEST_F(AnalyseProjectAppTest, ClosingOpenSettingsAsksTheRuntimeAgain) {
  // A runtime on another computer that is not answering: Settings is the way out.
  responder.failModelList();
  AiSettings away = responder.settings();
  away.loaded = true;
  away.baseUrl = QStringLiteral("http://192.168.1.20:9");
  test::awaitTask(context->aiSettingsNotifier->save(away));
  openDialog();
  ASSERT_TRUE(test::waitUntil([&] { return shownInDialog("ca_btn_open_ai_settings"); }));
  // Taken before Settings opens, so only a check made from here on can satisfy the last wait.
  const int checks = dialog()->state().modelCheckCounter();
  inDialog<QPushButton>("ca_btn_open_ai_settings")->click();
  QDialog* front = nullptr;
  // The predicate stores what it finds, so `front` is set and visible once the wait succeeds.
  ASSERT_TRUE(test::waitUntil([&] { return (front = dialog()->findChild<QDialog*>("settings_in_front")) && front->isVisible(); }));
  EXPECT_EQ(QApplication::activeModalWidget(), front) << "in front of the dialog, not kept from use by it";
  EXPECT_EQ(pages()->depth(), 1) << "nothing pushed behind the dialog";
  auto* screen = front->findChild<SettingsScreen*>();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->tabs()->currentIndex(), int(SettingsTab::ai));
  // Leaves Settings by its own back button; the dialog must then check the model again without
  // being reopened.
  QTest::mouseClick(front->findChild<QToolButton*>("settings_back"), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return dialog()->state().modelCheckCounter() > checks; }));
  EXPECT_TRUE(dialog()->isVisible());
}

} // namespace
} // namespace corvane
