#include "analysis/runs/actions/analysis_actions.h"
#include "analysis/runs/journal/analysis_journal.h"
#include "analysis/runs/journal/analysis_providers.h"
#include "analysis/runs/ui/analysis_status_area.h"
#include "analysis/runs/ui/interrupted_run_banner.h"
#include "app/frame/clamped_text.h"
#include "held_engine_stand_in.h"
#include "map_editor_screen_fixture.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QRegularExpression>

namespace corvane::test {
namespace {

// The real editor of map "m" over a real database, its canvas page in the analysis status area
// of the application's actions, the journal seeded by each test.
class StatusAreaBannerTest : public MapEditorScreenFixture {
 protected:
  StatusAreaBannerTest() {
    AnalysisActionServices services;
    services.database = &store;
    services.current = &current;
    services.runSummaries = &summaries;
    actions = std::make_unique<AnalysisActions>(services);
    analysis.statusArea = [this](const QString& mapId, const QString& sheetId, QWidget* page) -> QWidget* {
      return new AnalysisStatusArea(*actions, mapId, sheetId, page);
    };
  }
  ~StatusAreaBannerTest() override { closeWindow(); }

  // A run of "m" on its sheet "s" that the user stopped, two of its three nodes left to look into.
  void seedStoppedRun(const QString& runId, qint64 startedMs) {
    AnalysisRun run;
    run.id = runId;
    run.mapId = QStringLiteral("m");
    run.sheetId = QStringLiteral("s");
    run.rootPath = QStringLiteral("/work/projects/shop");
    run.perspective = QStringLiteral("architecture");
    run.modelId = QStringLiteral("qwen");
    run.maxLevel = 2;
    run.startedAt = QDateTime::fromMSecsSinceEpoch(startedMs);
    AnalysisRunNode root;
    root.key = QStringLiteral("root");
    root.kind = QStringLiteral("system");
    root.title = QStringLiteral("shop");
    root.status = AnalysisNodeStatus::expanded;
    journal.createRun(run, root);
    QList<AnalysisRunNode> children;
    for (const QString& key : {QStringLiteral("layer.a"), QStringLiteral("layer.b")}) {
      AnalysisRunNode child;
      child.key = key;
      child.parentKey = QStringLiteral("root");
      child.kind = QStringLiteral("layer");
      child.title = key;
      child.level = 1;
      children << child;
    }
    journal.insertRunNodes(runId, children, 1);
    journal.endRun(runId, AnalysisRunState::cancelled, false, std::nullopt);
    actions->refreshBanner(QStringLiteral("m"));
  }

  InterruptedRunBanner* banner() const {
    auto* shown = find<InterruptedRunBanner>(QStringLiteral("ca_run_banner"));
    return shown && shown->isVisible() ? shown : nullptr;
  }
  bool shownView(const QString& key) const {
    auto* view = find<QWidget>(key);
    return view && view->isVisible();
  }
  QString bannerText(const QString& key) const { return find<ClampedText>(key)->text(); }
  int dismissalsOf(const QString& runId) {
    int count = 0;
    for (const AnalysisRunEvent& event : journal.eventsOf(runId)) count += event.kind == QStringLiteral("bannerDismissed");
    return count;
  }

  CurrentAnalysis current;
  RunSummaryProvider summaries{store, current};
  AnalysisJournal journal{store};
  std::unique_ptr<AnalysisActions> actions;
};

TEST_F(StatusAreaBannerTest, AStoppedRunShowsItsBanner) {
  seedStoppedRun(QStringLiteral("run-1"), 1'700'000'000'000);
  open();
  ASSERT_TRUE(banner());
  EXPECT_EQ(bannerText(QStringLiteral("ca_run_banner_headline")), QStringLiteral("The analysis of shop was stopped."));
  EXPECT_EQ(bannerText(QStringLiteral("ca_run_banner_detail")), QStringLiteral("3 nodes so far · 2 still to look into"));
  EXPECT_TRUE(find<QPushButton>(QStringLiteral("ca_banner_resume"))->isVisible());
  EXPECT_FALSE(find<QPushButton>(QStringLiteral("ca_banner_stop"))->isVisible());
  EXPECT_FALSE(find<QPushButton>(QStringLiteral("ca_banner_relocate"))->isVisible());
  // The banner sits below the canvas page, which stays in the editor.
  EXPECT_GT(banner()->mapTo(window.get(), QPoint()).y(), page().mapTo(window.get(), QPoint()).y());
}

TEST_F(StatusAreaBannerTest, KeepHidesTheBannerUntilThePanelIsAskedForAgain) {
  seedStoppedRun(QStringLiteral("run-1"), 1'700'000'000'000);
  open();
  ASSERT_TRUE(banner());
  find<QPushButton>(QStringLiteral("ca_banner_keep"))->click();
  settle();
  EXPECT_FALSE(banner());
  EXPECT_EQ(dismissalsOf(QStringLiteral("run-1")), 1);

  // Opened again, the map remembers that its banner was kept as it is.
  closeWindow();
  open();
  EXPECT_FALSE(banner());

  // "Show the analysis panel" brings it back; Keep hides it again.
  actions->analysisPanelRequests().raise(QStringLiteral("m"));
  settle();
  ASSERT_TRUE(banner());
  find<QPushButton>(QStringLiteral("ca_banner_keep"))->click();
  settle();
  EXPECT_FALSE(banner());
  // A request for another map changes nothing here.
  actions->analysisPanelRequests().raise(QStringLiteral("other"));
  settle();
  EXPECT_FALSE(banner());
}

TEST_F(StatusAreaBannerTest, ANewUndismissedRunBringsTheBannerBack) {
  seedStoppedRun(QStringLiteral("run-1"), 1'700'000'000'000);
  open();
  find<QPushButton>(QStringLiteral("ca_banner_keep"))->click();
  settle();
  ASSERT_FALSE(banner());
  closeWindow();

  seedStoppedRun(QStringLiteral("run-2"), 1'700'000'100'000);
  open();
  ASSERT_TRUE(banner());
  EXPECT_EQ(dismissalsOf(QStringLiteral("run-2")), 0);
}

TEST_F(StatusAreaBannerTest, StopOfAPreparingActionReplacesResume) {
  seedStoppedRun(QStringLiteral("run-1"), 1'700'000'000'000);
  open();
  const std::shared_ptr<CancelToken> token = CancelToken::create();
  actions->actionStopTokens().set(QStringLiteral("m"), token);
  settle();
  ASSERT_TRUE(banner());
  EXPECT_FALSE(find<QPushButton>(QStringLiteral("ca_banner_resume"))->isVisible());
  find<QPushButton>(QStringLiteral("ca_banner_stop"))->click();
  settle();
  EXPECT_TRUE(token->isCancelled());
  EXPECT_EQ(token->reason(), QStringLiteral("stopped"));
  EXPECT_TRUE(find<QPushButton>(QStringLiteral("ca_banner_resume"))->isVisible());

  // Without a banner to show, a preparing action shows the starting card, whose Stop stops it.
  find<QPushButton>(QStringLiteral("ca_banner_keep"))->click();
  const std::shared_ptr<CancelToken> next = CancelToken::create();
  actions->actionStopTokens().set(QStringLiteral("m"), next);
  settle();
  ASSERT_TRUE(find<QWidget>(QStringLiteral("ca_starting_card")));
  find<QPushButton>(QStringLiteral("ca_starting_stop"))->click();
  settle();
  EXPECT_TRUE(next->isCancelled());
  EXPECT_FALSE(find<QWidget>(QStringLiteral("ca_starting_card")));
}

TEST_F(StatusAreaBannerTest, EachRunHasAPanelAndABannerOfItsOwn) {
  seedStoppedRun(QStringLiteral("run-1"), 1'700'000'000'000);
  open();
  EXPECT_TRUE(shownView(QStringLiteral("ca_banner_run-1")));

  // Each run the application holds gets a new panel under its own key, its card inside it.
  for (const QString& runId : {QStringLiteral("run-2"), QStringLiteral("run-3")}) {
    const auto engine = std::make_shared<HeldEngineStandIn>(runId, QStringLiteral("m"), QStringLiteral("s"));
    current.take(engine);
    engine->start();
    settle();
    EXPECT_TRUE(shownView(QStringLiteral("ca_panel_") + runId)) << runId.toStdString();
    EXPECT_TRUE(find<QWidget>(QStringLiteral("ca_panel_") + runId)->findChild<QWidget*>(QStringLiteral("ca_progress_panel")));
    EXPECT_EQ(stack->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^ca_(panel|banner)_"))).size(), 1)
        << "the earlier run's card is gone";
    engine->end();
    current.drop(engine.get());
    settle();
  }
  // Nothing held any more: the stopped run's banner is back under its key.
  EXPECT_TRUE(shownView(QStringLiteral("ca_banner_run-1")));
  EXPECT_FALSE(find<QWidget>(QStringLiteral("ca_panel_run-3")));
}

} // namespace
} // namespace corvane::test
