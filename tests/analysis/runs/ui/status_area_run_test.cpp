/*
 * Drives the analysis status area with a real engine and journal while a scripted model stalls at
 * the fourth of twelve layers, which gives the tests a steady point at which to stop the run. A
 * run is either held by the application, and the area shows its panel, or stopped without being
 * held, and the area shows its banner. Engine and widgets both work through the event loop, so the
 * tests wait for a condition and settle before they look widgets up by object name.
 */
#include "analysis/runs/actions/follow_up_check.h"
#include "analysis/runs/ui/analysis_run_panel.h"
#include "analysis/runs/ui/analysis_status_area.h"
#include "analysis/runs/ui/interrupted_run_banner.h"
#include "app/frame/clamped_text.h"
#include "carry_on_fixture.h"
#include "run_names.h"
#include "support/scripted_file_picker.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::test {
namespace {

// The status area of map "c" (sheet "sc") in a shown window, over the analysis actions of a real
// store and held engine; the shop's model scripted on the loopback server holds its answer for
// the fourth layer until the run is stopped, then answers it.
class StatusAreaRunTest : public CarryOnFixture {
 protected:
  // The responder uses up a key's turns in order and repeats the last, so the first question for
  // layer.l4 hangs and the second, asked after a resume, gets the leaf answer.
  StatusAreaRunTest() {
    QHash<QString, QList<ResponderTurn>> table = shopRunAnswers();
    table["layer.l4"] = {ResponderTurn::held(), leaf()};
    responder.answerByKey(table);
    actions.setFilePicker(&picker);
  }
  // The window goes while the base fixture's actions still exist, because the area was built over
  // them. Settling afterwards runs the deletions its widgets left posted.
  ~StatusAreaRunTest() override {
    window.reset();
    settle();
  }

  void showArea() {
    window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    area = new AnalysisStatusArea(actions, "c", "sc", new QWidget);
    column->addWidget(area);
    window->resize(900, 600);
    window->show();
    settle();
  }
  // processEvents leaves deferred deletions waiting when no event loop is running, so they are
  // sent by hand; without that, a replaced panel could still be found by name. Several rounds are
  // made because handling one event can post another.
  static void settle() {
    for (int i = 0; i < 4; ++i) {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  // A run of the shop held as the application's analysis, as the actions start one.
  std::shared_ptr<AnalysisRunEngine> startHeldRun() {
    // The caller shares ownership, so a test can still ask the engine for its state after Dismiss
    // has taken it from the application.
    std::shared_ptr<AnalysisRunEngine> engine = engineOf(limitsOf(2));
    actions.holdEngine(engine);
    actions.startSession(engine, aiSettings);
    return engine;
  }
  // The run stopped by the user at the fourth layer without the application holding it: the
  // map then shows its banner.
  void stopUnheldRun() {
    // The engine belongs to this function alone, so its session is awaited to the end before it is
    // destroyed. The banner is refreshed once the run has ended as cancelled.
    const std::unique_ptr<AnalysisRunEngine> engine = engineOf(limitsOf(2));
    QCoro::Task<RunOutcome> session = engine->start();
    ASSERT_TRUE(waitUntil([&] { return responder.keysAsked().contains("layer.l4"); }));
    engine->stop();
    ASSERT_EQ(awaitTask(std::move(session)).state, AnalysisRunState::cancelled);
    actions.refreshBanner("c");
  }
  // With no engine held, or a session not begun, there is nothing to await and this just settles.
  void awaitHeldSession() {
    if (auto* engine = dynamic_cast<AnalysisRunEngine*>(current.engine()); engine && engine->sharedSession())
      awaitTask(engine->sharedSession()->wait());
    settle();
  }

  template <typename T = QWidget>
  T* shown(const QString& name) const {
    T* widget = window->findChild<T*>(name);
    return widget && widget->isVisible() ? widget : nullptr;
  }
  // A missing label and a hidden one both read as empty, so comparing with a nonempty text checks
  // visibility too.
  QString text(const QString& name) const {
    auto* label = window->findChild<ClampedText*>(name);
    return label && label->isVisible() ? label->text() : QString();
  }
  QString counter() const { return window->findChild<QLabel*>("ca_step_counter")->text(); }
  // A failed assertion here ends this function, not the test that called it.
  void click(const QString& name) {
    auto* button = shown<QPushButton>(name);
    ASSERT_TRUE(button) << name.toStdString();
    ASSERT_TRUE(button->isEnabled()) << name.toStdString();
    button->click();
    settle();
  }
  bool headlineIs(const QString& headline) {
    settle();
    return text("ca_progress_headline") == headline;
  }

  ScriptedFilePicker picker;
  std::unique_ptr<QWidget> window;
  QPointer<AnalysisStatusArea> area;
};

TEST_F(StatusAreaRunTest, ThePanelFollowsTheRunStopsItAndResumesWhereItStopped) {
  showArea();
  EXPECT_EQ(area->shows(), StatusAreaShows::nothing);
  startHeldRun();
  ASSERT_TRUE(waitUntil([&] { return responder.keysAsked().contains("layer.l4"); }));
  settle();
  ASSERT_TRUE(shown("ca_progress_panel"));
  EXPECT_TRUE(text("ca_progress_headline").startsWith("Expanding: ")) << text("ca_progress_headline").toStdString();
  // Layers 1 to 3 are answered and the fourth is held: 3 of 12 are done, which leaves the 9 to go
  // in the counter below.
  EXPECT_EQ(text("ca_progress_level"), "Building level 2 · 3 of 12 so far · " + aiSettings.model);
  EXPECT_TRUE(counter().startsWith("15 nodes · 9 to go · ")) << counter().toStdString();
  EXPECT_FALSE(shown("ca_btn_dismiss_run"));

  click("ca_btn_stop_run");
  ASSERT_TRUE(waitUntil([&] { return headlineIs("Stopped"); }));
  EXPECT_EQ(text("ca_progress_level"), "Kept what was built.");
  EXPECT_TRUE(counter().startsWith("15 nodes kept · ")) << counter().toStdString();
  EXPECT_FALSE(shown("ca_btn_stop_run"));
  for (const char* button : {"ca_btn_resume_run", "ca_btn_revert_run", "ca_btn_dismiss_run"}) EXPECT_TRUE(shown(button)) << button;
  EXPECT_EQ(area->shows(), StatusAreaShows::runPanel) << "the held run wins over the banner of its stop";

  // Resume: the model is on this computer, so nothing is asked; the run goes on from layer 4.
  const HeldAnalysisEngine* stopped = current.engine();
  click("ca_btn_resume_run");
  // Waits for the new engine first: awaitHeldSession would otherwise take the stopped engine,
  // whose session has already ended.
  ASSERT_TRUE(waitUntil([&] { return current.engine() != stopped; }));
  awaitHeldSession();
  ASSERT_TRUE(waitUntil([&] { return headlineIs("Finished"); })) << text("ca_progress_headline").toStdString();
  // The first six questions came before the stop, the last of them for layer.l4. That layer is
  // asked again after the resume because its answer never came, while layers 1 to 3 are not.
  EXPECT_EQ(responder.keysAsked().mid(6),
            QStringList({"layer.l4", "layer.l5", "layer.l6", "layer.l7", "layer.l8", "layer.l9", "layer.l10", "layer.l11",
                         "layer.l12"}));
  EXPECT_EQ(text("ca_progress_level"), "The map is complete.");
  EXPECT_FALSE(shown("ca_btn_resume_run")) << "a finished run has nothing to resume";

  click("ca_btn_dismiss_run");
  EXPECT_FALSE(current.engine());
  EXPECT_FALSE(shown("ca_progress_panel"));
  EXPECT_EQ(area->shows(), StatusAreaShows::nothing);
}

TEST_F(StatusAreaRunTest, DismissOfAStoppedRunRemovesThePanelAndKeepsItsBannerHidden) {
  showArea();
  const std::shared_ptr<AnalysisRunEngine> engine = startHeldRun();
  ASSERT_TRUE(waitUntil([&] { return responder.keysAsked().contains("layer.l4"); }));
  settle();
  click("ca_btn_stop_run");
  awaitHeldSession();
  ASSERT_TRUE(waitUntil([&] { return headlineIs("Stopped"); }));
  click("ca_btn_dismiss_run");
  EXPECT_FALSE(current.engine());
  EXPECT_TRUE(engine->closing()) << "the ended engine was closed";
  EXPECT_FALSE(shown("ca_progress_panel"));
  EXPECT_FALSE(shown("ca_run_banner"));
  EXPECT_EQ(journal.lastEventOfKinds("run-1", {"bannerDismissed"})->kind, "bannerDismissed");
}

TEST_F(StatusAreaRunTest, LeavingTheMapEndsTheSearchIndexingOfItsRun) {
  showArea();
  const std::shared_ptr<AnalysisRunEngine> engine = startHeldRun();
  ASSERT_TRUE(waitUntil([&] { return responder.keysAsked().contains("layer.l4"); }));
  engine->stop();
  awaitHeldSession();
  // The index pass after the session reports its first node.
  engine->progress().indexingProgress(1, 14);
  ASSERT_TRUE(waitUntil([&] { return shown("ca_btn_skip_index") != nullptr; }));
  EXPECT_EQ(text("ca_phase_embed"), "Indexing for search · 1 of 14");

  // Destroying the window stands for leaving the map. The engine outlives it, so its progress can
  // be read afterwards: indexing has ended and is marked unfinished.
  window.reset();
  settle();
  EXPECT_FALSE(engine->progress().progress().indexing);
  EXPECT_TRUE(engine->progress().progress().indexUnfinished);
}

TEST_F(StatusAreaRunTest, AMovedFolderIsChosenAgainFromTheBannerAndTheRunResumes) {
  stopUnheldRun();
  const QString root = fixture.root();
  const QString moved = root + "-moved";
  // The folder really moves on disk before the area is shown, so the run still names the old path
  // when Resume looks for it.
  ASSERT_TRUE(QDir().rename(root, moved));
  showArea();
  ASSERT_TRUE(shown("ca_run_banner"));
  EXPECT_EQ(text("ca_run_banner_headline"), "The analysis of " + QDir(root).dirName() + " was stopped.");

  click("ca_banner_resume");
  ASSERT_TRUE(waitUntil([&] { return !area->state().busy(); }));
  settle();
  EXPECT_EQ(text("ca_run_banner_problem"), follow_up_text::carryOnFolderMoved);
  ASSERT_TRUE(shown("ca_banner_relocate"));

  // A cancelled folder dialog keeps the text and the way to choose again.
  picker.folders = {std::nullopt, moved};
  click("ca_banner_relocate");
  ASSERT_TRUE(waitUntil([&] { return !area->state().busy(); }));
  settle();
  // One opening after two clicks: Resume reported the moved folder without opening the dialog.
  EXPECT_EQ(picker.opened, 1);
  EXPECT_EQ(text("ca_run_banner_problem"), follow_up_text::carryOnFolderMoved);
  ASSERT_TRUE(shown("ca_banner_relocate"));

  // The new folder: the map points there and the run resumes at once.
  click("ca_banner_relocate");
  ASSERT_TRUE(waitUntil([&] { return current.engine() != nullptr; }));
  awaitHeldSession();
  // canonicalPath is empty for a folder that does not exist, so this comparison has to come before
  // the folder is renamed back.
  EXPECT_EQ(actions.projectFolderOfMap().folder("c"), QDir(moved).canonicalPath());
  ASSERT_TRUE(waitUntil([&] { return headlineIs("Finished"); })) << text("ca_progress_headline").toStdString();
  EXPECT_EQ(responder.keysAsked().at(6), "layer.l4");
  window.reset();
  settle();
  ASSERT_TRUE(QDir().rename(moved, root));
}

} // namespace
} // namespace corvane::test
