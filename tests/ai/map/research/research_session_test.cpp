/*
 * Runs a whole research session against a scripted model: asking, streaming, reviewing, saving a
 * note and giving the model back. A question goes to an article agent when one can serve,
 * otherwise out as a plain request; the cleaned answer is saved at once on a node without a note
 * and waits for review on a node that has one. The fixture shares its undo history and job
 * registry with the session, so the tests can check state, stored note, contribution row and undo
 * entry together. Test doubles must be set before session() hands them over.
 */
#include "ai/map/research/research_session.h"

#include "ai/map/extend/extend_replies.h"
#include "ai/map/research/research_note_html.h"
#include "ai/map/research/research_status.h"
#include "ai/map/research/research_texts.h"
#include "ai/providers/ai_client.h"
#include "ai/providers/jobs/ai_job_registry.h"
#include "app/log/fire_and_forget.h"
#include "apply_fixture.h"
#include "editor/actions/node_edit_context.h"
#include "model/commands/undo_histories.h"
#include "platform/http_client.h"
#include "settings/ai_settings_source.h"
#include "support/wait_until.h"

#include <QCoroTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

const PaperSource kSurface{"2101.00001", "Surface codes", "https://arxiv.org/abs/2101.00001"};
const PaperSource kColour{"2101.00002", "Colour codes", "https://arxiv.org/abs/2101.00002"};
const PaperSource kToric{"2101.00003", "Toric codes", "https://arxiv.org/abs/2101.00003"};

// A research session on node "a" of map "m" against a scripted OpenAI-style model.
class ResearchSessionTest : public ApplyFixture {
 protected:
  // Ask refuses to run while settings are still loading, so they are marked as loaded here for the
  // tests that do not set their own.
  ResearchSessionTest() {
    listOwnModel(model);
    settings.set(model.settings().copyWith({.loaded = true}));
  }

  // The article agent and the grounding hook are taken over when a session is built, so a test
  // assigns them before calling session(). The pointers lead to members of the fixture, which has
  // to outlive the session.
  ResearchServices services() {
    ResearchServices s{.ai = {.settings = &settings,
                              .jobs = &jobs,
                              .client = [this] { return model.client(); },
                              .articleAgent = articleAgent,
                              .groundQuestion = groundQuestion},
                       .histories = &histories};
    s.freshTarget = [this](const QString& nodeId) -> std::optional<ResearchNoteTarget> {
      // The flag is read on each call, so a test can make the node vanish after an answer has
      // arrived.
      if (nodeGone) return std::nullopt;
      const MapDocument now = document();
      std::optional<MapNode> fresh = freshNode(now, nodeId);
      if (!fresh) return std::nullopt;
      return ResearchNoteTarget{*fresh, nodeEditContext(now, 0, measurer)};
    };
    return s;
  }
  // The node is read from the store at this moment, so setNote() has to come first for the session
  // to open with that note.
  std::unique_ptr<ResearchSession> session(const QString& nodeId = QStringLiteral("a")) {
    const MapDocument map = document();
    return std::make_unique<ResearchSession>(services(), stored(nodeId), map.nodesOnSheet("s"));
  }
  void reply(const QString& text, qsizetype step = 0) { model.script({openAiText(text)}, step); }
  static void ask(ResearchSession& research) { awaitTask(research.ask()); }
  // Starts Ask without waiting; `ended` is set once it returned.
  static void askInBackground(ResearchSession* research, bool* ended) {
    // Session and flag are passed as arguments because a coroutine keeps its parameters, while
    // captures would die with the temporary lambda. The flag must stay valid until the run is
    // over.
    fireAndForget([](ResearchSession* s, bool* done) -> QCoro::Task<> {
      co_await s->ask();
      *done = true;
    }(research, ended));
  }
  bool modelFree() const { return jobs.current().kind == AiActivityKind::none; }
  // The model is given back: another job gets it.
  bool anotherJobGetsTheModel() {
    AiJobAcquireResult other = jobs.acquire(AiActivityKind::chat, "m", "other");
    return std::holds_alternative<AiJobGranted>(other);
  }
  int noteRows() { return count("ai_contributions"); }
  QString noteOf(const QString& id) { return stored(id).noteHtml.value_or(QString()); }
  // Writes past the undo history, so the first save in a test is also the first undo entry. The
  // HTML is placed between single quotes as it stands and must hold none. The map is invalidated
  // since its row changed behind the document store's back.
  void setNote(const QString& id, const QString& html) {
    db().execute(QStringLiteral("UPDATE nodes SET note_html = '%1' WHERE id = '%2'").arg(html, id));
    documents.invalidate("m");
  }
  // Only requests to the model's own path count, so other calls to the server do not disturb the
  // totals.
  int modelRequests() const {
    int n = 0;
    for (const auto& request : model.server.requests()) n += request.path == model.path();
    return n;
  }

  ScriptedModel model{QStringLiteral("openai")};
  AiSettingsSource settings;
  AiJobRegistry jobs;
  ArticleAgentRun articleAgent;
  decltype(ExtendAiServices::groundQuestion) groundQuestion;
  bool nodeGone = false;
};

TEST_F(ResearchSessionTest, WithoutToolsANodeWithoutANoteIsSavedAtOnceWithOneEntryAndOneRow) {
  reply(QStringLiteral("## Heading\nThe node is about $a<b$ and <i>more</i>."), 7);
  auto research = session();
  EXPECT_EQ(research->state().question, QStringLiteral("Tell me about \"%1\"").arg(stored("a").text));
  ask(*research);
  const ResearchState& state = research->state();
  EXPECT_FALSE(state.busy);
  EXPECT_TRUE(state.saved);
  EXPECT_FALSE(state.review);
  // The italic tag goes and the formula stays; its less-than sign is escaped only in the HTML.
  EXPECT_EQ(state.reply, QStringLiteral("Heading\nThe node is about $a<b$ and more."));
  EXPECT_EQ(researchStatusText(state), QStringLiteral("Saved as note"));
  EXPECT_EQ(noteOf("a"), QStringLiteral("<p>Heading\nThe node is about $a&lt;b$ and more.</p>"));
  EXPECT_EQ(state.openingNoteHtml, noteOf("a"));
  ASSERT_EQ(history().undoList().size(), 1);
  EXPECT_EQ(history().nextUndoLabel(), QStringLiteral("Update note"));
  EXPECT_EQ(noteRows(), 1);
  // The preview column holds the cleaned plain text, not the escaped HTML written to the node.
  EXPECT_EQ(value("SELECT contribution_type || '|' || model_name || '|' || content_preview FROM ai_contributions"),
            sql::SqlValue(
            QStringLiteral("note|m|Heading\nThe node is about $a<b$ and more.")));
  EXPECT_TRUE(anotherJobGetsTheModel());
  // The plain request: the note instructions as system message, then the node's context and the question.
  const Json messages = model.messages(model.requestCount() - 1);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages.at(0).at("content"), researchNoteInstructions().toStdString());
  const QString user = QString::fromStdString(messages.at(1).at("content").get<std::string>());
  EXPECT_TRUE(user.startsWith(QStringLiteral("Node context (root -> selected)"))) << user.toStdString();
  EXPECT_TRUE(user.endsWith(QStringLiteral("\n\nQuestion: ") + state.question));
}

TEST_F(ResearchSessionTest, ANotedNodeGoesThroughReviewAndTwoSavesUndoOneAtATime) {
  setNote("a", QStringLiteral("<p>Old &amp;lt; note</p>"));
  auto research = session();
  EXPECT_TRUE(research->state().showingExisting);
  // The stored note is decoded once for showing, so &amp;lt; appears as &lt; and not as a
  // less-than sign.
  EXPECT_EQ(research->state().reply, QStringLiteral("Old &lt; note"));

  reply(QStringLiteral("First answer."));
  ask(*research);
  EXPECT_TRUE(research->state().review);
  EXPECT_EQ(researchStatusText(research->state()), QStringLiteral("Reply ready — review or replace the existing note."));
  EXPECT_EQ(noteRows(), 0);
  research->keepExisting();
  EXPECT_TRUE(research->state().showingExisting);
  EXPECT_FALSE(research->state().review);
  EXPECT_EQ(research->state().reply, QStringLiteral("Old &lt; note"));
  EXPECT_EQ(noteOf("a"), QStringLiteral("<p>Old &amp;lt; note</p>"));

  // Both saves start from a node that already has a note, so each answer stops at review and needs
  // an explicit save.
  for (const QString& answer : {QStringLiteral("Second answer."), QStringLiteral("Third answer.")}) {
    reply(answer);
    ask(*research);
    ASSERT_TRUE(research->state().review);
    awaitTask(research->saveResearchNote());
    EXPECT_TRUE(research->state().saved);
    EXPECT_EQ(noteOf("a"), QStringLiteral("<p>") + answer + QStringLiteral("</p>"));
  }
  EXPECT_EQ(noteRows(), 2);
  ASSERT_EQ(history().undoList().size(), 2);
  // Each undo gives back the note its save replaced.
  history().undo();
  // Undo finishes later, so the shrinking list is awaited before the note is read.
  ASSERT_TRUE(waitUntil([&] { return history().undoList().size() == 1; }));
  EXPECT_EQ(noteOf("a"), QStringLiteral("<p>Second answer.</p>"));
  history().undo();
  ASSERT_TRUE(waitUntil([&] { return history().undoList().isEmpty(); }));
  EXPECT_EQ(noteOf("a"), QStringLiteral("<p>Old &amp;lt; note</p>"));
  EXPECT_TRUE(modelFree());
}

TEST_F(ResearchSessionTest, ANoteCitingNoneOfThreeGroundingPapersIsAskedOnceMoreAndASecondMissIsSaved) {
  int lookups = 0;
  groundQuestion = [&lookups](QList<WeightedText>, GroundingFocus focus) -> QCoro::Task<std::optional<GroundingResult>> {
    ++lookups;
    EXPECT_FALSE(focus.previousQuestion);
    co_return GroundingResult{QStringLiteral("Related papers: three"), {kSurface, kColour, kToric}};
  };
  // The first answer cites nothing and the second cites a paper outside the three, so both miss.
  model.script({openAiText("From memory, no papers."), openAiText("Still from memory (arXiv:2302.99999).")});
  auto research = session();
  ask(*research);
  ASSERT_EQ(modelRequests(), 2);
  const Json retry = model.messages(model.requestCount() - 1);
  // The retry repeats the system message and the grounded question, then adds the first answer and
  // a request for citations, so the model sees what it is to correct.
  ASSERT_EQ(retry.size(), 4u);
  EXPECT_EQ(retry.at(0).at("content"), researchNoteInstructions().toStdString());
  EXPECT_TRUE(QString::fromStdString(retry.at(1).at("content").get<std::string>()).contains("\n\nRelated papers: three\n\nQuestion: "));
  EXPECT_EQ(retry.at(2).at("role"), "assistant");
  EXPECT_EQ(retry.at(2).at("content"), "From memory, no papers.");
  EXPECT_EQ(retry.at(3).at("content"), researchCitationRetryRequest().toStdString());
  // The papers found for the first request serve the retry too.
  EXPECT_EQ(lookups, 1);
  // The second miss is saved, without the citation of a paper it was not given.
  EXPECT_TRUE(research->state().saved);
  EXPECT_FALSE(noteOf("a").contains("2302.99999"));
  EXPECT_TRUE(noteOf("a").contains("<p><b>Sources</b></p>"));
  // The state keeps all three grounding papers as sources although neither answer cites one of
  // them.
  EXPECT_EQ(research->state().sources.size(), 3);
}

TEST_F(ResearchSessionTest, WhatCannotRunSendsNothingAndSaysWhy) {
  struct Case {
    const char* name;
    QString question;
    AiSettings settings;
    QString message;  // empty: nothing said
  };
  // Each row differs from this usable setup in one respect: a blank question, settings not marked
  // as loaded, or an empty model name.
  const AiSettings ready = model.settings().copyWith({.loaded = true});
  const Case cases[] = {
      {"only spaces", QStringLiteral("   "), ready, QString()},
      {"settings loading", QStringLiteral("Why?"), model.settings(), QStringLiteral("Loading settings, please wait...")},
      {"not configured", QStringLiteral("Why?"), ready.copyWith({.model = QString()}), QStringLiteral("AI not configured — open Settings.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.set(c.settings);
    auto research = session();
    QSignalSpy said(research.get(), &ResearchSession::message);
    research->setQuestion(c.question);
    ask(*research);
    EXPECT_EQ(said.count(), c.message.isEmpty() ? 0 : 1);
    if (!c.message.isEmpty() && said.count() == 1) {
      EXPECT_EQ(said.at(0).at(0).toString(), c.message);
    }
    EXPECT_FALSE(research->state().busy);
    EXPECT_EQ(modelRequests(), 0);
    EXPECT_TRUE(modelFree());
  }
}

TEST_F(ResearchSessionTest, AnEmptyReplyWritesNothingAndSaysSo) {
  // Thought block, line break tag and spaces are all dropped, which leaves no text to save.
  reply(QStringLiteral("<think>only thoughts</think>  <br>  "));
  auto research = session();
  ask(*research);
  EXPECT_EQ(research->state().error, researchEmptyReplyMessage());
  EXPECT_FALSE(research->state().busy);
  EXPECT_EQ(researchStatusText(research->state()), QStringLiteral("AI error"));
  EXPECT_TRUE(history().undoList().isEmpty());
  EXPECT_EQ(noteRows(), 0);
  EXPECT_TRUE(modelFree());
}

TEST_F(ResearchSessionTest, StopAndClosingMidStreamCloseTheConnectionWriteNothingAndFreeTheModel) {
  for (const bool closing : {false, true}) {
    SCOPED_TRACE(closing ? "closing" : "stop");
    holdAfterFirstPiece(model);
    // The server is shared by both passes, so early closes are measured against the count at the
    // start of each.
    const int closes = model.server.earlyCloses();
    auto research = session();
    bool ended = false;
    askInBackground(research.get(), &ended);
    // Waiting for the first piece makes sure the stream is open when it is cut off.
    ASSERT_TRUE(waitUntil([&] { return !research->state().reply.isEmpty(); }));
    EXPECT_TRUE(research->state().busy);
    EXPECT_FALSE(modelFree());
    if (closing) {
      research->dispose();
    } else {
      // Stop shows its result at once, without waiting for the running coroutine; the end of the
      // run and the release of the model are awaited further down.
      research->stop();
      EXPECT_EQ(research->state().error, QStringLiteral("Stopped."));
      EXPECT_FALSE(research->state().busy);
    }
    EXPECT_TRUE(waitUntil([&] { return ended && modelFree(); }));
    EXPECT_TRUE(waitUntil([&] { return model.server.earlyCloses() > closes; }));
    // Unwinding the cancelled request must not replace the message, and a closed panel gets none
    // at all.
    EXPECT_EQ(research->state().error, closing ? std::nullopt : std::optional<QString>("Stopped."));
    EXPECT_TRUE(history().undoList().isEmpty());
    EXPECT_EQ(noteRows(), 0);
  }
}

TEST_F(ResearchSessionTest, ASaveUnderWayWhenThePanelClosesLandsWithItsRow) {
  reply(QStringLiteral("A note."));
  // Ownership is released because the handler below deletes the session through deleteLater(); a
  // unique_ptr would delete it a second time.
  ResearchSession* research = session().release();
  // The panel goes the moment the save has begun.
  QObject::connect(research, &ResearchSession::changed, research, [research] {
    if (!research->state().saving) return;
    research->dispose();
    research->deleteLater();
  });
  // Turns null when the session is destroyed, so its end can be seen without touching the freed
  // object.
  const QPointer<ResearchSession> alive(research);
  bool ended = false;
  askInBackground(research, &ended);
  ASSERT_TRUE(waitUntil([&] { return ended && !alive; }));
  // The contribution row may land after the session itself is gone, so it is awaited separately.
  ASSERT_TRUE(waitUntil([&] { return noteRows() == 1; }));
  EXPECT_EQ(noteOf("a"), QStringLiteral("<p>A note.</p>"));
  EXPECT_EQ(history().undoList().size(), 1);
  EXPECT_TRUE(modelFree());
}

TEST_F(ResearchSessionTest, AFailingNoteWriteAddsNoRowAndKeepsTheReply) {
  // With a note in place the answer waits in review, which leaves room to install the trigger
  // before the write.
  setNote("a", QStringLiteral("<p>Old</p>"));
  reply(QStringLiteral("New note."));
  auto research = session();
  ask(*research);
  ASSERT_TRUE(research->state().review);
  // RAISE(ABORT) makes the database refuse each update that sets note_html, so the failure comes
  // from the write itself.
  db().execute("CREATE TRIGGER refuse_notes BEFORE UPDATE OF note_html ON nodes BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
  QStringList failures;
  QObject::connect(&histories, &UndoHistories::writeFailed, [&](const QString&, const QString& text) { failures << text; });
  awaitTask(research->saveResearchNote());
  EXPECT_EQ(failures, QStringList{UndoHistories::writeFailedMessage()});
  EXPECT_EQ(noteRows(), 0);
  EXPECT_TRUE(history().undoList().isEmpty());
  EXPECT_EQ(research->state().reply, QStringLiteral("New note."));
  // The session is back in review with the answer intact, so nothing the model wrote is lost.
  EXPECT_TRUE(research->state().review);
  EXPECT_FALSE(research->state().saved);
  EXPECT_FALSE(research->state().saving);
}

TEST_F(ResearchSessionTest, ANodeGoneBeforeTheSaveWritesNothingAndSaysSo) {
  setNote("a", QStringLiteral("<p>Old</p>"));
  reply(QStringLiteral("New note."));
  auto research = session();
  ask(*research);
  // The node goes after the answer is in, so the lookup made for the save is what notices it.
  nodeGone = true;
  QSignalSpy said(research.get(), &ResearchSession::message);
  awaitTask(research->saveResearchNote());
  ASSERT_EQ(said.count(), 1);
  EXPECT_EQ(said.at(0).at(0).toString(), QStringLiteral("That node no longer exists, so the note was not saved"));
  EXPECT_EQ(noteRows(), 0);
  EXPECT_EQ(research->state().reply, QStringLiteral("New note."));
}

// An article agent that plays the events of a tool run, then answers as told.
ArticleAgentRun playingAgent(ArticleAgentOutcome outcome, QStringList* systems) {
  return [outcome, systems](QString system, QList<ChatMessage>, AiSettings, std::shared_ptr<CancelToken>, bool insist,
                            AgentEventListener listener) -> QCoro::Task<std::optional<ArticleAgentOutcome>> {
    EXPECT_TRUE(insist);
    *systems << system;
    // Three turns: a tool alone, loose text, then a tool followed by the start of the answer. Text
    // from an earlier turn is not part of the answer, so it has to be gone from the stream by the
    // end.
    listener({AgentEvent::Kind::turnStarted, {}});
    listener({AgentEvent::Kind::toolStarted, QStringLiteral("arxiv_search_papers")});
    listener({AgentEvent::Kind::turnStarted, {}});
    listener({AgentEvent::Kind::textArrived, QStringLiteral("Thinking aloud")});
    listener({AgentEvent::Kind::turnStarted, {}});
    listener({AgentEvent::Kind::toolStarted, QStringLiteral("arxiv_get_papers")});
    listener({AgentEvent::Kind::textArrived, QStringLiteral("Final ")});
    co_return outcome;
  };
}

TEST_F(ResearchSessionTest, TheToolPathStreamsVisibleTextShowsEachToolAndKeepsOnlyReturnedPapers) {
  QStringList systems;
  // An empty first field means the tools served. The rest is the answer, the papers returned and
  // their ids.
  articleAgent = playingAgent(ArticleAgentOutcome{std::nullopt,
                                                  QStringLiteral("Final note (arXiv:2101.00001) and (arXiv:2302.99999)."),
                                                  {kSurface},
                                                  {QStringLiteral("2101.00001")}},
                              &systems);
  auto research = session();
  QStringList statuses;
  QString streamed;
  QObject::connect(research.get(), &ResearchSession::changed, [&] {
    if (research->state().toolStatus && !statuses.contains(*research->state().toolStatus)) statuses << *research->state().toolStatus;
  });
  // Without this reset "Thinking aloud" would stay in front of the answer and the check on the
  // streamed text would fail.
  QObject::connect(research.get(), &ResearchSession::replyReset, [&] { streamed.clear(); });
  QObject::connect(research.get(), &ResearchSession::replyDelta, [&](const QString& text) { streamed += text; });
  ask(*research);
  EXPECT_EQ(statuses, (QStringList{"Reading arXiv: search papers…", "Reading arXiv: get papers…"}));
  ASSERT_EQ(systems.size(), 1);
  EXPECT_TRUE(systems[0].contains(researchNoteInstructions() + QStringLiteral("\n\n") + researchToolRule()));
  EXPECT_EQ(modelRequests(), 0);
  EXPECT_TRUE(research->state().saved);
  EXPECT_EQ(research->state().sources, QList<PaperSource>{kSurface});
  EXPECT_FALSE(research->state().answeredWithoutArticleData);
  EXPECT_TRUE(noteOf("a").contains("(arXiv:2101.00001)"));
  EXPECT_FALSE(noteOf("a").contains("2302.99999"));
  // The agent streams only "Final ", so the words after it come from the outcome's text.
  EXPECT_TRUE(streamed.startsWith(QStringLiteral("Final note"))) << streamed.toStdString();
  EXPECT_TRUE(modelFree());
}

TEST_F(ResearchSessionTest, StopWhileAToolRunsEndsTheRunAtOnce) {
  // Stands for a tool call that never finishes by itself: it polls the token every five
  // milliseconds and throws once cancelled. The session has to report that exception as a stop,
  // not as an AI error.
  articleAgent = [](QString, QList<ChatMessage>, AiSettings, std::shared_ptr<CancelToken> cancel, bool,
                    AgentEventListener listener) -> QCoro::Task<std::optional<ArticleAgentOutcome>> {
    listener({AgentEvent::Kind::toolStarted, QStringLiteral("arxiv_search_papers")});
    while (!cancel->isCancelled()) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    throw HttpClientException(HttpFailureKind::cancelled, QStringLiteral("cancelled"));
  };
  auto research = session();
  bool ended = false;
  askInBackground(research.get(), &ended);
  ASSERT_TRUE(waitUntil([&] { return research->state().toolStatus.has_value(); }));
  EXPECT_TRUE(research->state().busy);
  EXPECT_EQ(researchStatusText(research->state()), QStringLiteral("Reading arXiv: search papers…"));
  research->stop();
  ASSERT_TRUE(waitUntil([&] { return ended; }));
  EXPECT_EQ(research->state().error, QStringLiteral("Stopped."));
  EXPECT_FALSE(research->state().busy);
  EXPECT_FALSE(research->state().preparing);
  EXPECT_EQ(modelRequests(), 0);
  EXPECT_TRUE(anotherJobGetsTheModel());
}

TEST_F(ResearchSessionTest, ArticleToolsThatCannotServeFallBackToThePlainRequest) {
  QStringList systems;
  // A filled first field says the tools could not serve. The agent still plays its events, so text
  // it streamed must not end up in the plain note.
  articleAgent = playingAgent(ArticleAgentOutcome{QStringLiteral("offline"), {}, {}, {}}, &systems);
  reply(QStringLiteral("Plain note."));
  auto research = session();
  ask(*research);
  EXPECT_TRUE(research->state().answeredWithoutArticleData);
  EXPECT_EQ(modelRequests(), 1);
  EXPECT_EQ(noteOf("a"), QStringLiteral("<p>Plain note.</p>"));
}

} // namespace
} // namespace corvane::test
