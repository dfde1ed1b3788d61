/*
 * Follows single chat turns from send to the last save and checks three things together: the
 * controller's state, the stored rows and whether the model is free again. The scripted server
 * decides how a turn ends, be it complete, refused, cut off, stopped or disposed. The outcomes
 * differ on purpose: a failure keeps the question and any text that arrived, while a stop or a
 * disposal saves nothing. Most tests wait through ask, and those that act in the middle of a turn
 * call send, wait for the first text and then await whenIdle. The later tests cover who keeps a
 * controller alive and what clearing a chat removes.
 */
#include "ai/map/chat/chat_controllers.h"
#include "ai/map/chat/chat_store.h"
#include "ai/map/prompts/model_list_text.h"
#include "app/log/errors.h"
#include "articles/grounding/citation_check.h"
#include "chat_fixture.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

class ChatTurnTest : public ChatFixture {};

// What a message reads back as: whole seconds, no live-only fields.
ChatMessage asStored(ChatMessage message) {
  // Storage keeps whole seconds, so the milliseconds of a live message have to go before it can be
  // compared with one read back.
  message.createdAt = QDateTime::fromSecsSinceEpoch(message.createdAt.toSecsSinceEpoch(), Qt::UTC);
  message.streaming = false;
  message.reasoning.clear();
  message.toolActivity.clear();
  message.withoutArticleData = false;
  return message;
}

void expectSameMessages(const QList<ChatMessage>& actual, const QList<ChatMessage>& expected) {
  // Stops this helper on a difference in length, since the loop uses one index for both lists.
  ASSERT_EQ(actual.size(), expected.size());
  for (qsizetype i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE(i);
    ChatMessage read = actual[i];
    read.createdAt = read.createdAt.toUTC();
    EXPECT_EQ(read.id, expected[i].id);
    EXPECT_EQ(read.role, expected[i].role);
    EXPECT_EQ(read.text, expected[i].text);
    EXPECT_EQ(read.createdAt.toSecsSinceEpoch(), expected[i].createdAt.toSecsSinceEpoch());
    EXPECT_EQ(read.modelName, expected[i].modelName);
    EXPECT_EQ(read.rawPrompt, expected[i].rawPrompt);
    EXPECT_EQ(read.rawResponse, expected[i].rawResponse);
    EXPECT_EQ(read.sources, expected[i].sources);
    EXPECT_EQ(read.html, expected[i].html);
    EXPECT_FALSE(read.streaming);
  }
}

TEST_F(ChatTurnTest, MapAndNodeTurnsStreamSaveInOrderAndReadBackEqualInANewRegistry) {
  struct Case {
    const char* name;
    QString key;
    std::optional<QString> node;
    QString table;
  };
  const Case cases[] = {{"map", "map:m", std::nullopt, "map_chat_messages"}, {"node", "node:a", QString("a"), "node_chat_messages"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString reply = QString::fromUtf8("Graphs — nodes and edges; ∑ degrees = 2|E|.");
    // The dash and the sum sign take several bytes each in UTF-8, so a reply joined wrongly from
    // its pieces would not compare equal.
    model.script({openAiText(reply)}, 5);
    ChatControllers chats(services());
    ChatControllers::Hold chat = chats.hold(c.key);
    QStringList texts;
    QObject::connect(chat.controller().get(), &ChatController::changed, [&] {
      // The question alone is shown at first; the reply can be read once its placeholder has been
      // added.
      if (chat->state().messages.size() == 2) texts << chat->state().messages[1].text;
    });
    ask(*chat, "What is a graph?", c.node ? nodeSubject(*c.node) : mapSubject());
    EXPECT_TRUE(modelFree());
    const ChatState& state = chat->state();
    ASSERT_EQ(state.messages.size(), 2);
    EXPECT_FALSE(state.generating);
    EXPECT_EQ(state.error, std::nullopt);
    EXPECT_EQ(state.messages[0].role, MessageRole::user);
    EXPECT_TRUE(state.messages[0].rawPrompt.startsWith("### system\n"));
    // The raw prompt joins the messages of the request, each under a heading with its role, and
    // ends in the question without a trailing line break.
    EXPECT_TRUE(state.messages[0].rawPrompt.endsWith("\n\n### user\nWhat is a graph?"));
    EXPECT_EQ(state.messages[1].text, reply);
    EXPECT_EQ(state.messages[1].rawResponse, reply);
    // This is the model's name, the same one the message about an unlisted model quotes, and not
    // the id of the map.
    EXPECT_EQ(state.messages[1].modelName, "m");
    // One millisecond keeps the reply behind its question while both are live. Stored in whole
    // seconds the two can be equal, say .500 and .501 of one second, and then reading the user's
    // row first keeps the order.
    EXPECT_EQ(state.messages[1].createdAt, state.messages[0].createdAt.addMSecs(1));
    // The reply grew piece by piece into its placeholder.
    EXPECT_GT(texts.size(), 3);
    EXPECT_TRUE(texts.contains(reply));

    // The question went first: its stamp is the older.
    const auto counters = rows(QStringLiteral("SELECT role, rev_counter FROM %1 ORDER BY rev_counter").arg(c.table));
    ASSERT_EQ(counters.size(), 2);
    EXPECT_EQ(std::get<QString>(counters[0].value("role")), "user");
    EXPECT_EQ(std::get<QString>(counters[1].value("role")), "assistant");

    // Copied before the release below, because state refers into the controller.
    QList<ChatMessage> expected;
    for (const ChatMessage& message : state.messages) expected << asStored(message);
    chat.release();
    // An idle controller leaves the registry with its last hold, so the count drops to zero at
    // once.
    EXPECT_EQ(chats.size(), 0);
    // A second registry has no controller to reuse, so what it shows must come from the database.
    ChatControllers fresh(services());
    ChatControllers::Hold again = fresh.hold(c.key);
    awaitTask(c.node ? again->loadNodeChat("m", *c.node) : again->loadMapChat("m"));
    expectSameMessages(again->state().messages, expected);
    db().execute(QStringLiteral("DELETE FROM %1").arg(c.table));
  }
}

TEST_F(ChatTurnTest, AReplyCitingNoneOfTheGivenPapersIsAskedOnceMoreAndTheSecondWins) {
  const QString block = QStringLiteral("Related papers:\n- Surface codes (arXiv:2101.00001)");
  const PaperSource paper{"2101.00001", "Surface codes", "https://arxiv.org/abs/2101.00001"};
  grounding = [block, paper](QList<WeightedText>, GroundingFocus) -> QCoro::Task<std::optional<GroundingResult>> {
    co_return GroundingResult{block, {paper}};
  };
  // Contains no arXiv id, which is what causes the second request. The next answer cites the given
  // paper and one that was not given.
  const QString first = QStringLiteral("Research shows codes help.");
  model.script({openAiText(first), openAiText("Codes help (arXiv:2101.00001), unlike arXiv:2302.99999.")}, 9);
  auto chat = makeController();
  ask(*chat, "What helps?", mapSubject());
  ASSERT_EQ(chatRequests().size(), 2);
  // The second request is the retry built from the first.
  QList<ChatMessage> firstRequest;
  // All messages are rebuilt as user messages whatever their role was, since the checks below
  // compare only their number and content.
  const QList<Json> requests = chatRequests();
  for (const Json& message : requests[0].at("messages"))
    firstRequest << ChatMessage::user(QString::fromStdString(message.at("content").get<std::string>()));
  // The expected retry is computed from the first request, the reply that cited nothing and the
  // ids that were allowed.
  const auto retry = citationRetryMessages(firstRequest, first, {"2101.00001"});
  ASSERT_TRUE(retry);
  const Json second = requests[1].at("messages");
  ASSERT_EQ(second.size(), retry->size());
  EXPECT_EQ(second.back().at("content"), retry->back().text.toStdString());
  // The reply that cited nothing is sent back just before the closing message, so the model sees
  // what it is asked to correct.
  EXPECT_EQ(second.at(second.size() - 2).at("content"), first.toStdString());
  EXPECT_NE(sent(0).first().indexOf(block), -1);

  const ChatMessage& reply = chat->state().messages.at(1);
  // The second reply replaces the first, and the id that was not among the given papers is taken
  // out.
  EXPECT_EQ(reply.text, normalizeArxivCitations("Codes help (arXiv:2101.00001), unlike arXiv:2302.99999.", {"2101.00001"}));
  EXPECT_EQ(reply.text.indexOf("2302.99999"), -1);
  EXPECT_EQ(reply.sources, QList<PaperSource>{paper});
  EXPECT_FALSE(reply.withoutArticleData);
  EXPECT_EQ(std::get<QString>(value("SELECT content FROM map_chat_messages WHERE role = 'assistant'")),
            reply.text + "\n\nSources:\n- Surface codes (arXiv:2101.00001)");
}

TEST_F(ChatTurnTest, AGroundingResultWithoutPapersMarksTheReply) {
  QList<GroundingFocus> asked;
  grounding = [&asked](QList<WeightedText> texts, GroundingFocus focus) -> QCoro::Task<std::optional<GroundingResult>> {
    EXPECT_FALSE(texts.isEmpty());
    asked << focus;
    // A result without papers is not the same as no result: it says that a lookup took place and
    // found nothing, which marks the reply.
    co_return GroundingResult{};
  };
  model.script({openAiText("One."), openAiText("Two.")});
  auto chat = makeController();
  ask(*chat, "First?", mapSubject());
  ask(*chat, "Second?", mapSubject());
  ASSERT_EQ(asked.size(), 2);
  // The first question has nothing before it. The second carries the first along, so a short
  // follow-up can still be looked up in its context.
  EXPECT_EQ(asked[0].previousQuestion, std::nullopt);
  EXPECT_EQ(asked[1].question, "Second?");
  EXPECT_EQ(asked[1].previousQuestion, std::optional<QString>("First?"));
  ASSERT_EQ(chat->state().messages.size(), 4);
  // Index 3 is the reply to the second question, after two messages of the first turn.
  EXPECT_TRUE(chat->state().messages[3].withoutArticleData);
  EXPECT_TRUE(chat->state().messages[3].sources.isEmpty());
}

TEST_F(ChatTurnTest, AModelTheProviderDoesNotListStopsTheTurnBeforeAnythingStreams) {
  // Eight models, none of them "m". The message names six and then uses dots, so a7 and a8 must
  // not appear.
  model.server.respond("/v1/models", CannedResponse{.body = R"({"data": [{"id": "a1"}, {"id": "a2"}, {"id": "a3"}, {"id": "a4"},
    {"id": "a5"}, {"id": "a6"}, {"id": "a7"}, {"id": "a8"}]})"});
  model.script({openAiText("Never sent.")});
  auto chat = makeController();
  // ask requires send to return true, so an unlisted model does not make send refuse. It shows as
  // an error of the turn that was started.
  ask(*chat, "Hello?", mapSubject());
  EXPECT_EQ(chatRequests().size(), 0);
  const QString expected =
      QStringLiteral("Model \"m\" not found on provider. Available models: a1, a2, a3, a4, a5, a6, .... Update Settings -> Model and try again.");
  // Compares the fixed wording with the function's output first, so a failure tells whether the
  // wording or the controller changed.
  EXPECT_EQ(expected, modelNotListedMessage("m", {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8"}));
  EXPECT_EQ(chat->state().error, expected);
  EXPECT_EQ(chat->state().error->indexOf("a7"), -1);
  // The question stays, shown and stored; no reply was made.
  ASSERT_EQ(chat->state().messages.size(), 1);
  EXPECT_EQ(chat->state().messages[0].text, "Hello?");
  EXPECT_EQ(count("map_chat_messages"), 1);
  EXPECT_FALSE(chat->state().generating);
  EXPECT_TRUE(modelFree());
}

TEST_F(ChatTurnTest, AnEmptyOrFailedListingDoesNotBlockAndAFailedOneJoinsAStreamError) {
  struct Case {
    const char* name;
    CannedResponse listing;
    bool streamFails;
  };
  // An empty list says nothing about the model and must not count as "not listed". A failed
  // listing alone goes unreported, and is mentioned only when the chat request fails too.
  const Case cases[] = {
      {"empty", CannedResponse{.body = R"({"data": []})"}, false},
      {"failed", CannedResponse{.status = 500, .body = R"({"error": "down"})"}, false},
      {"failed twice", CannedResponse{.status = 500, .body = R"({"error": "down"})"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model.server.respond("/v1/models", c.listing);
    if (c.streamFails)
      model.server.script(model.path(), {CannedResponse{.status = 400, .body = R"({"error": {"message": "bad request"}})"}});
    else
      model.script({openAiText("Fine.")});
    auto chat = makeController();
    ask(*chat, "Hello?", mapSubject());
    if (c.streamFails) {
      ASSERT_TRUE(chat->state().error);
      // The listing's failure is added in brackets after the stream's own error, together with the
      // base address that was asked.
      EXPECT_NE(chat->state().error->indexOf(" (the model list at " + model.settings().baseUrl + " also failed: "), -1)
          << chat->state().error->toStdString();
      EXPECT_TRUE(chat->state().error->endsWith(u')'));
      // No text had arrived, so the placeholder is removed and only the question stays.
      EXPECT_EQ(chat->state().messages.size(), 1);
    } else {
      EXPECT_EQ(chat->state().error, std::nullopt);
      ASSERT_EQ(chat->state().messages.size(), 2);
      EXPECT_EQ(chat->state().messages[1].text, "Fine.");
    }
    // The cases share one database, so each leaves the table empty for the next.
    db().execute("DELETE FROM map_chat_messages");
  }
}

TEST_F(ChatTurnTest, AFailureAfterSomeTextKeepsAndSavesIt) {
  // One complete event with text and nothing after it, so the reply has begun but is never marked
  // as finished.
  const QByteArray body = "data: " + QByteArray::fromStdString(openAiTextFrame("Half an ans").dump()) + "\n\n";
  CannedResponse dropped{.contentType = "text/event-stream", .body = body};
  dropped.cuts = {10};
  dropped.pause = std::chrono::milliseconds(20);
  dropped.chunked = true;
  // The connection ends in the middle of the response, which the turn has to report as a failure
  // and not take for the end of the reply.
  dropped.ending = CannedResponse::Ending::drop;
  model.server.script(model.path(), {dropped});
  auto chat = makeController();
  ask(*chat, "Tell me", mapSubject());
  // The text that arrived stays as a reply next to the error, unlike a request refused before any
  // text, which leaves only the question.
  ASSERT_EQ(chat->state().messages.size(), 2);
  EXPECT_EQ(chat->state().messages[1].text, "Half an ans");
  EXPECT_FALSE(chat->state().messages[1].streaming);
  EXPECT_TRUE(chat->state().error);
  EXPECT_FALSE(chat->state().generating);
  EXPECT_EQ(count("map_chat_messages"), 2);
  EXPECT_EQ(std::get<QString>(value("SELECT raw_response FROM map_chat_messages WHERE role = 'assistant'")), "Half an ans");
  EXPECT_TRUE(modelFree());
}

TEST_F(ChatTurnTest, AReplyIsReadUpToItsLimitAndKept) {
  // The first piece has 999,995 characters, so only 5 of the next 20 fit. The reply is cut inside
  // that piece and the third is not used.
  const qsizetype limit = 1'000'000;
  model.script({openAiEvents({openAiTextFrame(QString(limit - 5, u'x')), openAiTextFrame(QString(20, u'y')),
                              openAiTextFrame("never read")})});
  auto chat = makeController();
  ask(*chat, "Talk forever?", mapSubject());
  ASSERT_EQ(chat->state().messages.size(), 2);
  EXPECT_EQ(chat->state().messages[1].text, QString(limit - 5, u'x') + QString(5, u'y'));
  // Reaching the limit is a normal end: the shortened reply is saved and no error is shown.
  EXPECT_EQ(chat->state().error, std::nullopt);
  EXPECT_EQ(count("map_chat_messages"), 2);
}

TEST_F(ChatTurnTest, AFailedGroundingLookupEndsTheTurnWithItsErrorAndKeepsTheQuestion) {
  grounding = [](QList<WeightedText>, GroundingFocus) -> QCoro::Task<std::optional<GroundingResult>> {
    throw StateError(QStringLiteral("the article data broke"));
    // Never reached, but it makes the lambda a coroutine. The exception is therefore stored in the
    // returned task and appears when the task is awaited, not at the call.
    co_return std::nullopt;
  };
  model.script({openAiText("Never sent.")});
  auto chat = makeController();
  ask(*chat, "Papers?", mapSubject());
  EXPECT_EQ(chatRequests().size(), 0);
  ASSERT_EQ(chat->state().messages.size(), 1);
  EXPECT_EQ(chat->state().messages[0].text, "Papers?");
  EXPECT_TRUE(chat->state().error);
  // The lookup sets this flag while it runs, so a failing lookup has to clear it or the chat would
  // go on showing a search.
  EXPECT_FALSE(chat->state().lookingUpArticles);
  EXPECT_FALSE(chat->state().generating);
  EXPECT_EQ(count("map_chat_messages", "role = 'user'"), 1);
  EXPECT_TRUE(modelFree());
}

TEST_F(ChatTurnTest, StopDiscardsThePartialReplyAndSavesNothing) {
  // The server sends the start of a reply and then waits, so the turn is certain to be running
  // when it is stopped.
  holdAfterFirstPiece(model);
  auto chat = makeController();
  ASSERT_TRUE(chat->send("Tell me", mapSubject()));
  // Waits for visible text, because stopping earlier would not show that a partial reply is thrown
  // away.
  ASSERT_TRUE(waitUntil([&] { return chat->state().messages.size() == 2 && !chat->state().messages[1].text.isEmpty(); }));
  EXPECT_FALSE(modelFree());
  chat->stop();
  awaitTask(chat->whenIdle());
  ASSERT_EQ(chat->state().messages.size(), 1);
  EXPECT_EQ(chat->state().messages[0].role, MessageRole::user);
  EXPECT_EQ(chat->state().error, std::nullopt);
  EXPECT_FALSE(chat->state().generating);
  EXPECT_EQ(chat->cancelToken(), nullptr);
  // The question stays on screen but is not stored either, in contrast to a failed turn, which
  // saves it.
  EXPECT_EQ(count("map_chat_messages"), 0);
  EXPECT_TRUE(modelFree());
}

TEST_F(ChatTurnTest, StopDuringGroundingAfterTheToolsGaveWaySendsAndSavesNothing) {
  // Declared before the functions because the lookup refers to it; it gets its value only after
  // they are set, when makeController copies them.
  std::shared_ptr<ChatController> chat;
  toolsUsable = [](const AiSettings&) { return true; };
  articleAgent = [](QString, QList<ChatMessage>, AiSettings, std::shared_ptr<CancelToken>, bool,
                    AgentEventListener listener) -> QCoro::Task<std::optional<ArticleAgentOutcome>> {
    // Puts text into the placeholder before giving way. Without it, the check for an empty
    // placeholder further down would prove nothing.
    listener(AgentEvent{AgentEvent::Kind::textArrived, "Thinking aloud"});
    co_return std::nullopt;
  };
  grounding = [&chat](QList<WeightedText>, GroundingFocus) -> QCoro::Task<std::optional<GroundingResult>> {
    EXPECT_TRUE(chat->state().lookingUpArticles);
    // The tool turn's placeholder was emptied when it gave way.
    EXPECT_EQ(chat->state().messages.at(1).text, "");
    // Stops the turn from inside the lookup, which still returns a result. The turn has to notice
    // the stop after the lookup and send no request.
    chat->stop();
    co_return GroundingResult{};
  };
  model.script({openAiText("Must not stream.")});
  chat = makeController();
  ask(*chat, "Tell me", mapSubject());
  EXPECT_EQ(chatRequests().size(), 0);
  EXPECT_EQ(count("map_chat_messages"), 0);
  ASSERT_EQ(chat->state().messages.size(), 1);
  EXPECT_FALSE(chat->state().lookingUpArticles);
  EXPECT_FALSE(chat->state().generating);
  EXPECT_TRUE(modelFree());
}

TEST_F(ChatTurnTest, AQuestionRestyledOrDeletedDuringItsReplyStaysSo) {
  for (const bool deleting : {false, true}) {
    SCOPED_TRACE(deleting ? "deleted" : "restyled");
    // The pauses between the pieces leave time to change the question while its reply is still
    // arriving.
    model.server.script(model.path(), slowReply(model, "A slow and careful answer.", 6, std::chrono::milliseconds(20)));
    auto chat = makeController();
    awaitTask(chat->loadMapChat("m"));
    ASSERT_TRUE(chat->send("Slowly?", mapSubject()));
    ASSERT_TRUE(waitUntil([&] { return chat->state().messages.size() == 2 && !chat->state().messages[1].text.isEmpty(); }));
    // Copied now, because deleting the question moves the reply to its place in the list.
    const QString questionId = chat->state().messages[0].id;
    if (deleting)
      awaitTask(chat->deleteMessage(questionId, std::nullopt));
    else
      awaitTask(chat->setMessageHtml(questionId, QStringLiteral("<p><b>Slowly?</b></p>"), std::nullopt));
    awaitTask(chat->whenIdle());
    if (deleting) {
      EXPECT_EQ(count("map_chat_messages", "role = 'user'"), 0);
      // Only the question is gone. Its reply is still saved, and the saves at the end of the turn
      // must not bring the question back.
      EXPECT_EQ(count("map_chat_messages", "role = 'assistant'"), 1);
    } else {
      // The turn's own save has to keep the new markup and must not write the question back as it
      // was when sent.
      EXPECT_EQ(std::get<QString>(value("SELECT content_html FROM map_chat_messages WHERE id = ?", {questionId})),
                "<p><b>Slowly?</b></p>");
    }
    db().execute("DELETE FROM map_chat_messages");
  }
}

TEST_F(ChatTurnTest, ARefusedSendSaysSoAndTakesNothing) {
  auto chat = makeController();
  // Text that is empty or only white space is refused before settings or the model are looked at.
  EXPECT_FALSE(chat->send("", mapSubject()));
  EXPECT_FALSE(chat->send(" \n ", mapSubject()));

  struct Case {
    const char* name;
    AiSettings settings;
    QString error;
  };
  // The first case leaves the settings without the loaded flag, the second is loaded but names no
  // model. Each is refused with its own message.
  const Case cases[] = {
      {"not loaded", model.settings(), "Loading settings, please wait..."},
      {"no model", model.settings().copyWith({.model = QString(), .loaded = true}), "API key not configured — open Settings to add one."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.set(c.settings);
    EXPECT_FALSE(chat->send("Hello?", mapSubject()));
    EXPECT_EQ(chat->state().error, c.error);
  }
  settings.set(model.settings().copyWith({.loaded = true}));
  // Another activity takes the one model, so the chat is refused and the message names both the
  // activity and its title.
  auto held = std::get<AiJobGranted>(jobs.acquire(AiActivityKind::analysis, "other", "Project"));
  EXPECT_FALSE(chat->send("Hello?", mapSubject()));
  EXPECT_EQ(chat->state().error, "Analysis of Project is using the model. Stop it to chat.");
  // Given back by hand, since the next part needs the model for a turn of its own.
  held.lease.release();

  holdAfterFirstPiece(model);
  ASSERT_TRUE(chat->send("Hello?", mapSubject()));
  // While a turn runs, a second question and clearing the conversation are both refused, and
  // neither disturbs the running turn.
  EXPECT_FALSE(chat->send("Again?", mapSubject()));
  EXPECT_FALSE(awaitTask(chat->clearConversation("m", std::nullopt)));
  chat->stop();
  awaitTask(chat->whenIdle());
  // Only the question of the accepted send is there; none of the refused texts was added.
  EXPECT_EQ(chat->state().messages.size(), 1);
  EXPECT_TRUE(modelFree());
}

TEST_F(ChatTurnTest, ADisposedControllerEndsQuietlyAndGivesTheModelBack) {
  holdAfterFirstPiece(model);
  auto chat = makeController();
  ASSERT_TRUE(chat->send("Hello?", mapSubject()));
  ASSERT_TRUE(waitUntil([&] { return chat->state().messages.size() == 2 && !chat->state().messages[1].text.isEmpty(); }));
  // A copy, so the comparison below would notice any change made after the disposal.
  const ChatState before = chat->state();
  int changes = 0;
  // Connected right before the disposal, so the count covers only what is signalled from then on,
  // which must be nothing.
  QObject::connect(chat.get(), &ChatController::changed, [&] { ++changes; });
  chat->dispose();
  awaitTask(chat->whenIdle());
  EXPECT_EQ(changes, 0);
  // The state is frozen as it was, with its partial reply, and is not tidied up as after a stop.
  EXPECT_EQ(chat->state(), before);
  EXPECT_EQ(count("map_chat_messages"), 0);
  EXPECT_TRUE(modelFree());
  // A disposed controller takes no further question, although the model is free again.
  EXPECT_FALSE(chat->send("More?", mapSubject()));
}

TEST_F(ChatTurnTest, AControllerStaysWhileItsTurnRunsAndLeavesWithItsLastPanelOnceIdle) {
  ChatControllers chats(services());
  model.server.script(model.path(), slowReply(model, "Still streaming after the panel closed.", 8, std::chrono::milliseconds(15)));
  ChatControllers::Hold panel = chats.hold("map:m");
  ChatControllers::Hold second = chats.hold("map:m");
  // Holds on the same key share one controller, so two panels show the same conversation.
  EXPECT_EQ(panel.controller(), second.controller());
  ASSERT_TRUE(panel->send("Go on?", mapSubject()));
  // Keeps a pointer of its own, because both holds are released before the test waits for the
  // turn.
  const std::shared_ptr<ChatController> running = panel.controller();
  panel.release();
  second.release();
  // No hold is left, yet the registry keeps the controller because its turn is still running. It
  // is dropped as soon as the turn and its saves are done.
  EXPECT_EQ(chats.find("map:m"), running);
  awaitTask(running->whenIdle());
  EXPECT_EQ(chats.find("map:m"), nullptr);
  EXPECT_EQ(count("map_chat_messages"), 2);

  // A row that came in meanwhile (a share import, say) is read by the next panel.
  ChatMessage imported = ChatMessage::user("From a peer");
  awaitTask(saveMapMessage(histories, "m", imported));
  ChatControllers::Hold reopened = chats.hold("map:m");
  awaitTask(reopened->loadMapChat("m"));
  // The question, its reply and the imported row. A controller kept from before would not have
  // known the third.
  EXPECT_EQ(reopened->state().messages.size(), 3);

  chats.closeAll();
  EXPECT_EQ(chats.size(), 0);
  // Closing disposes controllers that are still held. The hold keeps the object itself alive, so
  // it can be asked here.
  EXPECT_TRUE(reopened->isDisposed());
}

TEST_F(ChatTurnTest, ClearingANodeChatLeavesTheMapChatAndOtherNodes) {
  // The answers are used in the order of the three questions below, one for each chat.
  model.script({openAiText("A."), openAiText("B."), openAiText("C.")});
  auto mapChat = makeController("map:m");
  auto nodeA = makeController("node:a");
  auto nodeB = makeController("node:b");
  ask(*mapChat, "Map?", mapSubject());
  ask(*nodeA, "A?", nodeSubject("a"));
  ask(*nodeB, "B?", nodeSubject("b"));
  // Clearing succeeds here because no turn is running, and it returns the controller to the state
  // of a new one.
  EXPECT_TRUE(awaitTask(nodeA->clearConversation("m", QString("a"))));
  EXPECT_EQ(nodeA->state(), ChatState());
  EXPECT_EQ(count("node_chat_messages", "node_id = 'a'"), 0);
  // Both nodes share one table, so the deletion has to go by node as well as by map. The two rows
  // left are node b's question and reply.
  EXPECT_EQ(count("node_chat_messages", "node_id = 'b'"), 2);
  EXPECT_EQ(count("map_chat_messages"), 2);
}

} // namespace
} // namespace corvane::test
