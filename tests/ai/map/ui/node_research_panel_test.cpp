/*
 * Checks what the research panel shows and offers before a question is sent, without a model to
 * reach. The status and chip texts are tested as plain functions over hand-built states, and the
 * strip that confirms replacing a note is tested alone at several widths. The panel tests share a
 * fixture that owns the window, settings, job registry and clipboard; a test prepares the node,
 * calls open(), then changes the settings or jobs and lets events run before it looks at the
 * widgets. Widgets are found by object name, so renaming one breaks these tests.
 */
#include "ai/map/research/research_status.h"
#include "ai/map/ui/node_research_panel.h"
#include "ai/map/ui/replace_note_confirm.h"
#include "ai/providers/jobs/ai_job_registry.h"
#include "app/frame/message_bar.h"
#include "platform/url_launcher.h"
#include "settings/ai_settings_source.h"
#include "support/recording_clipboard.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

class NoLauncher : public UrlLauncher {
 public:
  bool launch(const QUrl&) override { return false; }
};

// Most states set several fields at once, since the point is which one wins. With `saved`,
// `error`, a reply and a model name all set, the status is "Saved as note" and the chip is empty.
TEST(ResearchStatus, TheStatusAndTheModelChipFollowTheirPrecedence) {
  struct Case {
    const char* name;
    ResearchState state;
    QString status;
    QString chip;
  };
  ResearchState busy;
  busy.busy = true;
  busy.modelName = QStringLiteral("m");
  // Copied from `busy`, so both fields are set and the tool's own line has to win over the general
  // one.
  ResearchState tool = busy;
  tool.toolStatus = QStringLiteral("Reading arXiv: get papers…");
  ResearchState savedWithError;
  savedWithError.saved = true;
  savedWithError.error = QStringLiteral("x");
  savedWithError.reply = QStringLiteral("r");
  savedWithError.modelName = QStringLiteral("m");
  // The state names model "m", yet the expected chip is "older-model": for an existing note the
  // chip comes from the second argument, not from the state.
  ResearchState existing;
  existing.showingExisting = true;
  existing.reply = QStringLiteral("old");
  existing.modelName = QStringLiteral("m");
  ResearchState review;
  review.review = true;
  review.reply = QStringLiteral("new");
  review.modelName = QStringLiteral("m");
  ResearchState failed;
  failed.error = QStringLiteral("x");
  const Case cases[] = {
      {"busy", busy, QStringLiteral("Generating reply from LLM…"), QStringLiteral("m")},
      {"tool", tool, QStringLiteral("Reading arXiv: get papers…"), QStringLiteral("m")},
      {"saved over an error", savedWithError, QStringLiteral("Saved as note"), QString()},
      {"existing note", existing, QStringLiteral("Existing note"), QStringLiteral("older-model")},
      {"review", review, QStringLiteral("Reply ready — review or replace the existing note."), QStringLiteral("m")},
      {"error", failed, QStringLiteral("AI error"), QString()},
      {"nothing yet", ResearchState{}, QStringLiteral("AI note"), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(researchStatusText(c.state), c.status);
    // The second argument is the same for every case, so a chip that wrongly falls back to it
    // shows up in the other rows.
    EXPECT_EQ(researchModelChip(c.state, QStringLiteral("older-model")), c.chip);
  }
}

TEST(ReplaceNoteConfirmTest, OneRowFromFourHundredTwentyPixelsElseTheTextAboveTheButtons) {
  int kept = 0;
  int replaced = 0;
  ReplaceNoteConfirm strip([&] { ++kept; }, [&] { ++replaced; });
  // 420 and 419 sit on either side of the switch. Going on to 600 checks that a strip that has
  // been split goes back to one row.
  for (const auto& [width, oneRow] : {std::pair{420, true}, std::pair{419, false}, std::pair{600, true}}) {
    strip.resize(width, 80);
    strip.show();
    QApplication::processEvents();
    EXPECT_EQ(strip.isOneRow(), oneRow) << width;
    auto* text = strip.findChild<QLabel*>();
    auto* keep = strip.findChild<QPushButton*>("node-research-keep-existing-button");
    ASSERT_TRUE(text && keep);
    // Integer division by 10 compares the centres in bands of ten pixels, so small differences in
    // height are tolerated: 32 and 38 both give 3. The button's parent is measured because the
    // button's own geometry is relative to that parent.
    if (oneRow)
      EXPECT_EQ(text->geometry().center().y() / 10, keep->parentWidget()->geometry().center().y() / 10) << width;
    else
      EXPECT_LT(text->geometry().bottom(), keep->parentWidget()->geometry().top()) << width;
  }
  // Each button is clicked once, so a count of 1 on both sides shows that neither click reached
  // the other's callback.
  strip.findChild<QPushButton*>("node-research-keep-existing-button")->click();
  strip.findChild<QPushButton*>("node-research-replace-note-button")->click();
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(replaced, 1);
}

// The panel without a model to reach: what it offers before anything is sent.
class NodeResearchPanelTest : public ::testing::Test {
 protected:
  NodeResearchPanelTest() {
    window.resize(1000, 700);
    window.show();
    node.id = QStringLiteral("n");
    node.mapId = QStringLiteral("m");
    node.sheetId = QStringLiteral("s");
    node.text = QStringLiteral("Surface codes");
  }
  // Builds the panel from `node` as it is now, so a test changes the node before calling this. The
  // panel gets pointers to `settings` and `jobs`, which is how later changes reach it while it is
  // open. A second call replaces the earlier panel.
  NodeResearchPanel& open() {
    ResearchServices services{.ai = {.settings = &settings, .jobs = &jobs, .client = {}}};
    panel = std::make_unique<NodeResearchPanel>(services, node, QList<MapNode>{node}, ResearchPanelHooks{{}, &links, &clipboard, nullptr},
                                                &window);
    panel->show();
    QApplication::processEvents();
    return *panel;
  }
  // Valid only after open(), as `panel` is null before that.
  QPushButton* askButton() const { return panel->findChild<QPushButton*>("node-research-ask-button"); }

  QWidget window;
  MapNode node;
  AiSettingsSource settings;
  AiJobRegistry jobs;
  NoLauncher links;
  RecordingClipboard clipboard;
  // Declared last so that it is destroyed first. The panel is also a child of `window`; if the
  // window went first it would delete the panel, and this pointer would delete it again.
  std::unique_ptr<NodeResearchPanel> panel;
};

// Walks one open panel through four situations: settings not loaded, loaded without a model,
// complete, and complete while another job holds the model.
TEST_F(NodeResearchPanelTest, AskSaysWhatItWaitsForAndFollowsTheSettingsAndTheModel) {
  open();
  EXPECT_EQ(askButton()->text(), "Loading…");
  EXPECT_FALSE(askButton()->isEnabled());
  // Enter still says why nothing is sent.
  QTest::keyClick(panel->findChild<QLineEdit*>("node-research-question"), Qt::Key_Return);
  EXPECT_EQ(panel->messages().currentMessage(), "Loading settings, please wait...");

  settings.set(AiSettings::defaults().copyWith({.model = QString(), .loaded = true}));
  QApplication::processEvents();
  EXPECT_EQ(askButton()->text(), "Not configured");
  EXPECT_FALSE(askButton()->isEnabled());
  QTest::keyClick(panel->findChild<QLineEdit*>("node-research-question"), Qt::Key_Return);
  EXPECT_EQ(panel->messages().currentMessage(), "AI not configured — open Settings.");

  // Nothing has to listen at this address: the test looks at the button and never asks.
  settings.set(AiSettings::defaults().copyWith(
      {.baseUrl = QStringLiteral("http://127.0.0.1:1/v1"), .model = QStringLiteral("m"), .loaded = true, .providerId = QStringLiteral("ollama")}));
  QApplication::processEvents();
  EXPECT_EQ(askButton()->text(), "Ask");
  EXPECT_TRUE(askButton()->isEnabled());

  auto held = std::get<AiJobGranted>(jobs.acquire(AiActivityKind::analysis, "other", "Project"));
  QApplication::processEvents();
  EXPECT_FALSE(askButton()->isEnabled());
  EXPECT_TRUE(panel->findChild<QWidget*>("ai-busy-notice"));
  // Giving the lease back is enough to enable Ask again; the panel is not reopened.
  held.lease.release();
  QApplication::processEvents();
  EXPECT_TRUE(askButton()->isEnabled());
}

TEST_F(NodeResearchPanelTest, ANotedNodeOpensOnItsNoteWhichCopyReplyCopiesAsText) {
  // The note is decoded exactly once: "&amp;amp;" becomes "&amp;" in the copied text, where a
  // second decoding would leave a bare "&". The two paragraphs end up separated by a blank line.
  node.noteHtml = QStringLiteral("<p>Salt &amp;amp; pepper</p><p>Second</p>");
  open();
  EXPECT_EQ(panel->findChild<QLabel*>("node-research-status")->text(), "Existing note");
  EXPECT_TRUE(panel->findChild<QWidget*>("node-research-existing-note"));
  EXPECT_EQ(panel->findChild<QLabel*>("node-research-strip")->text(), "Showing existing note — Ask to replace");
  auto* copy = panel->findChild<QPushButton*>("node-research-copy-button");
  ASSERT_TRUE(copy->isEnabled());
  copy->click();
  EXPECT_EQ(clipboard.copies, QStringList{"Salt &amp; pepper\n\nSecond"});
  EXPECT_EQ(copy->text(), "Copied");
  // "Copied" shows for a while only, so the test waits for the label to return.
  EXPECT_TRUE(waitUntil([&] { return copy->text() == QStringLiteral("Copy reply"); }));
}

TEST_F(NodeResearchPanelTest, ThePanelFitsTheWindowAndExpandsToFillIt) {
  for (const QSize size : {QSize(1000, 700), QSize(360, 500)}) {
    window.resize(size);
    QApplication::processEvents();
    open();
    // Eighty pixels are left free, within limits: 1000 - 80 = 920 is cut to 620, and 360 - 80 =
    // 280 is raised to 320.
    EXPECT_EQ(panel->width(), std::clamp(size.width() - 80, 320, 620));
    panel->setExpanded(true);
    EXPECT_EQ(panel->size(), window.size());
    panel->reject();
  }
}

} // namespace
} // namespace corvane::test
