// Writes screenshots of the run panel in each phase and end, the banner and the starting card,
// light and dark, into the folder given as the first argument, for looking at by eye; not a test.
#include "analysis/runs/actions/follow_up_check.h"
#include "analysis/runs/setup/ui/analysis_starting_card.h"
#include "analysis/runs/ui/analysis_run_panel.h"
#include "analysis/runs/ui/interrupted_run_banner.h"
#include "app/ui/theme.h"
#include "screenshots_main.h"

#include <QVBoxLayout>

#include <functional>

namespace corvane {
namespace {

// Counts for a level of 12 nodes, with done from 0 to 12; beyond that pending would go negative.
// With done at 3 they give 16 nodes, 9 pending and none incomplete; with 7, they give 20 nodes, 5
// pending and 1 incomplete.
RunCounts countsAt(int done) {
  return RunCounts{.level = 1, .levelDone = done, .levelNodes = 12, .nodes = 13 + done, .incomplete = done > 6 ? 1 : 0, .pending = 12 - done};
}

void feed(AnalysisProgressNotifier& notifier, const QList<RunEvent>& events) {
  for (const RunEvent& event : events) notifier.handle(event);
}

RunEvent started(bool resumed = false) { return RunEvent{.kind = RunEvent::Kind::runStarted, .counts = countsAt(0), .resumed = resumed}; }
RunEvent node(int done, int attempt = 1) {
  return RunEvent{.kind = RunEvent::Kind::nodeStarted, .counts = countsAt(done),
                  .target = ExpansionTarget{.key = "layer.l4", .kind = "layer", .level = 1, .title = "Checkout and payments"},
                  .attempt = attempt};
}
// The default count is that of a run ended partway; the finished shots pass 12, and the failed one
// passes 0 because it ends without a start event.
RunEvent ended(RunOutcome outcome, int done = 5) {
  return RunEvent{.kind = RunEvent::Kind::runEnded, .counts = countsAt(done), .outcome = std::move(outcome)};
}

// play brings a fresh notifier to the state to be drawn; width comes last so that a shot can leave
// it out and get 900.
struct PanelShot {
  QString name;
  std::function<void(AnalysisProgressNotifier&)> play;
  int width = 900;
};

// Draws a card the caller owns. Adding it to the column makes the window its parent, and a window
// deletes its children, so the card is detached at the end; otherwise a card on the caller's stack
// would be destroyed twice.
void save(QWidget& card, int width, const QString& path) {
  QWidget window;
  window.resize(width, 220);
  auto* column = new QVBoxLayout(&window);
  column->addStretch(1);
  column->addWidget(&card, 0, Qt::AlignHCenter);
  window.show();
  // Showing and laying out are driven by events, so some rounds run before the grab.
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
  window.grab().save(path);
  card.setParent(nullptr);
}

void shootAll(const QString& folder, bool dark) {
  // Set for the whole application and settled before any card is built, so the shots of one pass
  // share the same colours.
  QApplication::setPalette(dark ? darkPalette() : lightPalette());
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
  const QString suffix = dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
  RunOutcome finished{.state = AnalysisRunState::finished};
  finished.stale = StalePassResult{.marked = {"n1", "n2"}};
  finished.unexplored = {UnexploredFolder{}};
  const QList<PanelShot> shots{
      {"panel-waiting", [](auto&) {}},
      {"panel-started", [](auto& n) { feed(n, {started()}); }},
      {"panel-resumed", [](auto& n) { feed(n, {started(true)}); }},
      {"panel-digest", [](auto& n) { feed(n, {started(), RunEvent{.kind = RunEvent::Kind::digestStarted}}); }},
      {"panel-surveyed", [](auto& n) { feed(n, {started(), RunEvent{.kind = RunEvent::Kind::digestDone}}); }},
      {"panel-expanding", [](auto& n) { feed(n, {started(), node(3)}); }},
      {"panel-expanding-again", [](auto& n) { feed(n, {started(), node(7, 2)}); }},
      {"panel-stopping", [](auto& n) { feed(n, {started(), node(3)}); n.stop(); }},
      {"panel-finished", [finished](auto& n) { feed(n, {started(), ended(finished, 12)}); }},
      {"panel-indexing", [finished](auto& n) { feed(n, {started(), ended(finished, 12)}); n.indexingProgress(40, 120); }},
      {"panel-cancelled", [](auto& n) { feed(n, {started(), node(5), ended(RunOutcome{.state = AnalysisRunState::cancelled})}); }},
      {"panel-read-limit",
       [](auto& n) {
         feed(n, {started(), ended(RunOutcome{.state = AnalysisRunState::stopped, .stopReason = AnalysisStopReason::readLimit})});
       }},
      {"panel-read-limit-narrow",
       [](auto& n) {
         // The same events as the shot above, drawn 479 wide instead of 900.
         feed(n, {started(), ended(RunOutcome{.state = AnalysisRunState::stopped, .stopReason = AnalysisStopReason::readLimit})});
       },
       479},
      {"panel-failed",
       [](auto& n) { feed(n, {ended(RunOutcome{.state = AnalysisRunState::failed, .failure = ExpansionFailure::timeout}, 0)}); }},
      {"panel-reverted", [](auto& n) { feed(n, {started(), ended(RunOutcome{.state = AnalysisRunState::reverted})}); }},
  };
  const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-83);
  for (const PanelShot& shot : shots) {
    // The run started 83 seconds before the first reading of the clock that ends it.
    auto readings = std::make_shared<int>(0);
    // The count of readings is shared, so it goes on in any copy of the closure: the first reading
    // gives start, the second start plus 83 seconds, the third plus 166. Each shot begins again at
    // zero. The notifier is declared before the panel and so outlives it.
    AnalysisProgressNotifier notifier("shop", "qwen3:8b", {.now = [start, readings] { return start.addSecs(83 * (*readings)++); }});
    // Played before the panel is given the notifier, so the panel meets the run already in the
    // state to be drawn.
    shot.play(notifier);
    AnalysisRunPanel panel;
    const auto noop = [] {};
    panel.setInputs(nullptr, &notifier, {noop, noop, noop, {}}, std::nullopt);
    save(panel, shot.width, QDir(folder).filePath(shot.name + suffix));
  }

  AnalysisRunSummary summary;
  summary.run.rootPath = "/home/me/projects/shop";
  summary.standing = AnalysisRunStanding::stoppedByUser;
  summary.nodeCount = 15;
  summary.openNodeCount = 9;
  const auto noop = [] {};
  // The moved-folder case adds a problem text and a fourth callback; the preparing case leaves
  // that fourth one empty and sets a fifth.
  const QList<std::pair<QString, InterruptedRunBanner::Inputs>> banners{
      {"banner-stopped", {summary, false, std::nullopt, noop, noop, noop}},
      {"banner-folder-moved", {summary, false, follow_up_text::carryOnFolderMoved, noop, noop, noop, noop}},
      {"banner-preparing", {summary, false, std::nullopt, noop, noop, noop, {}, noop}},
  };
  for (const auto& [name, inputs] : banners) {
    InterruptedRunBanner banner;
    banner.setInputs(inputs);
    save(banner, 900, QDir(folder).filePath(name + suffix));
  }
  AnalysisRunSummary limit = summary;
  limit.standing = AnalysisRunStanding::stoppedAtLimit;
  limit.run.stopReason = AnalysisStopReason::readLimit;
  InterruptedRunBanner banner;
  banner.setInputs({limit, false, std::nullopt, noop, noop, noop});
  save(banner, 900, QDir(folder).filePath("banner-read-limit" + suffix));

  AnalysisStartingCard card(noop);
  save(card, 900, QDir(folder).filePath("starting-card" + suffix));
}

} // namespace
} // namespace corvane

// shootAll gets the folder and the colour scheme as arguments, so it does not read the command
// line itself.
int main(int argc, char** argv) { return corvane::test::runScreenshots(argc, argv, corvane::shootAll); }
