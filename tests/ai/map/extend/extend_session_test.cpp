/*
 * Runs whole extend sessions against a scripted model and checks what each leaves in the session
 * state, the undo history, the change markers and the job registry. A test first scripts the
 * replies or sets the agent or grounding hook, then makes a session, waits for its run and, where
 * wanted, applies the edits. The session works on the fixture's own settings, jobs and histories
 * through pointers, so it has to be gone before the fixture is; as a local of the test body it is.
 */
#include "ai/map/extend/extend_session.h"

#include "ai/map/prompts/extend_prompts.h"
#include "ai/providers/ai_client.h"
#include "ai/map/extend/extend_replies.h"
#include "ai/providers/jobs/ai_job_registry.h"
#include "apply_fixture.h"
#include "model/commands/undo_histories.h"
#include "settings/ai_settings_source.h"
#include "app/log/fire_and_forget.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// An extend session of map "m" against a scripted OpenAI-style model.
class ExtendSessionTest : public ApplyFixture {
 protected:
  ExtendSessionTest() {
    listOwnModel(model);
    // The scripted model's own settings do not count as loaded. Without this flag a start would
    // end in the "Loading settings" message and send nothing.
    settings.set(model.settings().copyWith({.loaded = true}));
  }

  // The services are put together at the moment a session is made, so a test that wants an article
  // agent or grounding assigns the member before it calls nodeSession() or mapSession().
  ExtendServices services() {
    return ExtendServices{.ai = {.settings = &settings,
                                 .jobs = &jobs,
                                 .client = [this] { return model.client(); },
                                 .articleAgent = articleAgent,
                                 .grounding = grounding},
                          .histories = &histories,
                          .sheetLayout = [this](const QString&) -> NodeMeasurer& { return measurer; }};
  }
  // The map is a local that is gone when this returns, while the session lives on, so the target
  // must not refer back into it.
  std::unique_ptr<ExtendSession> nodeSession(const QString& nodeId = QStringLiteral("a")) {
    const MapDocument map = document();
    return std::make_unique<ExtendSession>(services(), ExtendTarget::oneNode(stored(nodeId), map.nodes, map, "s"));
  }
  std::unique_ptr<ExtendSession> mapSession() {
    return std::make_unique<ExtendSession>(services(), ExtendTarget::wholeMap(document(), "s"));
  }
  void reply(const QString& text) { model.script({openAiText(text)}); }
  static void runToEnd(ExtendSession& session) { awaitTask(session.start()); }
  // The registry holds one current activity; kind none means that no run still occupies the model.
  bool modelFree() const { return jobs.current().kind == AiActivityKind::none; }

  ScriptedModel model{QStringLiteral("openai")};
  AiSettingsSource settings;
  AiJobRegistry jobs;
  ArticleAgentRun articleAgent;
  ExtendGroundingLookup grounding;
};

TEST_F(ExtendSessionTest, TheStartSaysWhatIsMissingAndSendsNothing) {
  // Both cases must end before any request, so the count stays 0 over the whole loop: not even the
  // model list is asked for.
  struct Case {
    const char* name;
    AiSettings settings;
    QString message;
  };
  const Case cases[] = {
      {"not loaded", model.settings(), "Loading settings, please wait..."},
      {"no model", model.settings().copyWith({.model = QString(), .loaded = true}), "AI not configured — open Settings."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.set(c.settings);
    auto session = nodeSession();
    runToEnd(*session);
    EXPECT_EQ(session->state().message, c.message);
    EXPECT_FALSE(session->state().running);
    EXPECT_EQ(model.requestCount(), 0);
    EXPECT_TRUE(modelFree());
  }
}

TEST_F(ExtendSessionTest, ANodeRunStreamsTheReplyAndApplyPushesOneMarkedEntry) {
  reply(kFourEdits);
  auto session = nodeSession();
  QString streamed;
  // The pieces are joined in arrival order, so a lost, repeated or reordered piece makes the sum
  // differ from the scripted reply.
  QObject::connect(session.get(), &ExtendSession::replyDelta, [&](const QString& text) { streamed += text; });
  QSignalSpy applied(session.get(), &ExtendSession::applied);
  runToEnd(*session);
  // An assertion, not an expectation, because the next lines read through the optional. On failure
  // it prints the session's message, which tells why no edits came.
  ASSERT_TRUE(session->state().edits) << session->state().message.value_or("").toStdString();
  // Parsing keeps the edit that names "nowhere". It drops out only when applied, which is why 4
  // edits here become 3 changes in the undo label below.
  EXPECT_EQ(session->state().edits->size(), 4);
  EXPECT_EQ(streamed, kFourEdits);
  EXPECT_EQ(session->state().reply, kFourEdits);
  EXPECT_TRUE(modelFree());
  // The request is the node prompt and the node message.
  const Json messages = model.messages(model.requestCount() - 1);
  // Index 1 is the user message; the system prompt comes before it. The last request is read
  // because the model list request counts as well.
  EXPECT_EQ(messages.at(1).at("content"), nodeExtendUserMessage().toStdString());

  awaitTask(session->apply());
  EXPECT_EQ(applied.count(), 1);
  ASSERT_EQ(history().undoList().size(), 1);
  EXPECT_EQ(history().nextUndoLabel().value_or(QString()), QStringLiteral("Extend \"%1\" with AI (3 changes)").arg(stored("a").text));
  const AiChangeMarkers::SheetMarks marks = histories.aiChangeMarkers().sheetMarks("m", "s");
  EXPECT_TRUE(marks.nodeIds.contains("b"));
  // The marks must cover exactly the rows written for this entry. The table holds no others, so
  // its row count can serve as the expected number.
  EXPECT_EQ(marks.contributionIds.size(), count("ai_contributions"));
  EXPECT_GE(marks.contributionIds.size(), 3);
  // The markers point at the very entry on the undo stack, compared by identity, so that undoing
  // that entry can also end its batch.
  EXPECT_EQ(histories.aiChangeMarkers().pendingBatch("m"), history().undoList().constLast());

  undoMapEdit(histories, "m");
  // The rows are polled for because their removal may finish after undoMapEdit() has returned. The
  // pending batch is checked only once they are gone.
  ASSERT_TRUE(waitUntil([&] { return count("ai_contributions") == 0; }));
  EXPECT_EQ(histories.aiChangeMarkers().pendingBatch("m"), nullptr);
}

TEST_F(ExtendSessionTest, AFailingRowWriteKeepsTheEditsAndLeavesNoEntryAndNoMarks) {
  reply(kFourEdits);
  auto session = mapSession();
  runToEnd(*session);
  // Taken after the run and before the apply, so the later comparison shows only what the failed
  // apply left behind.
  const QStringList before = snapshot();
  // The trigger aborts each insert into ai_contributions, so the apply fails at its row write. The
  // equal snapshot afterwards proves that no other part of the change stayed in the database.
  db().execute("CREATE TRIGGER refuse_rows BEFORE INSERT ON ai_contributions "
               "BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
  QSignalSpy failed(session.get(), &ExtendSession::applyFailed);
  QSignalSpy applied(session.get(), &ExtendSession::applied);
  awaitTask(session->apply());
  ASSERT_EQ(failed.count(), 1);
  EXPECT_EQ(failed.at(0).at(0).toString(), UndoHistories::writeFailedMessage());
  EXPECT_EQ(applied.count(), 0);
  EXPECT_EQ(history().undoList().size(), 0);
  EXPECT_EQ(histories.aiChangeMarkers().pendingBatch("m"), nullptr);
  EXPECT_EQ(snapshot(), before);
  // A failed apply must not use up the edits: all 4 remain and canApply() still holds, so the user
  // can try again without asking the model a second time.
  EXPECT_EQ(session->state().edits->size(), 4);
  EXPECT_TRUE(session->state().canApply());
}

TEST_F(ExtendSessionTest, EditsNamingNoNodeOfTheSheetApplyNothingAndSaySo) {
  reply(QStringLiteral(R"({"mapEdits": [{"action": "addChild", "parentId": "nowhere", "text": "Lost"}]})"));
  auto session = mapSession();
  runToEnd(*session);
  QSignalSpy nothing(session.get(), &ExtendSession::nothingApplied);
  // With no matching node the apply ends through its own signal, neither applied nor applyFailed,
  // and pushes no empty undo entry. The session then returns to a state in which it can apply
  // again.
  awaitTask(session->apply());
  ASSERT_EQ(nothing.count(), 1);
  EXPECT_EQ(nothing.at(0).at(0).toString(), QStringLiteral("No matching nodes found — check node IDs"));
  EXPECT_EQ(history().undoList().size(), 0);
  EXPECT_FALSE(session->state().applying);
  EXPECT_TRUE(session->state().canApply());
}

TEST_F(ExtendSessionTest, TheMapEntryNamesTheMapTitle) {
  reply(QStringLiteral(R"({"mapEdits": [{"action": "addChild", "parentId": "a", "text": "One"}]})"));
  auto session = mapSession();
  runToEnd(*session);
  awaitTask(session->apply());
  // A single change takes the singular, "(1 change)". The title can be read after the apply, as
  // adding a child leaves it alone.
  EXPECT_EQ(history().nextUndoLabel().value_or(QString()), QStringLiteral("Extend map \"%1\" with AI (1 change)").arg(document().title));
}

TEST_F(ExtendSessionTest, AModelHeldByAnAnalysisWaitsAndStartsByItselfOnceItIsFree) {
  reply(kFourEdits);
  // Takes the model for another project's analysis. std::get throws if the registry does not grant
  // it, so the test cannot go on without a held lease.
  auto held = std::get<AiJobGranted>(jobs.acquire(AiActivityKind::analysis, "other", "Project"));
  auto session = nodeSession();
  session->autoStartIfReady();
  ASSERT_TRUE(session->blocker());
  // A blocked attempt must not count as the automatic start, or the session would not start once
  // the model is free.
  EXPECT_FALSE(session->state().autoStarted);
  // Lets queued work run, so that a start wrongly posted to the event loop would show up in the
  // request count.
  QCoreApplication::processEvents();
  EXPECT_EQ(model.requestCount(), 0);

  // Nobody calls the session again after this; the release alone has to set off the waiting run.
  held.lease.release();
  ASSERT_TRUE(waitUntil([&] { return session->state().edits.has_value(); }));
  EXPECT_TRUE(session->state().autoStarted);
  // The edits can appear shortly before the run gives back its lease, hence a second wait.
  EXPECT_TRUE(waitUntil([&] { return modelFree(); }));
}

TEST_F(ExtendSessionTest, StopAndClosingEndTheRunCloseTheConnectionAndFreeTheModel) {
  for (const bool closing : {false, true}) {
    SCOPED_TRACE(closing ? "closing" : "stop");
    holdAfterFirstPiece(model);
    // The server's tally runs on over both passes of the loop, so each pass compares with its own
    // starting value.
    const int closesBefore = model.server.earlyCloses();
    auto session = nodeSession();
    bool ended = false;
    auto* raw = session.get();
    // The pointers go in as parameters because those are copied into the coroutine frame. Captures
    // would live in the lambda object, which is destroyed at the end of this statement while the
    // coroutine is still suspended.
    fireAndForget([](ExtendSession* s, bool* done) -> QCoro::Task<> {
      co_await s->start();
      *done = true;
    }(raw, &ended));
    // Waiting for the first piece makes sure the request is in mid-stream, with its connection
    // open, when it is ended.
    ASSERT_TRUE(waitUntil([&] { return !raw->state().reply.isEmpty(); }));
    EXPECT_FALSE(modelFree());
    if (closing) {
      // Destroys the session while its start() is suspended. The raw pointer must not be used
      // after this; only the ended flag tells that the coroutine finished.
      session.reset();
    } else {
      session->stop();
      EXPECT_EQ(session->state().message, QStringLiteral("Stopped."));
      EXPECT_FALSE(session->state().running);
    }
    // This wait also protects the flag itself: the coroutine writes to it through a pointer, so it
    // must finish before the local goes out of scope.
    EXPECT_TRUE(waitUntil([&] { return ended && modelFree(); }));
    EXPECT_TRUE(waitUntil([&] { return model.server.earlyCloses() > closesBefore; }));
    if (!closing) {
      // Checked again after the run has unwound, since the cancelled request's own ending must not
      // replace the message that stop() set.
      EXPECT_EQ(session->state().message, QStringLiteral("Stopped."));
      EXPECT_FALSE(session->state().edits);
    }
  }
}

TEST_F(ExtendSessionTest, GroundedPapersGetOneRetryAndOnlyTheirCitationsStay) {
  const QString block = QStringLiteral("Related papers:\n- Surface codes (arXiv:2101.00001)");
  grounding = [block](ExtendTarget, std::shared_ptr<CancelToken>) -> QCoro::Task<std::optional<GroundingResult>> {
    co_return GroundingResult{block, {PaperSource{"2101.00001", "Surface codes", "https://arxiv.org/abs/2101.00001"}}};
  };
  // The first reply cites no paper, which brings the one retry. The second cites 2302.12345, which
  // the grounding did not supply, and 2101.00001, which it did, so 1 of its 2 edits stays.
  model.script({openAiText(R"({"mapEdits": [{"action": "appendNote", "nodeId": "a", "text": "From memory."}]})"),
                openAiText(QString::fromUtf8(R"x({"mapEdits": [{"action": "appendNote", "nodeId": "a", "text": "(arXiv:2302.12345)"},)x"
                                             R"x( {"action": "appendNote", "nodeId": "a", "text": "Lower threshold (arXiv:2101.00001)"}]})x"))});
  auto session = nodeSession();
  runToEnd(*session);
  ASSERT_TRUE(session->state().edits);
  ASSERT_EQ(session->state().edits->size(), 1);
  EXPECT_EQ(session->state().edits->at(0).text, QStringLiteral("Lower threshold (arXiv:2101.00001)"));
  EXPECT_EQ(session->state().papers.size(), 1);
  EXPECT_FALSE(session->state().answeredWithoutArticleData);
  EXPECT_TRUE(session->state().systemPrompt.contains(block));
  const Json retry = model.messages(model.requestCount() - 1);
  // The retry carries the conversation on: system prompt, user message, the first reply at index 2
  // and a follow-up request. The first reply goes back word for word.
  ASSERT_EQ(retry.size(), 4u);
  EXPECT_EQ(retry.at(2).at("content"), R"({"mapEdits": [{"action": "appendNote", "nodeId": "a", "text": "From memory."}]})");
}

TEST_F(ExtendSessionTest, GroundingWithoutAPapersBlockIsAnsweredWithoutArticleData) {
  grounding = [](ExtendTarget, std::shared_ptr<CancelToken>) -> QCoro::Task<std::optional<GroundingResult>> {
    // The lookup returns a result but no block, so there is nothing to cite. The run goes on as a
    // plain one, keeps all 4 edits and sets the flag that tells the user.
    co_return GroundingResult{std::nullopt, {}};
  };
  reply(kFourEdits);
  auto session = mapSession();
  runToEnd(*session);
  EXPECT_TRUE(session->state().answeredWithoutArticleData);
  EXPECT_EQ(session->state().edits->size(), 4);
}

// An article agent that answers as told, without a model.
ArticleAgentRun answeringAgent(std::function<std::optional<ArticleAgentOutcome>()> answer, QStringList* prompts) {
  // Each prompt is written through the pointer, so the caller's list must outlive every run of the
  // agent.
  return [answer, prompts](QString system, QList<ChatMessage>, AiSettings, std::shared_ptr<CancelToken>, bool insist,
                           AgentEventListener listener) -> QCoro::Task<std::optional<ArticleAgentOutcome>> {
    EXPECT_TRUE(insist);
    *prompts << system;
    // Reported before the answer, so the session has a tool status to show while the run is still
    // going.
    listener(AgentEvent{AgentEvent::Kind::toolStarted, QStringLiteral("arxiv_search_papers")});
    co_return answer();
  };
}

TEST_F(ExtendSessionTest, TheToolPathFillsTheStateAndApplyCountsOnlyTheKeptEdits) {
  QStringList prompts;
  articleAgent = answeringAgent(
      [] {
        // An empty first field means the tools could serve; a text there makes the session fall
        // back to a plain run. Of the 3 edits the one citing the unlisted 2302.12345 is left out,
        // and "Plain", which cites nothing, stays.
        return ArticleAgentOutcome{std::nullopt,
                                   QString::fromUtf8(R"x({"mapEdits": [{"action": "appendNote", "nodeId": "a", "text": "Found (arXiv:2101.00001)"},)x"
                                                     R"x( {"action": "appendNote", "nodeId": "b", "text": "Made up (arXiv:2302.12345)"},)x"
                                                     R"x( {"action": "addChild", "parentId": "a", "text": "Plain"}]})x"),
                                   {PaperSource{"2101.00001", "Surface codes", "https://arxiv.org/abs/2101.00001"}},
                                   {QStringLiteral("2101.00001")}};
      },
      &prompts);
  auto session = nodeSession();
  QStringList statuses;
  QObject::connect(session.get(), &ExtendSession::changed, [&] {
    // The status is cleared by the end of the run, so it has to be collected while changes are
    // signalled.
    if (session->state().toolStatus) statuses << *session->state().toolStatus;
  });
  runToEnd(*session);
  const ExtendState& state = session->state();
  ASSERT_TRUE(state.edits);
  EXPECT_EQ(state.edits->size(), 2);
  EXPECT_EQ(state.leftOut, 1);
  EXPECT_EQ(state.papers.size(), 1);
  ASSERT_TRUE(state.toolResult);
  EXPECT_EQ(state.systemPrompt, prompts.value(0));
  EXPECT_EQ(state.userPrompt, nodeExtendUserMessage());
  EXPECT_TRUE(state.reply.startsWith(R"({"mapEdits")"));
  EXPECT_FALSE(state.toolStatus);
  EXPECT_EQ(statuses.value(0), QStringLiteral("Reading arXiv: search papers…"));
  // The agent stands in for the model here, so the scripted server sees no request at all.
  EXPECT_EQ(model.requestCount(), 0);

  awaitTask(session->apply());
  EXPECT_EQ(history().nextUndoLabel(), QStringLiteral("Extend \"%1\" with AI (2 changes)").arg(stored("a").text));
}

TEST_F(ExtendSessionTest, ArticleToolsThatCannotServeFallBackToThePlainRun) {
  QStringList prompts;
  articleAgent = answeringAgent([] { return ArticleAgentOutcome{QStringLiteral("offline"), {}, {}, {}}; }, &prompts);
  reply(kFourEdits);
  auto session = nodeSession();
  runToEnd(*session);
  EXPECT_TRUE(session->state().answeredWithoutArticleData);
  EXPECT_EQ(session->state().edits->size(), 4);
  EXPECT_FALSE(session->state().toolResult);
  EXPECT_EQ(model.requestCount(), 2);  // the model list and the plain request
}

TEST_F(ExtendSessionTest, AFailedRequestEndsInItsMessageAndFreesTheModel) {
  // The message wording is left open below; what counts is that a failed request leaves some text,
  // no edits and a free model.
  model.server.script(model.path(), {CannedResponse{.status = 500, .body = R"({"error": {"message": "boom"}})"}});
  auto session = mapSession();
  runToEnd(*session);
  EXPECT_TRUE(session->state().message.has_value());
  EXPECT_FALSE(session->state().message->isEmpty());
  EXPECT_FALSE(session->state().running);
  EXPECT_FALSE(session->state().edits);
  EXPECT_TRUE(modelFree());
}

} // namespace
} // namespace corvane::test
