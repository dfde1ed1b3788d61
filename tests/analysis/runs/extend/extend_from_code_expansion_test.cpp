/*
 * Runs the extend dialog state, and the dialog itself, over the real manual expansion and a
 * database, with scripted responder turns in place of a model. The fixtures analyse the sample
 * project, rewrite some nodes as a user would and set the turns before a run starts. The tests
 * then accept, discard or abandon the proposals and compare row snapshots and the undo history.
 * The second fixture goes through the application's opener and checks the written layout by asking
 * whether a realign would still move anything.
 */
#include "analysis/runs/actions/analysis_actions.h"
#include "analysis/runs/extend/ui/extend_from_code_dialog.h"
#include "analysis/runs/extend/ui/extend_from_code_opener.h"
#include "analysis/runs/journal/analysis_providers.h"
#include "analysis/runs/journal/current_analysis.h"
#include "manual_expansion_fixture.h"
#include "realign_moves.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QPushButton>

namespace corvane::test {
namespace {

// Played before the finishing addChildren turn, so a full run makes at least two tool calls.
const ResponderTurn kReadReadme = ResponderTurn::call("code_read_file", {{"path", "README.md"}});

// The dialog's state over the real manual expansion of the shop's layer.l1, renamed Parser by the user;
// only the model behind the loopback server is scripted.
class ExtendFromCodeExpansionTest : public ManualExpansionFixture {
 protected:
  // The analysis has to come first, as nodeOf() looks up nodes it wrote. nodeOf() fills a local
  // copy, so a new title reaches the database through rewrite() alone.
  ExtendFromCodeExpansionTest() {
    analyseShop();
    MapNode parser = nodeOf("layer.l1");
    parser.text = "Parser";
    rewrite(parser);
    MapNode renamed = nodeOf("module.m2");
    renamed.text = "Payments";
    rewrite(renamed);
    QHash<QString, QList<ResponderTurn>> table;
    // The table is keyed by the expanded node, and its list holds the turns in the order they are
    // played.
    table["layer.l1"] = {kReadReadme, addChildren({child("module.m1", "T1", {"src/cart.ts"}, "Totals the cart."),
                                                   child("module.m2", "T2", {"src/cart.ts", "README.md"}),
                                                   child("module.m3", "Checkout", {"README.md"})})};
    responder.answerByKey(table);
  }

  // Relocation and diagnostics are left unset because no test here takes those paths. The
  // callbacks capture the fixture, and the prepare step is tied to layer.l1 on sheet "sc" and to
  // the undo history of map "c".
  ExtendFromCodeDialogServices dialogServices() {
    ExtendFromCodeDialogServices made;
    made.jobs = &jobs;
    made.prepare = manualExpansionPrepare(services(), "c", idOf("layer.l1"), "sc", [] { return NodeMeasurer(); }, &history("c"));
    made.projectFolderName = [] { return QStringLiteral("shop"); };
    made.applied = [this](const EditBatchOutcome& outcome) { batches << outcome.batch; };
    return made;
  }

  AiJobRegistry jobs;
  QList<std::shared_ptr<AiEditBatch>> batches;
};

TEST_F(ExtendFromCodeExpansionTest, AcceptWritesOneUndoableEntryWhileTheModelIsFreeForAnotherJob) {
  ExtendFromCodeDialogState state(dialogServices(), "c", idOf("layer.l1"));
  bool finished = false;
  QObject::connect(&state, &ExtendFromCodeDialogState::finished, [&] { finished = true; });
  state.run();
  ASSERT_TRUE(waitUntil([&] { return !state.running(); }));
  ASSERT_TRUE(state.answer());
  // If the run was refused instead, the refusal's text is printed with the failure.
  ASSERT_TRUE(std::holds_alternative<ManualProposals>(*state.answer())) << state.refusal().value_or("").toStdString();
  EXPECT_GE(state.toolCalls(), 2) << "the read and the finishing call";
  EXPECT_TRUE(state.canAccept());

  // The proposals are in: the model is free, and Accept does not need it.
  AiJobAcquireResult other = jobs.acquire(AiActivityKind::chat, "c", {});
  // `other` keeps the model until the test ends, so the apply() below runs while a chat job holds
  // it.
  ASSERT_TRUE(std::holds_alternative<AiJobGranted>(other));
  // Taken after the run and before the write: undo has to bring the rows back to exactly this
  // point.
  const QStringList before = editedRowsSnapshot(db());
  state.apply();
  ASSERT_TRUE(waitUntil([&] { return finished; }));
  // One entry for the whole batch means a single undo() takes back every row Accept wrote.
  ASSERT_EQ(history("c").undoList().size(), 1);
  EXPECT_EQ(history("c").nextUndoLabel(), "Extend \"Parser\" from code (3 changes)");
  ASSERT_EQ(batches.size(), 1);
  EXPECT_TRUE(batches.at(0));
  EXPECT_EQ(nodeOf("module.m3").parentId, idOf("layer.l1"));

  history("c").undo();
  EXPECT_EQ(snapshotDifference(before, editedRowsSnapshot(db())), QStringList()) << "undo takes the whole entry back";
}

TEST_F(ExtendFromCodeExpansionTest, ClosedMidRunTheMapStaysAsItIsAndTheModelIsGivenBack) {
  const QStringList before = editedRowsSnapshot(db());
  {
    // The state lives in this block alone, so it is destroyed right after run() has taken the
    // model, with no close() and no wait in between.
    ExtendFromCodeDialogState state(dialogServices(), "c", idOf("layer.l1"));
    state.run();
    ASSERT_TRUE(state.holdsModel());
  }
  ASSERT_TRUE(waitUntil([&] { return jobs.current().kind == AiActivityKind::none; }));
  // The model being free does not rule out a late write, so a little more time passes before the
  // rows are compared.
  settleFor(std::chrono::milliseconds(100));
  EXPECT_EQ(snapshotDifference(before, editedRowsSnapshot(db())), QStringList());
  EXPECT_TRUE(history("c").undoList().isEmpty());
}

TEST_F(ExtendFromCodeExpansionTest, AModelOnThisComputerIsUsedWithoutAskingAndTheDialogOpens) {
  QWidget page;
  page.show();
  bool done = false;
  ExtendFromCodeOpenServices open;
  open.aiSettings = [this] { return aiSettings; };
  open.dialog = [this](const MapDocument&, const MapNode&, const QString&) { return dialogServices(); };
  MapDocument map;
  map.id = "c";
  // A coroutine lambda reaches its captures through the closure object. The closure is therefore
  // kept in a named local that lasts beyond the last resume; calling a temporary would leave the
  // references dangling.
  auto opening = [&]() -> QCoro::Task<> {
    QCoro::Task<> shown = openExtendFromCodeDialog(open, &page, map, nodeOf("layer.l1"), "sc");
    co_await shown;
    done = true;
  };
  QCoro::Task<> running = opening();
  ExtendFromCodeDialog* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (dialog = page.findChild<ExtendFromCodeDialog*>()) != nullptr; }));
  // Looks at the visible top-level dialogs while the extend dialog is open: any besides that one
  // would be a question put to the user.
  for (QWidget* top : QApplication::topLevelWidgets())
    EXPECT_FALSE(top->isVisible() && top != &page && top != dialog && qobject_cast<QDialog*>(top)) << "no consent asked";
  // Waits for the proposals first, so that the click discards something that could have been
  // accepted.
  ASSERT_TRUE(waitUntil([&] { return dialog->findChild<QWidget*>("extend-code-proposals") != nullptr; }));
  dialog->findChild<QPushButton*>("extend-code-cancel")->click();
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_TRUE(history("c").undoList().isEmpty()) << "Discard writes nothing";
}

// The extend dialog as the application opens it, over a layout context of the sheet: Accept of
// the model's children of a Parser whose longer title, like its new child's, is as wide as the
// AI badge lets it be.
class ExtendFromCodeOpenerTest : public ExtendFromCodeExpansionTest {
 protected:
  // Runs after the base constructor, so this title replaces "Parser" and this table replaces the
  // one set there. The model now proposes two children, one for module.m1 and one for module.m3.
  ExtendFromCodeOpenerTest() {
    MapNode parser = nodeOf("layer.l1");
    parser.text = "Parser and payments";
    rewrite(parser);
    QHash<QString, QList<ResponderTurn>> table;
    table["layer.l1"] = {kReadReadme, addChildren({child("module.m1", "T1", {"src/cart.ts"}),
                                                   child("module.m3", "Checkout and payments", {"README.md"})})};
    responder.answerByKey(table);
  }

  // Accepts the proposals in the dialog the opener shows, its sheet measured as `canvas` measures.
  void acceptThroughTheOpener(const NodeMeasurer& canvas) {
    // The measurer is captured by value, so the callback keeps its own copy. The callback also
    // notes which sheet it was asked for, which shows that the opener really fetched the layout
    // from here.
    ExtendFromCodeAppServices app{services(), &jobs, &actions, nullptr, {}, [this, canvas](const QString&, const QString& sheetId) {
                                    layoutsAsked << sheetId;
                                    return canvas;
                                  }};
    QWidget page;
    page.show();
    bool done = false;
    auto opening = [&]() -> QCoro::Task<> {
      QCoro::Task<> shown = extendFromCodeOpener(app)(&page, documents.document("c"), nodeOf("layer.l1"), "sc");
      co_await shown;
      done = true;
    };
    QCoro::Task<> running = opening();
    QPushButton* accept = nullptr;
    // Waits for the button to be enabled and not just present, since Accept is off until there are
    // proposals to write.
    ASSERT_TRUE(waitUntil([&] {
      accept = page.findChild<QPushButton*>("extend-code-accept");
      return accept && accept->isEnabled();
    }));
    accept->click();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_EQ(history("c").undoList().size(), 1);
    // Drops the document as read before Accept, so that movedByRealign() works on the nodes just
    // written.
    documents.invalidate("c");
  }

  QStringList movedByRealign(NodeMeasurer measurer) {
    // The qualifier is needed: inside the class the plain name finds this member and hides the
    // free function.
    return test::movedByRealign(store, documents.document("c").nodesOnSheet("sc"), idOf("layer.l1"), "R", std::move(measurer));
  }

  // Accept with the canvas measuring in `font` and badging the map's AI nodes: the written nodes
  // sit where the canvas's own realign puts them, not where the default measurer would (with the
  // badges of the batch's nodes alone).
  void expectLaidOutAsTheCanvasDoes(const QFont& font) {
    // Taken before Accept, so the difference from the later set is the nodes that gained a badge
    // through this batch.
    const QSet<QString> badged = store.nodesWithAiContributions("c");
    ASSERT_TRUE(badged.contains(idOf("layer.l1"))) << "Parser carries the AI badge";
    acceptThroughTheOpener(NodeMeasurer(font, badged));
    EXPECT_EQ(layoutsAsked, QStringList{"sc"});
    const QSet<QString> badgedNow = store.nodesWithAiContributions("c");
    // An empty list means the canvas's own realign leaves the written nodes where they are.
    EXPECT_EQ(movedByRealign(NodeMeasurer(font, badgedNow)), QStringList());
    // The counter-check: with the default font and without the earlier badges, the same realign
    // has to move something. If it did not, the check above would pass for any measurer and prove
    // nothing.
    EXPECT_FALSE(movedByRealign(NodeMeasurer().withMoreBadges(badgedNow - badged)).isEmpty())
        << "the default measurer gives other boxes";
  }

  // Members are built in the order they stand: `summaries` is given `current`, and `actions` takes
  // the addresses of both, so neither may move below its user.
  CurrentAnalysis current;
  RunSummaryProvider summaries{store, current};
  AnalysisActions actions{{.database = &store, .current = &current, .runSummaries = &summaries}};
  QStringList layoutsAsked;
};

TEST_F(ExtendFromCodeOpenerTest, AcceptLaysTheChildrenOutInTheSheetsFont) {
  QFont spaced;
  // Two extra pixels after each letter make the titles wider than in the default font, so boxes
  // measured without this font come out different.
  spaced.setLetterSpacing(QFont::AbsoluteSpacing, 2);
  expectLaidOutAsTheCanvasDoes(spaced);
}

// With the default font on both sides, the badges alone make the difference. The one that counts
// is on Parser, which had it before Accept and so is missing from the batch's own badges.
TEST_F(ExtendFromCodeOpenerTest, AcceptLaysTheChildrenOutWithTheAiBadgesTheCanvasDraws) { expectLaidOutAsTheCanvasDoes(QFont()); }

} // namespace
} // namespace corvane::test
