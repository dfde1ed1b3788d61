#include "analysis/runs/extend/ui/extend_from_code_dialog.h"
#include "manual_expansion_fixture.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QPushButton>

namespace corvane::test {
namespace {

const ResponderTurn kReadReadme = ResponderTurn::call("code_read_file", {{"path", "README.md"}});

// The dialog's state over the real manual expansion of the shop's layer.l1, renamed Parser by the user;
// only the model behind the loopback server is scripted.
class ExtendFromCodeExpansionTest : public ManualExpansionFixture {
 protected:
  ExtendFromCodeExpansionTest() {
    analyseShop();
    MapNode parser = nodeOf("layer.l1");
    parser.text = "Parser";
    rewrite(parser);
    MapNode renamed = nodeOf("module.m2");
    renamed.text = "Payments";
    rewrite(renamed);
    QHash<QString, QList<ResponderTurn>> table;
    table["layer.l1"] = {kReadReadme, addChildren({child("module.m1", "T1", {"src/cart.ts"}, "Totals the cart."),
                                                   child("module.m2", "T2", {"src/cart.ts", "README.md"}),
                                                   child("module.m3", "Checkout", {"README.md"})})};
    responder.answerByKey(table);
  }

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
  ASSERT_TRUE(std::holds_alternative<ManualProposals>(*state.answer())) << state.refusal().value_or("").toStdString();
  EXPECT_GE(state.toolCalls(), 2) << "the read and the finishing call";
  EXPECT_TRUE(state.canAccept());

  // The proposals are in: the model is free, and Accept does not need it.
  AiJobAcquireResult other = jobs.acquire(AiActivityKind::chat, "c", {});
  ASSERT_TRUE(std::holds_alternative<AiJobGranted>(other));
  const QStringList before = editedRowsSnapshot(db());
  state.apply();
  ASSERT_TRUE(waitUntil([&] { return finished; }));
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
    ExtendFromCodeDialogState state(dialogServices(), "c", idOf("layer.l1"));
    state.run();
    ASSERT_TRUE(state.holdsModel());
  }
  ASSERT_TRUE(waitUntil([&] { return jobs.current().kind == AiActivityKind::none; }));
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
  auto opening = [&]() -> QCoro::Task<> {
    QCoro::Task<> shown = openExtendFromCodeDialog(open, &page, map, nodeOf("layer.l1"), "sc");
    co_await shown;
    done = true;
  };
  QCoro::Task<> running = opening();
  ExtendFromCodeDialog* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (dialog = page.findChild<ExtendFromCodeDialog*>()) != nullptr; }));
  for (QWidget* top : QApplication::topLevelWidgets())
    EXPECT_FALSE(top->isVisible() && top != &page && top != dialog && qobject_cast<QDialog*>(top)) << "no consent asked";
  ASSERT_TRUE(waitUntil([&] { return dialog->findChild<QWidget*>("extend-code-proposals") != nullptr; }));
  dialog->findChild<QPushButton*>("extend-code-cancel")->click();
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_TRUE(history("c").undoList().isEmpty()) << "Discard writes nothing";
}

} // namespace
} // namespace corvane::test
