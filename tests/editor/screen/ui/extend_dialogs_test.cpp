/*
 * Drives the AI extend dialogs through the real editor screen while a scripted model answers, and
 * checks both what the dialog shows and what ends up in the database and the undo history. A test
 * scripts a reply, or holds it after its first piece, then opens the screen, picks an entry from
 * one of the menus and waits on the dialog's session or on the job registry. The script has to be
 * in place before the entry is picked, because the run starts without another click. The AI
 * services and the tests share the same model, settings and registry, so request counts, early
 * closes and the model's lease can be read from outside the dialog.
 */
#include "ai/map/extend/extend_session.h"
#include "ai/map/ui/extend_dialog.h"
#include "ai/map/ui/reply_text_view.h"
#include "ai/map/extend/extend_replies.h"
#include "ai/providers/ai_client.h"
#include "ai/providers/jobs/ai_job_registry.h"
#include "app/frame/dialog_sizing.h"
#include "app/frame/progress_circle.h"
#include "editor/screen/ui/entry_popup.h"
#include "editor/screen/ui/map_editor_canvas.h"
#include "view/ui/canvas/map_canvas.h"
#include "editor/screen/ui/menu_entry.h"
#include "editor/screen/ui/node_action_bar.h"
#include "editor/screen/ui/node_context_menu.h"
#include "map_editor_screen_fixture.h"
#include "scripted_ai_services.h"
#include "model/map_document.h"
#include "settings/ai_settings_source.h"
#include "support/wait_until.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// The editor over the fixture's map with its AI services aimed at a scripted model on loopback.
class ExtendDialogsTest : public MapEditorScreenFixture {
 protected:
  // The services are set before any test calls open(), so the screen finds them when it is built.
  // Opening the AI settings is replaced by a coroutine that only counts the calls and remembers
  // whether diagnostics were asked for.
  ExtendDialogsTest() {
    auto services = scriptedAiServices(model, settings, jobs);
    ai = services;
    openAiSettings = [this](QWidget*, bool diagnose) -> QCoro::Task<> {
      ++settingsOpened;
      diagnosed = diagnose;
      co_return;
    };
  }

  void reply(const QString& text) { model.script({openAiText(text)}); }
  using Opener = MenuOpener;
  // The key is picked by the opener's integer value, so the array must keep the order of the
  // enumerators in MenuOpener. The same dialog family is reached under a different key from each
  // menu, and a further opener would need its own key here.
  void openFrom(Opener opener) {
    const char* keys[] = {"ai_extend", "research", "extend"};
    pickFrom(opener, QStringLiteral("a"), QLatin1String(keys[int(opener)]));
  }
  // Hidden dialogs are skipped, since a closed one may still be a child of the screen until it is
  // deleted. That lets the tests read null as "closed".
  ExtendDialog* dialog() const {
    for (auto* shown : screen->findChildren<ExtendDialog*>())
      if (shown->isVisible()) return shown;
    return nullptr;
  }
  // Null comes back both when no dialog is visible and when the dialog has no child of that type
  // and name.
  template <typename T = QWidget>
  T* inDialog(const QString& name) const {
    return dialog() ? dialog()->findChild<T*>(name) : nullptr;
  }
  // Gives an empty string while the line does not exist yet, so it can be polled inside waitUntil.
  QString readyLine() const {
    auto* line = inDialog<QLabel>("extend_ready_line");
    return line ? line->text() : QString();
  }
  QPushButton* applyButton() const { return inDialog<QPushButton>("extend_apply_button"); }
  bool modelFree() const { return jobs.current().kind == AiActivityKind::none; }
  // Waits until the session holds parsed edits, which may also be an empty list, then lets the
  // widgets catch up. The check is a non-fatal EXPECT because ASSERT needs a function that returns
  // void; callers therefore assert the returned pointer.
  ExtendDialog* openNodeDialogAndWaitForEdits() {
    open();
    openFrom(Opener::nodeMenu);
    EXPECT_TRUE(waitUntil([&] { return dialog() && dialog()->session().state().edits.has_value(); }));
    settle();
    return dialog();
  }

  ScriptedModel model{QStringLiteral("openai")};
  AiSettingsSource settings;
  AiJobRegistry jobs;
  int settingsOpened = 0;
  bool diagnosed = false;
};

TEST_F(ExtendDialogsTest, FromEachOpenerTheDialogStartsByItselfAndShowsTheFirstPieceWhileTheRestIsHeld) {
  open();
  for (const Opener opener : {Opener::nodeMenu, Opener::actionBar, Opener::mapMenu}) {
    SCOPED_TRACE(int(opener));
    holdAfterFirstPiece(model);
    // The server's count runs on over all passes of the loop, so each pass compares with the value
    // it started from.
    const int closes = model.server.earlyCloses();
    openFrom(opener);
    ASSERT_TRUE(dialog());
    EXPECT_EQ(dialog()->objectName(), opener == Opener::mapMenu ? "extend_map_dialog" : "extend_node_dialog");
    // The text shown is a cut-off piece of JSON that cannot be parsed yet, which proves that the
    // view follows the stream and does not wait for a complete reply.
    ASSERT_TRUE(waitUntil([&] { return dialog()->replyView()->reply() == QStringLiteral("{\"mapEdits\": ["); }));
    EXPECT_TRUE(dialog()->replyView()->isVisible());
    EXPECT_TRUE(inDialog("ai-waiting-row"));
    EXPECT_FALSE(applyButton()->isEnabled());
    EXPECT_EQ(applyButton()->text(), "Apply");
    EXPECT_FALSE(modelFree());

    // Closing mid-run ends the run: the connection closes and the model is free again.
    inDialog<QToolButton>("dialog_close")->click();
    settle();
    EXPECT_FALSE(dialog());
    // Both effects arrive through the event loop after the click, so they are waited for together.
    EXPECT_TRUE(waitUntil([&] { return modelFree() && model.server.earlyCloses() > closes; }));
  }
}

TEST_F(ExtendDialogsTest, ApplyPushesOneEntryWithItsRowsAndMarksReloadsClosesAndUndoTakesItBack) {
  reply(kFourEdits);
  ASSERT_TRUE(openNodeDialogAndWaitForEdits());
  EXPECT_EQ(readyLine(), "4 changes ready to apply.");
  EXPECT_EQ(applyButton()->text(), "Apply 4 changes");
  EXPECT_TRUE(inDialog("extend_summary")->isVisible());
  // Read before the edits are applied, so the expected label does not depend on what they change.
  const QString nodeText = stored("a").text;
  applyButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !dialog(); }));
  settle();
  ASSERT_EQ(history().undoList().size(), 1);
  // The dialog counts the four edits of the reply, while the history label counts 3 changes for
  // the same batch, so the two numbers must not be derived from each other.
  EXPECT_EQ(history().nextUndoLabel(), QStringLiteral("Extend \"%1\" with AI (3 changes)").arg(nodeText));
  // Each contribution row written must also be marked on the sheet; a row without a mark, or the
  // reverse, would make the two sizes differ.
  EXPECT_EQ(count("ai_contributions"), histories.aiChangeMarkers().sheetMarks("m", "s").contributionIds.size());
  EXPECT_GE(count("ai_contributions"), 3);
  // The page reloads after the write, so its node count has to catch up with the sheet's before
  // the new children are looked up.
  ASSERT_TRUE(waitUntil([&] { return page().shownNodes().size() == sheetNodes().size(); }));
  QStringList texts;
  for (const MapNode& node : page().shownNodes())
    if (node.parentId == QStringLiteral("a")) texts << node.text;
  EXPECT_TRUE(texts.contains("One") && texts.contains("Two"));
  ASSERT_TRUE(find("ai_change_banner"));
  EXPECT_TRUE(find("ai_change_banner")->isVisible());

  find<QPushButton>("ai_change_undo")->click();
  // One click has to take back the rows, the history entry and, checked next, the pending marker.
  ASSERT_TRUE(waitUntil([&] { return count("ai_contributions") == 0 && history().undoList().isEmpty(); }));
  EXPECT_EQ(histories.aiChangeMarkers().pendingBatch("m"), nullptr);
}

TEST_F(ExtendDialogsTest, AFailingRowWriteKeepsTheDialogWithItsEditsAndTheSentence) {
  reply(kFourEdits);
  ASSERT_TRUE(openNodeDialogAndWaitForEdits());
  // The trigger makes SQLite refuse the contribution rows, so the failure comes from the database
  // itself. It is added only once the edits are ready, leaving the run before it undisturbed.
  db().execute("CREATE TRIGGER refuse_rows BEFORE INSERT ON ai_contributions "
               "BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
  applyButton()->click();
  // Here the end of applying must find the dialog still open, whereas success closes it.
  ASSERT_TRUE(waitUntil([&] { return dialog() && !dialog()->session().state().applying; }));
  settle();
  ASSERT_TRUE(dialog());
  EXPECT_EQ(dialog()->messages().currentMessage(), UndoHistories::writeFailedMessage());
  EXPECT_EQ(applyButton()->text(), "Apply 4 changes");
  EXPECT_TRUE(applyButton()->isEnabled());
  // A failed write must leave nothing half done: no history entry, no pending batch and no rows.
  // The edits stay in the dialog, so Apply can be pressed again.
  EXPECT_TRUE(history().undoList().isEmpty());
  EXPECT_EQ(histories.aiChangeMarkers().pendingBatch("m"), nullptr);
  EXPECT_EQ(count("ai_contributions"), 0);
}

TEST_F(ExtendDialogsTest, WhileAnAnalysisHoldsTheModelTheBannerShowsAndTheRunStartsOnceItIsFree) {
  reply(kFourEdits);
  // The test takes the lease itself, before the dialog exists. std::get throws if the registry did
  // not grant it, so the test cannot go on with a free model.
  auto held = std::get<AiJobGranted>(jobs.acquire(AiActivityKind::analysis, "other", "Project"));
  open();
  openFrom(Opener::nodeMenu);
  ASSERT_TRUE(dialog());
  settle();
  EXPECT_TRUE(inDialog("ai-busy-notice"));
  // While the lease is held no request may go out; the dialog waits and starts by itself after the
  // release below.
  EXPECT_EQ(model.requestCount(), 0);
  held.lease.release();
  ASSERT_TRUE(waitUntil([&] { return readyLine() == "4 changes ready to apply."; }));
  EXPECT_FALSE(inDialog("ai-busy-notice"));
}

TEST_F(ExtendDialogsTest, StopGivesStoppedWithRetryAndTheDiagnosticsCloseTheDialogFirst) {
  holdAfterFirstPiece(model);
  open();
  openFrom(Opener::mapMenu);
  ASSERT_TRUE(waitUntil([&] { return inDialog<QPushButton>("ai-stop-button") != nullptr; }));
  inDialog<QPushButton>("ai-stop-button")->click();
  settle();
  ASSERT_TRUE(inDialog("ai-failure-card"));
  EXPECT_EQ(inDialog<QLabel>("ai-error-message")->text(), "Stopped.");
  EXPECT_TRUE(inDialog("ai-error-retry-button"));
  EXPECT_TRUE(waitUntil([&] { return modelFree(); }));

  // The button ends the dialog and hands over to the settings opener, which the fixture replaced
  // with a counter.
  inDialog<QPushButton>("ai-error-diagnostics-button")->click();
  settle();
  EXPECT_FALSE(dialog());
  EXPECT_EQ(settingsOpened, 1);
  EXPECT_TRUE(diagnosed);  // the settings open to test the connection
}

TEST_F(ExtendDialogsTest, OneEditReadsSingularAndNoneLeavesApplyDisabled) {
  struct Case {
    QString reply;
    QString line;
    QString apply;
    bool enabled;
  };
  // The second reply nests its list under "response" and leaves it empty. Its edits are then
  // present but hold nothing, so the ready line appears while Apply stays disabled and carries no
  // count.
  const Case cases[] = {
      {R"({"mapEdits": [{"action": "addChild", "parentId": "a", "text": "One"}]})", "1 change ready to apply.", "Apply 1 change", true},
      {R"({"response": {"mapEdits": []}})", "Reply ready — no map changes suggested.", "Apply", false},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.apply.toStdString());
    reply(c.reply);
    openFrom(Opener::nodeMenu);
    ASSERT_TRUE(waitUntil([&] { return dialog() && dialog()->session().state().edits.has_value(); }));
    settle();
    EXPECT_EQ(readyLine(), c.line);
    EXPECT_EQ(applyButton()->text(), c.apply);
    EXPECT_EQ(applyButton()->isEnabled(), c.enabled);
    // The dialog must be gone before the next pass, because dialog() returns the first visible one
    // and the wait would otherwise be met by the old edits.
    inDialog<QPushButton>("extend_cancel_button")->click();
    settle();
  }
}

TEST_F(ExtendDialogsTest, NoMatchingNodeKeepsTheDialogOpenWithItsMessageBar) {
  // The edit is well formed and counts as ready; that its node does not exist comes out only when
  // Apply looks for it.
  reply(R"({"mapEdits": [{"action": "renameNode", "nodeId": "nowhere", "text": "Lost"}]})");
  ASSERT_TRUE(openNodeDialogAndWaitForEdits());
  applyButton()->click();
  settle();
  ASSERT_TRUE(dialog());
  EXPECT_EQ(dialog()->messages().currentMessage(), "No matching nodes found — check node IDs");
  EXPECT_TRUE(applyButton()->isEnabled());
  EXPECT_TRUE(history().undoList().isEmpty());
}

TEST_F(ExtendDialogsTest, BothDialogsFitTheWindowAndExpandToFillIt) {
  holdAfterFirstPiece(model);
  open();
  for (const Opener opener : {Opener::nodeMenu, Opener::mapMenu}) {
    for (const QSize window : {QSize(1000, 700), QSize(1000, 500)}) {
      SCOPED_TRACE(QStringLiteral("%1 %2x%3").arg(int(opener)).arg(window.width()).arg(window.height()).toStdString());
      // The loop variable hides the fixture's member of the same name, hence the explicit this.
      this->window->resize(window);
      settle();
      openFrom(opener);
      ASSERT_TRUE(dialog());
      // Three quarters of 700 is 525, between the two limits. Three quarters of 500 is 375, below
      // 480, yet 480 would break the 500 - 48 = 452 checked below, so the short window tests the
      // case where the minimum does not fit.
      const int expected = int(computeDialogHeight(window, 0.75, 480, 740));
      EXPECT_EQ(dialog()->size(), QSize(680, expected));
      EXPECT_LE(dialog()->height(), window.height() - 48);  // Apply stays within reach
      inDialog<QToolButton>("expand_toggle")->click();
      settle();
      EXPECT_EQ(dialog()->size(), window);
      EXPECT_TRUE(dialog()->isExpanded());
      dialog()->reject();
      settle();
    }
  }
}

TEST_F(ExtendDialogsTest, AReplyHoldingMarkupShowsAsText) {
  // Read as rich text, the tags would vanish and the entity would turn into a plain ampersand, so
  // comparing with the raw string catches either. The JSON object at the end gives the session an
  // empty edit list, which ends the wait.
  const QString markup = QStringLiteral(R"(<b>bold</b> &amp; <img src="x"> {"response": {"mapEdits": []}})");
  reply(markup);
  ASSERT_TRUE(openNodeDialogAndWaitForEdits());
  EXPECT_EQ(dialog()->replyView()->toPlainText(), markup);
}

} // namespace
} // namespace corvane::test
