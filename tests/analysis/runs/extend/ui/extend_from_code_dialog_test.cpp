/*
 * Checks what the extend dialog shows for each kind of answer, refusal and blocker, and what its
 * buttons set off. A test scripts the answers first, because building a ShownExtendDialog already
 * carries the dialog through its first run. Widgets are then found by object name, and a click is
 * followed by a wait where its effect comes later. Counters of the script tell whether a click
 * prepared, wrote or closed anything.
 */
#include "extend_dialog_states.h"

#include "ai/providers/ui/ai_failure_card.h"
#include "app/frame/clamped_text.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

QStringList labelTexts(const QWidget* root) {
  QStringList texts;
  for (const QLabel* label : root->findChildren<QLabel*>())
    if (label->isVisibleTo(root->window())) texts << label->text();
  return texts;
}

class ExtendFromCodeDialogTest : public testing::Test {
 protected:
  ScriptedExtendServices script;
};

TEST_F(ExtendFromCodeDialogTest, ProposalsListTheirSectionsAndAcceptWritesThemOnce) {
  ManualProposals proposals = mixedProposals(2);
  proposals.droppedCount = 2;
  // With the marks not cleared and two children left out, the left-out line must show and the
  // marks-off line must not.
  proposals.clearsMarks = false;
  script.session->answers = {proposals};
  ShownExtendDialog shown(script);
  ASSERT_TRUE(shown.find(QStringLiteral("extend-code-proposals")));
  const QStringList texts = labelTexts(shown.dialog.get());
  // A text has to match a whole label, not a part of one. The last one stands for module.same,
  // which is in none of the lists.
  for (const char* expected : {"2 children to add", "Added 1", "Reads the cart.", "1 node to update", "Lexer",
                               "renamed to \u201CTokens\u201D \u00B7 found again: no longer marked stale",
                               "1 node kept as you wrote them", "Our grammar", "Your title and description stays.",
                               "1 child already as found."})
    EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
  EXPECT_TRUE(shown.find(QStringLiteral("extend-code-add-module.a1")));
  EXPECT_TRUE(shown.find(QStringLiteral("extend-code-update-module.u")));
  EXPECT_TRUE(shown.find(QStringLiteral("extend-code-kept-module.k")));
  ASSERT_TRUE(shown.find<QLabel>(QStringLiteral("extend-code-left-out")));
  // The 5 equals the number of proposed children: a1, a2, u, k and same.
  EXPECT_EQ(shown.find<QLabel>(QStringLiteral("extend-code-left-out"))->text(),
            "2 more children left out: a node of this analysis holds at most 5. The node is marked so.");
  EXPECT_FALSE(shown.find(QStringLiteral("extend-code-marks-off")));
  EXPECT_EQ(shown.find<QPushButton>(QStringLiteral("extend-code-cancel"))->text(), "Discard");

  auto* accept = shown.find<QPushButton>(QStringLiteral("extend-code-accept"));
  ASSERT_TRUE(accept->isEnabled());
  bool closed = false;
  // Connected before the click, so the signal cannot be missed however soon the dialog closes.
  QObject::connect(shown.dialog.get(), &QDialog::accepted, [&] { closed = true; });
  accept->click();
  ASSERT_TRUE(waitUntil([&] { return closed; }));
  EXPECT_EQ(script.session->applied.size(), 1u);
  EXPECT_EQ(script.appliedCalls, 1);
  EXPECT_EQ(script.session->closes, 1) << "closing ends the session";
}

TEST_F(ExtendFromCodeDialogTest, EachOtherAnswerShowsItsTextAndLeavesAcceptDisabled) {
  // `key` names the widget that has to appear. A null `text` means its presence is enough;
  // otherwise the widget must be a label with exactly this text.
  struct Case {
    const char* name;
    ManualAnswer answer;
    const char* key;
    const char* text;
  };
  const std::vector<Case> cases{
      {"only kept", onlyKept(), "extend-code-kept-module.k", nullptr},
      {"nothing new", ManualProposals{}, "extend-code-nothing-new", "The code holds nothing new beneath this node."},
      {"leaf", ManualLeaf{QStringLiteral("It holds one file.")}, "extend-code-leaf",
       "The model found nothing beneath this node: It holds one file."},
      {"refused", ManualRefused{QStringLiteral("The model gave up."), QStringLiteral("turns: 12")}, "ai-failure-card", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script.session->answers = {c.answer};
    // Each case gets a new dialog, which is gone at the end of its pass, so no widget of an
    // earlier answer can be found by mistake.
    ShownExtendDialog shown(script);
    QWidget* part = shown.find(QString::fromUtf8(c.key));
    ASSERT_TRUE(part);
    if (c.text) EXPECT_EQ(qobject_cast<QLabel*>(part)->text(), QString::fromUtf8(c.text));
    EXPECT_FALSE(shown.find<QPushButton>(QStringLiteral("extend-code-accept"))->isEnabled());
  }
}

TEST_F(ExtendFromCodeDialogTest, WhileRunningTheWaitingRowShowsTheToolCallsAndStopGivesStoppedWithRetry) {
  // Set before the dialog is built, so the constructor returns with the request at its gate and
  // the waiting row still showing.
  script.session->hold = true;
  script.session->answers = {mixedProposals(1)};
  ShownExtendDialog shown(script);
  ASSERT_TRUE(shown.find(QStringLiteral("ai-waiting-row")));
  ASSERT_TRUE(shown.find<ClampedText>(QStringLiteral("ai-status")));
  EXPECT_EQ(shown.find<ClampedText>(QStringLiteral("ai-status"))->text(), "Reading the code of shop\u2026");
  EXPECT_EQ(shown.find<QPushButton>(QStringLiteral("extend-code-cancel"))->text(), "Cancel");
  EXPECT_FALSE(shown.find<QPushButton>(QStringLiteral("extend-code-accept"))->isEnabled());
  script.session->toolCall(QStringLiteral("code_read_file"));
  // The scripted tool call reaches the state directly, so the label has to be there without a
  // wait.
  ASSERT_TRUE(shown.find<QLabel>(QStringLiteral("extend-code-tools")));
  EXPECT_EQ(shown.find<QLabel>(QStringLiteral("extend-code-tools"))->text(), "1 tool call \u00B7 code_read_file");

  shown.dialog->state().stop();
  ASSERT_TRUE(waitUntil([&] { return !shown.dialog->state().running(); }));
  auto* card = shown.find<AiFailureCard>(QStringLiteral("ai-failure-card"));
  ASSERT_TRUE(card);
  EXPECT_TRUE(labelTexts(card).contains(QStringLiteral("Stopped.")));
  shown.find<QPushButton>(QStringLiteral("ai-error-diagnostics-button"))->click();
  EXPECT_EQ(script.diagnostics, 1);
  auto* retry = shown.find<QPushButton>(QStringLiteral("ai-error-retry-button"));
  ASSERT_TRUE(retry);
  // Must come before the click, or the retried request would be held again and no proposals would
  // appear.
  script.session->hold = false;
  retry->click();
  ASSERT_TRUE(waitUntil([&] { return shown.find(QStringLiteral("extend-code-proposals")) != nullptr; }));
  // Still one prepare after the retry: the session from the first run is used again.
  EXPECT_EQ(script.prepares, 1);
}

TEST_F(ExtendFromCodeDialogTest, AMovedFolderOffersTheNewLocationBeforeTryAgain) {
  script.prepared = {ManualExpansionRefused{manual_text::folderMoved}, ExtendFromCodeReady{script.session}};
  script.session->answers = {mixedProposals(1)};
  ShownExtendDialog shown(script);
  auto* relocate = shown.find<QPushButton>(QStringLiteral("extend-code-relocate"));
  auto* retry = shown.find<QPushButton>(QStringLiteral("extend-code-retry"));
  ASSERT_TRUE(relocate && retry);
  EXPECT_EQ(relocate->text(), "Choose the new location\u2026");
  EXPECT_LT(relocate->x(), retry->x());
  // `relocated` was left empty, which counts as a folder that was taken. The proposals then have
  // to come without a click on Try again.
  relocate->click();
  ASSERT_TRUE(waitUntil([&] { return shown.find(QStringLiteral("extend-code-proposals")) != nullptr; }));
  EXPECT_EQ(script.relocations, 1);

  // Any other refusal offers only Try again.
  script.prepared = {ManualExpansionRefused{manual_text::notAnalysed}};
  ShownExtendDialog other(script);
  EXPECT_FALSE(other.find(QStringLiteral("extend-code-relocate")));
  EXPECT_TRUE(other.find(QStringLiteral("extend-code-retry")));
}

TEST_F(ExtendFromCodeDialogTest, TitlesFromTheModelAndTheMapShowAsWritten) {
  ManualProposals proposals;
  // The title looks like markup on purpose. A QLabel left at its default format would detect it
  // and render it as rich text.
  const ProposedChild child = proposedChild(QStringLiteral("module.x"), QStringLiteral("<b>Bold</b> <img src=x>"));
  proposals.children = {child};
  proposals.toAdd = {child};
  script.session->answers = {proposals};
  MapNode node = parserNode();
  ShownExtendDialog shown(script, node);
  const QWidget* row = shown.find(QStringLiteral("extend-code-add-module.x"));
  ASSERT_TRUE(row);
  const QList<QLabel*> labels = row->findChildren<QLabel*>();
  const auto title = std::find_if(labels.begin(), labels.end(), [](QLabel* label) { return label->text().contains("Bold"); });
  ASSERT_NE(title, labels.end());
  EXPECT_EQ((*title)->text(), "<b>Bold</b> <img src=x>");
  // Checked besides the text, because text() returns the raw string even when the label renders it
  // as markup.
  EXPECT_EQ((*title)->textFormat(), Qt::PlainText);
}

TEST_F(ExtendFromCodeDialogTest, ABusyModelShowsTheBlockerAndClosingGivesEverythingBack) {
  std::optional<AiJobLease> analysis;
  {
    AiJobAcquireResult acquired = script.jobs.acquire(AiActivityKind::analysis, QStringLiteral("map-2"), QStringLiteral("shop"));
    analysis.emplace(std::move(std::get<AiJobGranted>(acquired).lease));
  }
  script.session->answers = {mixedProposals(1)};
  // No prepare happens while the model is taken, so the constructor's first wait ends through the
  // blocker.
  ShownExtendDialog shown(script);
  ASSERT_TRUE(shown.find(QStringLiteral("ai-busy-notice")));
  EXPECT_TRUE(labelTexts(shown.find(QStringLiteral("ai-busy-notice")))
                  .contains(QStringLiteral("Analysis of shop is using the model. Stop it to extend from code.")));
  // Ending the lease is all the test does here: the dialog has to start its run without a click.
  analysis.reset();
  ASSERT_TRUE(waitUntil([&] { return shown.find(QStringLiteral("extend-code-proposals")) != nullptr; }));

  // Closed mid-run: the session is closed and the model given back.
  script.session = std::make_shared<ScriptedExtendSession>();
  script.session->hold = true;
  // The queue still points to the first session, so it is replaced along with script.session. The
  // first dialog stays open but has its proposals and no longer holds the model, so the second can
  // run.
  script.prepared = {ExtendFromCodeReady{script.session}};
  ShownExtendDialog running(script);
  ASSERT_EQ(script.session->requests, 1);
  running.find<QPushButton>(QStringLiteral("extend-code-cancel"))->click();
  // No wait after the click: the session has to be closed at once, while the model may be given
  // back a little later, when the cancelled request ends.
  EXPECT_EQ(script.session->closes, 1);
  ASSERT_TRUE(waitUntil([&] { return script.jobs.current().kind == AiActivityKind::none; }));
}

} // namespace
} // namespace corvane::test
