/*
 * Puts the run panel in a real window, feeds it run events through a notifier and checks what its
 * widgets show. The panel gathers changes and rebuilds later from the event loop, so each test
 * sends its events, calls processEvents and then reads the labels and buttons. The window's width
 * decides between text and icon buttons.
 */
#include "analysis/runs/ui/analysis_run_panel.h"
#include "app/frame/clamped_text.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {
namespace {

RunEvent nodeStarted(const QString& title, int done) {
  return RunEvent{.kind = RunEvent::Kind::nodeStarted,
                  .counts = RunCounts{.level = 1, .levelDone = done, .levelNodes = 12, .nodes = 13, .pending = 12 - done},
                  .target = ExpansionTarget{.key = "layer.l1", .kind = "layer", .level = 1, .title = title},
                  .attempt = 1};
}

class RunPanelWidgetTest : public ::testing::Test {
 protected:
  void show(int width) {
    window.resize(width, 200);
    auto* column = new QVBoxLayout(&window);
    // The layout hands the panel to the window as its parent, so the window deletes it and the
    // fixture must not.
    panel = new AnalysisRunPanel;
    column->addWidget(panel);
    const auto noop = [] {};
    panel->setInputs(nullptr, &notifier, {noop, noop, noop, {}}, std::nullopt);
    window.show();
    QApplication::processEvents();
  }
  QPushButton* button(const char* name) const { return panel->findChild<QPushButton*>(name); }

  // Declared before the window so that it is destroyed after the window and the panel, which holds
  // a pointer to it.
  AnalysisProgressNotifier notifier{"shop", "qwen3:8b", {}};
  QWidget window;
  AnalysisRunPanel* panel = nullptr;
};

TEST_F(RunPanelWidgetTest, TheChangesOfOneTurnMakeOneRebuild) {
  show(900);
  notifier.handle(RunEvent{.kind = RunEvent::Kind::runStarted});
  const int before = panel->rebuildCount();
  for (int i = 0; i < 1000; ++i) notifier.handle(nodeStarted("Cart", i % 12));
  EXPECT_EQ(panel->rebuildCount(), before) << "nothing rebuilds within the turn";
  QApplication::processEvents();
  EXPECT_EQ(panel->rebuildCount(), before + 1);
  // The last event has i = 999, and 999 % 12 is 3, hence "3 of 12".
  EXPECT_EQ(panel->lines().secondLine, "Building level 2 · 3 of 12 so far · qwen3:8b") << "the last change shows";
}

TEST_F(RunPanelWidgetTest, TitlesFromTheModelShowAsText) {
  show(900);
  notifier.handle(nodeStarted("<b>Cart</b> <img src=x>", 1));
  QApplication::processEvents();
  auto* headline = panel->findChild<ClampedText*>("ca_progress_headline");
  // The label keeps the title's markup as literal characters. The tooltip needs escaping instead,
  // because Qt tooltips render text that looks like HTML as rich text.
  EXPECT_EQ(headline->text(), "Expanding: <b>Cart</b> <img src=x>");
  EXPECT_FALSE(headline->toolTip().contains("<b>"));
  EXPECT_TRUE(headline->toolTip().contains("&lt;b&gt;Cart&lt;/b&gt;"));
}

TEST_F(RunPanelWidgetTest, ANarrowScreenShowsIconButtonsWithTheirTextsAsTooltips) {
  // 470 is under the 480 limit for text buttons, and the 700 set further down is over it.
  show(470);
  notifier.handle(RunEvent{.kind = RunEvent::Kind::runEnded,
                           .outcome = RunOutcome{.state = AnalysisRunState::stopped, .stopReason = AnalysisStopReason::readLimit}});
  QApplication::processEvents();
  ASSERT_TRUE(button("ca_btn_resume_run")->isVisible());
  EXPECT_TRUE(button("ca_btn_resume_run")->text().isEmpty());
  EXPECT_FALSE(button("ca_btn_resume_run")->icon().isNull());
  EXPECT_EQ(button("ca_btn_resume_run")->toolTip(), "Resume with a larger limit");
  EXPECT_EQ(button("ca_btn_dismiss_run")->toolTip(), "Dismiss");

  window.resize(700, 200);
  QApplication::processEvents();
  // A second turn, because handling the resize in the first may itself queue a rebuild.
  QApplication::processEvents();
  EXPECT_EQ(button("ca_btn_resume_run")->text(), "Resume");
  EXPECT_EQ(button("ca_btn_revert_run")->text(), "Revert");
}

} // namespace
} // namespace corvane
