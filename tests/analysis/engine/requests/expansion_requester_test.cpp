/*
 * Runs ExpansionRequester over a small project on disk and a scripted model, then checks how each
 * run ended, what it counted and what it logged. RequesterHarness wires the project, request
 * builder, model client and clock together, and its request call blocks until the outcome is
 * there. The project's sandbox appears only once a run has prepared it, and the bytes charged to
 * it must agree with the outcome's statistics. Later tests cover stopping, the read allowance,
 * event forwarding, hints and the digest path through runAgent.
 */
#include "analysis/engine/folder/folder_scan.h"
#include "analysis/engine/folder/local_file_system.h"
#include "analysis/engine/requests/expansion_requester.h"
#include "analysis/engine/requests/project_request_builder.h"
#include "analysis_model_responder.h"
#include "project_fixture.h"
#include "support/await_task.h"
#include "support/captured_log.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::AnalysisModelResponder;
using testing::ProjectFixture;
using testing::ResponderTurn;
using Kind = ExpansionOutcome::Kind;

// Its 24 bytes include the newline; the byte checks below are derived from this text, so it can
// change without breaking them.
const QString kFileText = QStringLiteral("export const total = 1;\n");

void writeShop(ProjectFixture& f) {
  f.write("src/cart.ts", kFileText.toUtf8());
  f.write("README.md", "A shop.\n");
}

ExpansionTarget rootTarget() { return ExpansionTarget{"root", "system", 0, "shop — Architecture"}; }

json layer(const std::string& key, const std::string& title, json evidence) {
  return {{"key", key}, {"title", title}, {"evidence", std::move(evidence)}};
}

// One requester over a prepared fixture project and the scripted model, counting its events.
struct RequesterHarness {
  // With imagesOnly the folder holds a single PNG and no text, which makes preparation fail before
  // the model is asked.
  explicit RequesterHarness(bool imagesOnly = false) {
    if (imagesOnly)
      fixture.write("logo.png", "png");
    else
      writeShop(fixture);
    // The 600 s given here is the time budget that now() steps past with its 601 s.
    project = std::make_shared<AnalysisProject>(fixture.root(), localFileSystem(), true, 49'152, 600s);
    auto builder = std::make_shared<ProjectRequestBuilder>(project);
    // The clock lambda keeps a pointer to this harness, so a harness must stay where it was built
    // and not be copied or moved.
    requester = std::make_shared<ExpansionRequester>(responder.client(), responder.settings(), builder, analysisAgentLimits(*project),
                                                     [this] { return now(); });
    QObject::connect(requester.get(), &ExpansionRequester::eventOccurred, requester.get(),
                     [this](const AgentEvent& event) { events << event; });
  }

  // Time stands still at start until more than jumpAfterRequests requests have reached the model,
  // then leaps 601 s. With 0 the leap comes at the first request, so a timeout is reached without
  // real waiting; the default of 1'000 lies far beyond what these scripts send.
  QDateTime now() const { return start.addSecs(responder.requestCount() > jumpAfterRequests ? 601 : 0); }
  // Reads as 0 while no run has created the sandbox, which is also the expected count when a
  // request ends before reading.
  qint64 charged() const { return project->sandbox() ? project->sandbox()->bytesCharged() : 0; }

  ExpansionOutcome request(const ExpansionTarget& target = rootTarget()) {
    return test::awaitTask(requester->request(target, stop, "A shop.", {}));
  }

  ProjectFixture fixture;
  AnalysisModelResponder responder;
  std::shared_ptr<AnalysisProject> project;
  std::shared_ptr<ExpansionRequester> requester;
  std::shared_ptr<CancelToken> stop = CancelToken::create();
  QList<AgentEvent> events;
  QDateTime start = QDateTime::currentDateTimeUtc();
  int jumpAfterRequests = 1'000;
};

QList<ResponderTurn> repeated(const ResponderTurn& turn, int count) {
  QList<ResponderTurn> turns;
  for (int i = 0; i < count; ++i) turns << turn;
  return turns;
}

TEST(ExpansionRequester, EachWayARequestEndsIsReadAsItsOutcome) {
  const ResponderTurn readCart = ResponderTurn::call("code_read_file", {{"path", "src/cart.ts"}});
  const ResponderTurn fourListings = ResponderTurn::calls(
      {{"code_list_directory", json::object()}, {"code_list_directory", json::object()}, {"code_list_directory", json::object()},
       {"code_list_directory", json::object()}});
  // A finishing call with no nodes is refused, so repeating it never completes the request.
  const ResponderTurn emptyNodes = ResponderTurn::call("map_add_nodes", {{"nodes", json::array()}});
  struct Case {
    const char* name;
    QList<ResponderTurn> turns;
    Kind kind;
    std::optional<ExpansionFailure> failure;
    RequestStats counts;  // turns, calls and refusals; bytes and time are checked apart
    // QString() demands an empty sentence, while nullopt accepts any sentence that is not empty,
    // for texts worded elsewhere.
    std::optional<QString> sentence;
    bool imagesOnly = false;
    int jumpAfterRequests = 1'000;
  };
  const QString model = QStringLiteral("Qwen 3.8 27B");
  test::capturedLog();  // lines reach the captured log only once it is open
  // The responder repeats its last turn when a script runs out, so the one fourListings turn
  // serves six turns of four calls, 24 in all, and the seventh turn ends the run. The two text
  // cases differ only in the earlier tool call: a model that has used a tool is undecided, one
  // that never did is reported as unsupported. A turn that ends in a server error still counts as
  // a turn.
  const std::vector<Case> cases = {
      {"children", {readCart, ResponderTurn::call("map_add_nodes", {{"nodes", {layer("layer.cart", "Cart", {"src/cart.ts"})}}})},
       Kind::children, std::nullopt, {2, 2, 0}, QString()},
      {"leaf", {ResponderTurn::call("map_declare_leaf", {{"reason", "A one-file script."}})}, Kind::leaf, std::nullopt, {1, 1, 0}, QString()},
      {"a call, then text twice", {ResponderTurn::call("code_manifest"), ResponderTurn::text("Layers."), ResponderTurn::text("Layers.")},
       Kind::failed, ExpansionFailure::undecided, {3, 1, 0}, QString()},
      {"text twice", {ResponderTurn::text("Layers."), ResponderTurn::text("Layers.")}, Kind::failed, ExpansionFailure::unsupportedModel,
       {2, 0, 0}, model + " did not use the tools this needs. Check that your runtime supports tool calling."},
      // Six turns of four calls; the seventh finds the calls spent.
      {"calls spent", {fourListings}, Kind::failed, ExpansionFailure::budget, {7, 24, 0}, QString()},
      {"a refused finishing call last", {emptyNodes}, Kind::failed, ExpansionFailure::rejected, {12, 14, 14}, QString()},
      {"past the time budget", {ResponderTurn::call("code_manifest")}, Kind::failed, ExpansionFailure::timeout, {1, 1, 0}, QString(), false, 0},
      {"a busy server", {ResponderTurn::httpError(503)}, Kind::failed, ExpansionFailure::error, {1, 0, 0}, std::nullopt},
      {"an images-only folder", {ResponderTurn::text("never asked")}, Kind::failed, ExpansionFailure::unavailable, {0, 0, 0},
       preparationFailureText("empty"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own project and responder, so request counts and charged bytes start from
    // zero.
    RequesterHarness harness(c.imagesOnly);
    harness.jumpAfterRequests = c.jumpAfterRequests;
    harness.responder.script(c.turns);
    const ExpansionOutcome outcome = harness.request();
    EXPECT_EQ(outcome.kind, c.kind) << enumName(outcome.kind).toStdString();
    EXPECT_EQ(outcome.failure, c.failure) << (outcome.failure ? enumName(*outcome.failure).toStdString() : "none");
    EXPECT_EQ(outcome.stats.turns, c.counts.turns);
    EXPECT_EQ(outcome.stats.toolCalls, c.counts.toolCalls);
    EXPECT_EQ(outcome.stats.refusals, c.counts.refusals);
    EXPECT_EQ(outcome.stats.bytes, harness.charged());
    // The scripted "never asked" turn must stay unused, because the folder is rejected during
    // preparation.
    if (c.imagesOnly) EXPECT_EQ(harness.responder.requestCount(), 0);
    // failureSentence takes the failure's name and not the enum value, and a successful outcome
    // passes no name at all.
    const std::optional<QString> failureName = outcome.failure ? std::optional(enumName(*outcome.failure)) : std::nullopt;
    const std::optional<QString> sentence = failureSentence(failureName, outcome.detail, model, harness.responder.settings());
    if (c.sentence)
      EXPECT_EQ(sentence, c.sentence);
    else  // the server's own failure, as the pipeline words it
      EXPECT_TRUE(sentence && !sentence->isEmpty());
    // The line is compared as rendered text, so these fields must stand in the order the requester
    // writes them, with failure present only for failed outcomes. Bytes and time come from the
    // outcome itself, as they are not fixed in the table.
    LogFields fields{CountLogField("level", 0), FlagLogField("decided", outcome.decided())};
    if (outcome.failure) fields << EnumLogField("failure", *outcome.failure);
    fields << CountLogField("turns", c.counts.turns) << CountLogField("toolCalls", c.counts.toolCalls)
           << CountLogField("refusals", c.counts.refusals) << CountLogField("bytes", outcome.stats.bytes)
           << CountLogField("ms", outcome.stats.elapsed.count());
    EXPECT_TRUE(test::capturedLog().contains(Log::renderText("[analysis] request ended", fields)));
    if (c.kind == Kind::children) {
      // The model sent only key, title and evidence. The kind "layer" is filled in for a child of
      // the root, and the description that was not sent stays empty.
      EXPECT_EQ(outcome.children, (std::vector<ProposedChild>{{"layer.cart", "layer", "Cart", "", {"src/cart.ts"}}}));
      // The answer to a read adds line numbers such as "1: ", so even this one-line file costs
      // more than its own size.
      EXPECT_GT(outcome.stats.bytes, kFileText.size());
    }
    if (c.kind == Kind::leaf) EXPECT_EQ(outcome.leafReason, "A one-file script.");
  }
}

TEST(ExpansionRequester, AStopEndsARequestWithoutCountingWhatWasNotDone) {
  RequesterHarness before;
  before.responder.script({ResponderTurn::call("code_manifest")});
  // Cancelling before the request starts must leave no trace: no turn counted, no event and no
  // call to the model.
  before.stop->cancel("stopped");
  const ExpansionOutcome early = before.request();
  EXPECT_EQ(early.kind, Kind::stopped);
  EXPECT_EQ(early.stats, RequestStats{});
  EXPECT_EQ(before.responder.requestCount(), 0);
  EXPECT_TRUE(before.events.isEmpty());

  RequesterHarness held;
  // The second turn is held open without an answer, so only the stop can end this request.
  held.responder.script({ResponderTurn::call("code_manifest"), ResponderTurn::held()});
  QTimer poll;
  // The awaited request blocks this function, so the stop has to come from a timer in the event
  // loop. A second model request means that the first turn's tool call has finished and been
  // counted.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (held.responder.requestCount() == 2) held.stop->cancel("stopped");
  });
  poll.start(5);
  const ExpansionOutcome stopped = held.request();
  EXPECT_EQ(stopped.kind, Kind::stopped);
  // Only the manifest call that completed is counted; the turn cut short adds none.
  EXPECT_EQ(stopped.stats.toolCalls, 1);
  EXPECT_EQ(stopped.stats.bytes, held.charged());
}

TEST(ExpansionRequester, AnAnswerPastTheAllowanceNeverReachesTheModel) {
  RequesterHarness harness;
  harness.responder.script({ResponderTurn::call("code_manifest"), ResponderTurn::call("code_read_file", {{"path", "src/cart.ts"}}),
                            ResponderTurn::call("map_declare_leaf", {{"reason", "Nothing more."}})});
  // Prepared by the first turn: leave the run one byte less than the file's answer.
  const qint64 answer = (QByteArray("1: ") + kFileText.trimmed().toUtf8()).size();
  QObject::connect(harness.requester.get(), &ExpansionRequester::eventOccurred, harness.requester.get(), [&, answer](const AgentEvent& event) {
    // The harness connected its own recorder first, so events already includes the current one.
    // The size limit confines the extra charge to the first tool success, before the file is read.
    if (event.kind != AgentEvent::Kind::toolSucceeded || harness.events.size() > 4) return;
    ProjectSandbox& sandbox = *harness.project->sandbox();
    // Charging the remainder minus 26 plus 1 leaves 25 bytes, one too few for the file's answer.
    sandbox.charge(sandbox.readAllowance() - sandbox.bytesCharged() - answer + 1);
  });
  const ExpansionOutcome outcome = harness.request();
  EXPECT_EQ(outcome.kind, Kind::leaf);
  // The read is refused but the run goes on, and the model can still declare a leaf on its third
  // turn.
  EXPECT_EQ(outcome.stats.refusals, 1);
  ProjectSandbox& sandbox = *harness.project->sandbox();
  // The refused read costs nothing: the same 25 bytes are left at the end.
  EXPECT_EQ(sandbox.readAllowance() - sandbox.bytesCharged(), answer - 1);
  ASSERT_EQ(harness.responder.requestCount(), 3);
  // Bodies are numbered from zero, so this is the third request, the one that carries the result
  // of the refused read back to the model.
  EXPECT_FALSE(harness.responder.body(2).contains("total = 1"));
  EXPECT_TRUE(harness.responder.body(2).contains("This run has read all the project text it may."));
}

TEST(ExpansionRequester, EventsArePassedOnUntilClosedAndTheLimitsFollowTheProject) {
  AnalysisModelResponder responder;
  ProjectFixture fixture;
  writeShop(fixture);
  auto project = std::make_shared<AnalysisProject>(fixture.root(), localFileSystem(), true, 262'144, 900s);
  // The factory returns the requester together with a function that stops its events, so this test
  // does without the harness.
  auto [requester, close] =
      createExpansionRequester(*project, responder.settings(), std::make_shared<ProjectRequestBuilder>(project),
                               responder.client());
  // The reserve follows the project's size argument: 262'144 gives 90'982 here and 49'152 gives
  // 19'984 below. A change to that calculation has to update both numbers.
  EXPECT_EQ(requester->limits().outputReserve, 90'982);
  EXPECT_EQ(requester->limits().timeBudget, 900s);
  EXPECT_EQ(requester->limits().maxToolCallsPerTurn, 4);
  EXPECT_EQ(analysisAgentLimits(AnalysisProject(fixture.root(), localFileSystem(), true, 49'152, 600s)).outputReserve, 19'984);
  QList<AgentEvent> events;
  QObject::connect(requester.get(), &ExpansionRequester::eventOccurred, requester.get(), [&](const AgentEvent& event) { events << event; });
  responder.script({ResponderTurn::call("map_declare_leaf", {{"reason", "Small."}})});
  test::awaitTask(requester->request(rootTarget(), CancelToken::create(), "A shop.", {}));
  EXPECT_FALSE(events.isEmpty());
  // Emptied so that whatever is found at the end can only have come after close.
  events.clear();
  // Closing silences the events but not the requester: the next request still runs and returns its
  // leaf.
  close();
  const ExpansionOutcome after = test::awaitTask(requester->request(rootTarget(), CancelToken::create(), "A shop.", {}));
  EXPECT_EQ(after.kind, Kind::leaf);
  EXPECT_TRUE(events.isEmpty());
}

TEST(ExpansionRequester, HintsCountAsShownOnlyWhenTheyAreProjectPaths) {
  RequesterHarness harness;
  ExpansionTarget target{"layer.cart", "layer", 1, "Cart", {{"root", "system", "shop — Architecture"}}};
  // One hint is a real project file and the other points outside the project. Only the first may
  // be shown to the model and later cited as evidence.
  target.evidenceHints = {"src/cart.ts", "../../etc/passwd"};
  // The first answer cites the outside path and is refused. The second cites src/cart.ts, which
  // the model never read, and is accepted because the prompt had shown it as a hint.
  harness.responder.script(
      {ResponderTurn::call("map_add_nodes", {{"nodes", {{{"key", "module.a"}, {"title", "A"}, {"evidence", {"../../etc/passwd"}}}}}}),
       ResponderTurn::call("map_add_nodes", {{"nodes", {{{"key", "module.a"}, {"title", "A"}, {"evidence", {"src/cart.ts"}}}}}})});
  const ExpansionOutcome outcome = harness.request(target);
  ASSERT_EQ(outcome.kind, Kind::children);
  EXPECT_EQ(outcome.stats.refusals, 1);
  EXPECT_FALSE(harness.responder.messages(0).dump().find("etc/passwd") != std::string::npos);
}

TEST(ExpansionRequester, TheDigestIsTheModelsTextAfterItsReading) {
  RequesterHarness harness;
  harness.responder.script({ResponderTurn::call("code_read_file", {{"path", "src/cart.ts"}}), ResponderTurn::text("A small shop.")});
  const std::shared_ptr<const RequestBuilder> builder = std::make_shared<ProjectRequestBuilder>(harness.project);
  const ExpansionTarget target = rootTarget();
  const AgentRunOutcome outcome = test::awaitTask(
      harness.requester->runAgent(target, [builder, target] { return builder->buildDigestRequest(target); }, harness.stop, false));
  ASSERT_TRUE(outcome.result.has_value());
  EXPECT_EQ(outcome.result->state, AgentRunState::finished);
  EXPECT_EQ(outcome.result->answer, "A small shop.");
  // One request leads to the read and one brings the text. A digest ends at its first text,
  // whereas a level request gives the model another turn.
  EXPECT_EQ(harness.responder.requestCount(), 2);
}

} // namespace
} // namespace corvane
