/*
 * Extends nodes of an analysed shop by hand against a scripted model and checks what is proposed,
 * written, journaled and undone. Each test goes through the same steps: script the model's turns
 * by node key, prepare an expansion with ready or prepare, put the question with ask, and hand the
 * proposals to apply. The constructor has already run the whole analysis, so run-1, its nodes and
 * its questions are there before a test body begins. The responder, the journal and the undo
 * history gather entries over a test, which is why many checks count from an earlier reading.
 */
#include "manual_expansion_fixture.h"

#include "analysis/engine/folder/folder_scan.h"
#include "analysis/engine/hashes/field_hashes.h"
#include "analysis/engine/setup/analysis_model_row.h"
#include "counting_file_system.h"
#include "runtimes/model_catalogue.h"
#include "storage/store/maps/stamped_upserts.h"
#include "support/captured_log.h"
#include "support/wait_until.h"

#include <QTimer>

namespace corvane::test {
namespace {

using nlohmann::json;

const ResponderTurn kReadReadme = ResponderTurn::call("code_read_file", {{"path", "README.md"}});

class ManualExpansionTest : public ManualExpansionFixture {
 protected:
  ManualExpansionTest() { analyseShop(); }
};

// Follows one expansion from question to redo, with each kind of child in a single answer:
// module.m1 gains a detail, module.m2 carries the user's edits, and module.m3 is new.
TEST_F(ManualExpansionTest, ALevelOneNodeGetsItsProposalsAndAcceptIsOneUndoableStepTheJournalKnows) {
  // The user renamed module.m2 and wrote its description in their own words.
  MapNode renamed = nodeOf("module.m2");
  renamed.text = "Payments";
  renamed.detailHtml = "<p>Our own words.</p>";
  // Goes straight to the store and drops the cached document, so the user's edit leaves no undo
  // step. The single step counted after apply is therefore the expansion's own.
  rewrite(renamed);
  // A key of another branch is refused; the next turn re-proposes the node's own children.
  QHash<QString, QList<ResponderTurn>> table;
  table["layer.l1"] = {kReadReadme, addChildren({child("layer.l2", "Again", {"src/cart.ts"})}),
                       addChildren({child("module.m1", "T1", {"src/cart.ts"}, "Totals the cart."),
                                    child("module.m2", "T2", {"src/cart.ts", "README.md"}),
                                    child("module.m3", "Checkout", {"README.md"})})};
  responder.answerByKey(table);
  // The run's own questions are in this list already; the size taken here lets the later check
  // look at the new ones only.
  const qsizetype asked = responder.keysAsked().size();

  const std::shared_ptr<ManualExpansion> expansion = ready("layer.l1");
  ASSERT_TRUE(expansion);
  const ManualAnswer answer = ask(*expansion);
  ASSERT_TRUE(std::holds_alternative<ManualProposals>(answer)) << answer.index();
  const ManualProposals& proposals = std::get<ManualProposals>(answer);
  EXPECT_EQ(responder.keysAsked().mid(asked), QStringList{"layer.l1"});
  // The question lists the node's analysed children, so the model revisits them; a key of another
  // branch is refused, and the next turn's children go through.
  bool listedChildren = false;
  bool refusedOtherBranch = false;
  // The flags gather over several requests because the refusal can be seen only in a request sent
  // after the refused turn, when the tool's result goes back to the model.
  for (int i = 0; i < responder.requestCount(); ++i) {
    const QByteArray body = responder.body(i);
    if (!body.contains("(key layer.l1)")) continue;
    listedChildren |= body.contains("module.m1") && body.contains("module.m2");
    refusedOtherBranch |= body.contains("duplicateKey");
  }
  EXPECT_TRUE(listedChildren);
  EXPECT_TRUE(refusedOtherBranch);

  EXPECT_EQ(proposals.target.key, "layer.l1");
  EXPECT_EQ(proposals.target.kind, "layer");
  EXPECT_EQ(proposals.target.ancestors.size(), 1u);
  // A level-one node has the root as its only ancestor, and the root's title is built from the
  // project name.
  EXPECT_EQ(proposals.target.ancestors.at(0).title, expansion->session().projectName + " — Architecture");
  EXPECT_EQ(proposals.children.size(), 3u);
  ASSERT_EQ(proposals.toAdd.size(), 1u);
  EXPECT_EQ(proposals.toAdd.at(0).key, "module.m3");
  // Only the detail is listed: the model proposed the title T1 again, which the node still has, so
  // the title is no change.
  EXPECT_EQ(proposals.toUpdate, (QList<ManualUpdate>{{{ManualField::detail}, std::nullopt, "module.m1", idOf("module.m1"), "T1"}}));
  // Both fields differ from what the model proposed, but the user wrote them, so they are listed
  // as kept under the user's title and not as updates.
  EXPECT_EQ(proposals.kept,
            (QList<ManualKept>{{{ManualField::title, ManualField::detail}, "module.m2", idOf("module.m2"), "Payments"}}));
  EXPECT_EQ(proposals.quietChanges, 1) << "module.m2's evidence is refreshed behind the user's words";
  EXPECT_EQ(proposals.droppedCount, 0);
  EXPECT_FALSE(proposals.clearsMarks);
  EXPECT_TRUE(proposals.hasChanges());

  // Taken after the user's edits and before apply, so the undo further down must bring back
  // exactly this state, the renamed module.m2 included.
  const QStringList before = editedRowsSnapshot(db());
  const int added = eventsOfKind("nodesAdded");
  const ManualApplyOutcome applied = apply(*expansion, proposals);
  ASSERT_TRUE(std::holds_alternative<ManualApplied>(applied));
  const QStringList after = editedRowsSnapshot(db());
  ASSERT_EQ(history("c").undoList().size(), 1);
  // T1 is the title of the extended layer. The three changes are the added module.m3, the updated
  // module.m1 and the quiet refresh of module.m2's evidence.
  EXPECT_EQ(history("c").nextUndoLabel(), "Extend \"T1\" from code (3 changes)");

  const MapNode made = nodeOf("module.m3");
  EXPECT_EQ(made.parentId, idOf("layer.l1"));
  // The new node is marked as made by hand but carries the id and time of the run it extends; an
  // expansion does not open a run of its own.
  EXPECT_EQ(made.attributeValue(analysis_attribute::manual), "1");
  EXPECT_EQ(made.attributeValue(analysis_attribute::runId), "run-1");
  EXPECT_EQ(made.attributeValue(analysis_attribute::runAt), kRunAt);
  EXPECT_EQ(made.attributeValue(analysis_attribute::evidence), "[\"README.md\"]");
  EXPECT_EQ(made.attributeValue(analysis_attribute::role), "service");
  const FieldHashes hashes = FieldHashes::parse(made.attributeValue(analysis_attribute::hash).value_or(""));
  EXPECT_TRUE(hashes.t && hashes.d && hashes.n && hashes.p) << made.attributeValue(analysis_attribute::hash)->toStdString();
  EXPECT_TRUE(nodeOf("module.m1").detailHtml.value_or("").contains("Totals the cart."));
  // Counts over the whole sheet because nodeOf returns the first match and would hide a second
  // node with the same key.
  int m1Nodes = 0;
  for (const MapNode& node : documents.document("c").nodesOnSheet("sc")) m1Nodes += analysisKeyOf(node) == "module.m1" ? 1 : 0;
  EXPECT_EQ(m1Nodes, 1) << "proposed again by its key, module.m1 is updated, not duplicated";
  EXPECT_EQ(nodeOf("module.m2").text, "Payments");
  EXPECT_TRUE(nodeOf("module.m2").detailHtml.value_or("").contains("Our own words."));

  // Accepting adds exactly one event to the run's journal, whatever number the run itself had
  // written. It names the parent by key and id and lists only the added node, while its
  // contributions cover the updated child too.
  ASSERT_EQ(eventsOfKind("nodesAdded"), added + 1);
  const AnalysisRunEvent event = journal.eventsOf("run-1").last();
  EXPECT_EQ(event.kind, "nodesAdded");
  EXPECT_EQ(event.payload.value("parentKey", ""), "layer.l1");
  EXPECT_EQ(event.payload.value("parentId", ""), idOf("layer.l1").toStdString());
  EXPECT_EQ(event.payload.value("stackOwned", false), true);
  ASSERT_EQ(event.payload.at("nodes").size(), 1u);
  EXPECT_EQ(event.payload.at("nodes").at(0).value("key", ""), "module.m3");
  EXPECT_EQ(event.payload.at("nodes").at(0).value("id", ""), made.id.toStdString());
  const ManualApplied& written = std::get<ManualApplied>(applied);
  QStringList contributions;
  for (const auto& id : event.payload.at("contributions")) contributions << QString::fromStdString(id.get<std::string>());
  EXPECT_EQ(contributions, written.outcome.batch->contributionRowIds()) << "the rows of the added and the updated child";
  // Strictly more than the new node's own rows, which shows that the rows of the updated module.m1
  // are in the list as well.
  EXPECT_GT(contributions.size(), written.outcome.contributionRowsOfNode.value(made.id).size());

  history("c").undo();
  EXPECT_EQ(snapshotDifference(before, editedRowsSnapshot(db())), QStringList()) << "after undo";
  history("c").redo();
  EXPECT_EQ(snapshotDifference(after, editedRowsSnapshot(db())), QStringList()) << "after redo";
  expansion->close();
}

// Covers both directions of the marks: a cut answer sets the truncated mark on layer.l2, and a
// complete answer removes the truncated and incomplete marks from the root.
TEST_F(ManualExpansionTest, TheRunsCapKeepsTheFirstChildrenAndTheMarksFollowWhatWasCut) {
  // layer.l2 was a leaf; twelve children keep the run's ten.
  json twelve = json::array();
  for (int i = 1; i <= 12; ++i) twelve.push_back(child("module.n" + std::to_string(i), "N" + std::to_string(i), {"src/cart.ts"}));
  // The root was cut to ten and is marked incomplete too; its ten layers again clear both marks.
  MapNode root = nodeOf("root");
  root.attributes.append({analysis_attribute::incomplete, "budget"});
  rewrite(root);
  // The same keys and titles as the root's existing layers, so this answer holds nothing to add or
  // update and can change only the marks.
  json ten = json::array();
  for (int i = 1; i <= 10; ++i) ten.push_back(child("layer.l" + std::to_string(i), "T" + std::to_string(i), {"src/cart.ts"}));
  responder.answerByKey({{"layer.l2", {addChildren(twelve)}}, {"root", {ResponderTurn::call("code_read_file", {{"path", "src/cart.ts"}}), addChildren(ten)}}});

  const std::shared_ptr<ManualExpansion> layer = ready("layer.l2");
  ASSERT_TRUE(layer);
  const ManualAnswer cut = ask(*layer);
  ASSERT_TRUE(std::holds_alternative<ManualProposals>(cut));
  const ManualProposals& kept = std::get<ManualProposals>(cut);
  EXPECT_EQ(kept.children.size(), 10u);
  // The cap keeps the order in which the model proposed: of module.n1 to module.n12 the first ten
  // stay, n11 and n12 are dropped, and 12 - 10 = 2 becomes the value of the truncated mark.
  EXPECT_EQ(kept.children.back().key, "module.n10");
  EXPECT_EQ(kept.droppedCount, 2);
  EXPECT_EQ(kept.toAdd.size(), 10u);
  ASSERT_TRUE(std::holds_alternative<ManualApplied>(apply(*layer, kept)));
  EXPECT_EQ(nodeOf("layer.l2").attributeValue(analysis_attribute::truncated), "2");
  EXPECT_EQ(nodeOf("module.n10").parentId, idOf("layer.l2"));

  const std::shared_ptr<ManualExpansion> top = ready("root");
  ASSERT_TRUE(top);
  const ManualAnswer again = ask(*top);
  ASSERT_TRUE(std::holds_alternative<ManualProposals>(again))
      << (std::holds_alternative<ManualRefused>(again) ? std::get<ManualRefused>(again).message.toStdString() : std::to_string(again.index()));
  const ManualProposals& found = std::get<ManualProposals>(again);
  EXPECT_EQ(found.target.title, top->session().projectName + " — Architecture");
  EXPECT_TRUE(found.toAdd.empty());
  EXPECT_TRUE(found.toUpdate.isEmpty());
  // Clearing marks counts as a change by itself. With nothing to add or update, apply still writes
  // a batch, and that batch is the second undo step counted at the end.
  EXPECT_TRUE(found.clearsMarks);
  ASSERT_TRUE(std::holds_alternative<ManualApplied>(apply(*top, found)));
  EXPECT_EQ(nodeOf("root").attributeValue(analysis_attribute::truncated), std::nullopt);
  EXPECT_EQ(nodeOf("root").attributeValue(analysis_attribute::incomplete), std::nullopt);
  EXPECT_EQ(history("c").undoList().size(), 2);
}

// Each case breaks one precondition of the preparation, expects the matching message and then puts
// everything back. After the table come three stops at different moments of the preparation, which
// all end in the same message.
TEST_F(ManualExpansionTest, EveryRefusalIsItsSentenceAndTheModelIsNeverAsked) {
  // A second sheet of the map holds an analysed node but no run.
  MapNode elsewhere = sheetNode("E", std::nullopt, "Elsewhere", {{analysis_attribute::key, "root"}});
  elsewhere.mapId = "c";
  elsewhere.sheetId = "sc2";
  store::upsertStamped(db(), QList<schema::SheetsCompanion>{MapSheet{"sc2", "c", "Second", "E", 1}.toRow()});
  store.upsertNodes({elsewhere.toRow()});
  MapNode keyless = sheetNode("K", idOf("layer.l1"), "A note of mine");
  keyless.mapId = "c";
  keyless.sheetId = "sc";
  // The rewrite also drops the cached document of the map, so the second sheet and its node E,
  // written straight to the store above, are read afresh as well.
  rewrite(keyless);
  // A project with nothing but an image, for the case in which the folder exists but holds no
  // source text.
  testing::ProjectFixture empty;
  empty.write("logo.png", "png");
  const QString folder = journal.runById("run-1")->rootPath;
  const auto setRoot = [this](const QString& path) {
    db().execute("UPDATE analysis_runs SET root_path = ? WHERE id = 'run-1'", {path});
  };
  // The settings every case returns to, and the ones from which the expected model messages are
  // built.
  const AiSettings usual = aiSettings;
  responder.answerByKey({});

  struct Case {
    const char* name;
    std::function<void()> arrange;
    QString nodeKey;  // or a node id when no key has it
    QString message;
    QString sheet = "sc";
  };
  // The expected messages are worked out while this table is built, before any arrange has run, so
  // they come from the unchanged settings. The arrange functions run later, one at a time in the
  // loop. In the window case the learned ceiling is 8'192 + 7'440 + 8'191 = 23'823, which must be
  // refused as too small.
  const std::vector<Case> cases{
      {"no run on this sheet", [] {}, "E", manual_text::noAnalysis, "sc2"},
      {"node gone", [] {}, "nope", manual_text::nodeGone},
      {"keyless node", [] {}, "K", manual_text::notAnalysed},
      {"last level", [] {}, "component.c1", "A unit is the last level of this lens: there is nothing beneath it to find."},
      {"moved folder", [&] { setRoot(folder + "-moved"); }, "layer.l1", manual_text::folderMoved},
      {"settings not loaded", [this] { aiSettings.loaded = false; }, "layer.l1", "Still reading the AI settings\u2026"},
      {"hosted provider", [this] { aiSettings = aiSettings.copyWith({.baseUrl = "", .model = "gpt-5", .providerId = "openai"}); },
       "layer.l1", *analysisModelStatus(aiSettings.copyWith({.providerId = "openai"}), std::nullopt, std::nullopt, std::nullopt).detail},
      {"model not listed", [this] { responder.listModels({"qwen2.5:7b"}); }, "layer.l1",
       *analysisModelStatus(usual, AnalysisModelPresence::missing, std::nullopt, std::nullopt).detail},
      {"runtime down", [this] { responder.failModelList(); }, "layer.l1",
       *analysisModelStatus(usual, AnalysisModelPresence::unreachable, std::nullopt, std::nullopt).detail},
      {"window under the minimum", [this] { learned = ContextLimit{.ceiling = 8'192 + 7'440 + 8'191}; }, "layer.l1",
       preparationFailureText("window")},
      {"no source text", [&] { setRoot(empty.root()); }, "layer.l1", preparationFailureText("empty")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    // Analysis keys hold a dot or are root, and are looked up to get the node's id. E, K and nope
    // are passed on as ids, because looking them up by key would itself record a failure.
    const QString node = c.nodeKey.contains('.') || c.nodeKey == "root" ? idOf(c.nodeKey) : c.nodeKey;
    ManualPrepareOutcome outcome = prepare(node, CancelToken::create(), c.sheet);
    ASSERT_TRUE(std::holds_alternative<ManualExpansionRefused>(outcome));
    EXPECT_EQ(std::get<ManualExpansionRefused>(outcome).message, c.message);
    // Undoes whatever arrange may have changed, without asking which case it was. Otherwise a
    // later case could be refused for an earlier reason and show the wrong message.
    aiSettings = usual;
    learned.reset();
    responder.listModels({usual.model});
    setRoot(folder);
  }
  EXPECT_TRUE(std::holds_alternative<ManualExpansionReady>(prepare(idOf("layer.l1")))) << "every case put back";

  // A stop before the start, and one during the runtime's answer, are both read.
  const auto stopped = CancelToken::create();
  stopped->cancel("user");
  ManualPrepareOutcome early = prepare(idOf("layer.l1"), stopped);
  ASSERT_TRUE(std::holds_alternative<ManualExpansionRefused>(early));
  EXPECT_EQ(std::get<ManualExpansionRefused>(early).message, manual_text::startFailed);
  const auto during = CancelToken::create();
  // The callback cancels while the model list is being asked for, so the stop falls after the
  // start and before the survey of the files.
  responder.listModels({usual.model}, [during] { during->cancel("user"); });
  ManualPrepareOutcome probed = prepare(idOf("layer.l1"), during);
  ASSERT_TRUE(std::holds_alternative<ManualExpansionRefused>(probed));
  EXPECT_EQ(std::get<ManualExpansionRefused>(probed).message, manual_text::startFailed);

  // A stop while the project's survey reads its files.
  auto counting = std::make_shared<testing::CountingFileSystem>(localFileSystem());
  fileSystem = counting;
  // With the reads held, the survey cannot finish before the test has cancelled it.
  counting->holdReads();
  const auto surveying = CancelToken::create();
  // Called directly and not through prepare, which waits for the outcome: with the reads held,
  // that wait would not end, and the test could not go on to cancel.
  QCoro::Task<ManualPrepareOutcome> preparing = prepareManualExpansion(services(), surveying, "c", idOf("layer.l1"), "sc");
  // Waits until a read has begun, so that the stop really falls within the survey. The cancel must
  // also come before the release, or the survey could run to its end first.
  ASSERT_TRUE(waitUntil([&] { return counting->reads() > 0; }));
  surveying->cancel("user");
  counting->releaseReads();
  ManualPrepareOutcome surveyed = awaitTask(std::move(preparing));
  ASSERT_TRUE(std::holds_alternative<ManualExpansionRefused>(surveyed));
  EXPECT_EQ(std::get<ManualExpansionRefused>(surveyed).message, manual_text::startFailed);
  EXPECT_TRUE(responder.keysAsked().mid(14).isEmpty()) << "the run asked 14 questions, the refusals none";
}

// Checks the choice of run in two steps: a reverted run is used when the sheet has no other, and a
// run that was not reverted wins even when it is older.
TEST_F(ManualExpansionTest, TheSheetsRunIsItsNewestNotRevertedOneElseItsRevertedOne) {
  db().execute("UPDATE analysis_runs SET state = 'reverted' WHERE id = 'run-1'");
  std::shared_ptr<ManualExpansion> onlyReverted = ready("layer.l1");
  ASSERT_TRUE(onlyReverted);
  EXPECT_EQ(onlyReverted->session().run.id, "run-1");

  // A copy of run-1, so it belongs to the same map and sheet. The state has to be set again
  // because the copy is taken after run-1 was marked reverted, and the start is moved back a day
  // so that age alone would favour run-1.
  AnalysisRun older = *journal.runById("run-1");
  older.id = "run-0";
  older.state = AnalysisRunState::finished;
  older.startedAt = older.startedAt.addDays(-1);
  AnalysisRunNode root;
  root.key = "root";
  journal.createRun(older, root);
  std::shared_ptr<ManualExpansion> notReverted = ready("layer.l1");
  ASSERT_TRUE(notReverted);
  EXPECT_EQ(notReverted->session().run.id, "run-0");
}

// Feeds one expansion a series of scripted conversations and compares each outcome. The expansion
// is prepared once, so the test also shows that it can be asked again after a leaf, a refusal or a
// server error.
TEST_F(ManualExpansionTest, EachWayTheModelAnswersBecomesItsAnswer) {
  // The message about missing tool use names the model by its display name in the catalogue, not
  // by the id in the settings.
  const QString modelName = runtimes::findRecommendedModel("ollama", aiSettings.model)->displayName;
  // For the budget case: four tool calls in a single turn, without a proposal or a leaf.
  const ResponderTurn fourListings = ResponderTurn::calls(
      {{"code_list_directory", json::object()}, {"code_list_directory", json::object()}, {"code_list_directory", json::object()},
       {"code_list_directory", json::object()}});
  const ResponderTurn emptyNodes = addChildren(json::array());
  const QString unsettled = "The model did not settle on what is beneath this node. Try again.";
  struct Case {
    const char* name;
    QList<ResponderTurn> turns;
    ManualAnswer answer;
    // Set for the case that must run out of time.
    bool jumpClock = false;
  };
  const std::vector<Case> cases{
      {"leaf", {ResponderTurn::call("map_declare_leaf", {{"reason", "A thin layer."}})}, ManualLeaf{"A thin layer."}},
      {"no tool use", {ResponderTurn::text("Layers."), ResponderTurn::text("Layers.")},
       ManualRefused{modelName + " did not use the tools this needs. Check that your runtime supports tool calling."}},
      {"past the time budget", {ResponderTurn::call("code_manifest")},
       ManualRefused{"The model took too long to answer. Try again."}, true},
      {"undecided", {ResponderTurn::call("code_manifest"), ResponderTurn::text("Layers."), ResponderTurn::text("Layers.")},
       ManualRefused{unsettled}},
      {"rejected", {emptyNodes}, ManualRefused{unsettled}},
      {"budget", {fourListings}, ManualRefused{unsettled}},
  };
  const std::shared_ptr<ManualExpansion> expansion = ready("layer.l1");
  ASSERT_TRUE(expansion);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    responder.answerByKey({{"layer.l1", c.turns}});
    // The fixture's clock moves on by 86'400 seconds once more keys have been asked than this
    // number. Set to the present count, it stays still until the next question is recorded: with n
    // asked, n + 1 > n, and from then on the time budget is long past. The value 1'000'000 is
    // never reached, so the other cases keep the normal clock.
    jumpClockAfter = c.jumpClock ? responder.keysAsked().size() : 1'000'000;
    const ManualAnswer answer = ask(*expansion);
    // The kinds are compared first, and a mismatch ends the test, because std::get below throws
    // when the expected answer holds another alternative.
    ASSERT_EQ(answer.index(), c.answer.index());
    if (const auto* leaf = std::get_if<ManualLeaf>(&answer)) EXPECT_EQ(leaf->reason, std::get<ManualLeaf>(c.answer).reason);
    if (const auto* refused = std::get_if<ManualRefused>(&answer)) EXPECT_EQ(*refused, std::get<ManualRefused>(c.answer));
  }
  jumpClockAfter = 1'000'000;

  // A busy server: its own words, the technical detail beside them.
  responder.answerByKey({{"layer.l1", {ResponderTurn::httpError(503)}}});
  // The short message carries the status and the server's words, while the detail begins with the
  // body as the server sent it.
  const ManualAnswer busy = ask(*expansion);
  ASSERT_TRUE(std::holds_alternative<ManualRefused>(busy));
  const ManualRefused& said = std::get<ManualRefused>(busy);
  EXPECT_TRUE(said.message.contains("503") && said.message.contains("the server is busy")) << said.message.toStdString();
  ASSERT_TRUE(said.detail);
  EXPECT_TRUE(said.detail->startsWith(R"({"error":"the server is busy"})")) << said.detail->toStdString();

  // A stop while the model holds its reply.
  responder.answerByKey({{"layer.l1", {ResponderTurn::call("code_manifest"), ResponderTurn::held()}}});
  const auto stop = CancelToken::create();
  // The count of requests before the question, from which the poll can tell how far the
  // conversation has come.
  const qsizetype before = responder.requestCount();
  QTimer poll;
  // The question is awaited on this thread, so the stop has to come from a timer that fires while
  // the wait runs the event loop. The manifest call takes the first request and the held reply the
  // second, so before + 2 means that the model is now holding its answer.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (responder.requestCount() >= before + 2) stop->cancel("user");
  });
  poll.start(5);
  EXPECT_TRUE(std::holds_alternative<ManualStopped>(ask(*expansion, stop)));
}

// Two ends of apply: an answer without changes leaves the undo list and the journal as they were,
// and a batch whose journal entry cannot be written is kept and still counts as applied.
TEST_F(ManualExpansionTest, NothingNewWritesNothingAndAFailedJournalKeepsTheBatch) {
  responder.answerByKey({{"layer.l1", {addChildren({child("module.m3", "Checkout", {"src/cart.ts"})})}}});
  const std::shared_ptr<ManualExpansion> expansion = ready("layer.l1");
  ASSERT_TRUE(expansion);
  const ManualAnswer first = ask(*expansion);
  ASSERT_TRUE(std::holds_alternative<ManualProposals>(first));
  ASSERT_TRUE(std::holds_alternative<ManualApplied>(apply(*expansion, std::get<ManualProposals>(first))));
  const int events = int(journal.eventsOf("run-1").size());

  // The same script answers again, but module.m3 has its node by now, with the same title and
  // evidence, so the proposal holds no change.
  const ManualAnswer again = ask(*expansion);
  ASSERT_TRUE(std::holds_alternative<ManualProposals>(again));
  EXPECT_FALSE(std::get<ManualProposals>(again).hasChanges());
  const ManualApplyOutcome nothing = apply(*expansion, std::get<ManualProposals>(again));
  ASSERT_TRUE(std::holds_alternative<ManualNotApplied>(nothing));
  EXPECT_EQ(std::get<ManualNotApplied>(nothing).message, "There is nothing new to add here.");
  EXPECT_EQ(history("c").undoList().size(), 1);
  EXPECT_EQ(journal.eventsOf("run-1").size(), events);

  // The run is gone from the journal by the time the batch is written: the batch stays.
  responder.answerByKey({{"layer.l1", {addChildren({child("module.m4", "Refunds", {"src/cart.ts"})})}}});
  const ManualAnswer fourth = ask(*expansion);
  ASSERT_TRUE(std::holds_alternative<ManualProposals>(fourth));
  // Deleted only after the proposals are in hand, so that the question succeeds and the failure
  // falls on the journal entry that apply writes.
  journal.deleteRun("run-1");
  capturedLog();
  ASSERT_TRUE(std::holds_alternative<ManualApplied>(apply(*expansion, std::get<ManualProposals>(fourth))));
  // The steps for module.m3 and module.m4; the answer without changes in between added none.
  EXPECT_EQ(history("c").undoList().size(), 2);
  EXPECT_EQ(nodeOf("module.m4").parentId, idOf("layer.l1"));
  EXPECT_TRUE(capturedLog().contains("[analysis] the journal of a manual expansion was not written"));
}

// Closing is allowed more than once, and after it a question may still be put but its events no
// longer reach the listener.
TEST_F(ManualExpansionTest, ClosingTwiceClosesOnceAndEndsTheEvents) {
  const std::shared_ptr<ManualExpansion> expansion = ready("layer.l1");
  ASSERT_TRUE(expansion);
  EXPECT_EQ(expansion->lensInfo().lens, AnalysisLens::architecture);
  int seen = 0;
  QObject::connect(&expansion->events(), &ExpansionRequester::eventOccurred, [&seen](const AgentEvent&) { ++seen; });
  responder.answerByKey({{"layer.l1", {ResponderTurn::call("map_declare_leaf", {{"reason", "Thin."}})}}});
  ask(*expansion);
  // Shows that the listener was connected and heard the first question; without this, the
  // unchanged count at the end would prove nothing.
  EXPECT_GT(seen, 0);
  expansion->close();
  expansion->close();
  EXPECT_TRUE(expansion->closed());
  const int atClose = seen;
  // The answer itself is not looked at; what matters is that the call returns and the count stays
  // where it was at the close.
  ask(*expansion);
  EXPECT_EQ(seen, atClose);
}

} // namespace
} // namespace corvane::test
