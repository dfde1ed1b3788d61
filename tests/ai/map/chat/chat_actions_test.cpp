/*
 * Tests resending, undoing, restyling and deleting messages of a stored map chat against a
 * scripted model server. The constructor saves four messages, loads them into a controller and
 * keeps the stored rows in `before`, which later tests use as the state to return to. Most tests
 * check the controller's state and the database side by side, since each action has to change both
 * in step.
 */
#include "ai/map/chat/chat_store.h"
#include "chat_fixture.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// A stored conversation of two exchanges, the first reply with a source and restyled.
class ChatActionsTest : public ChatFixture {
 protected:
  // The messages lie one second apart, which fixes their order both in the chat and in the stored
  // rows. They are saved before the controller loads the map, so it starts from the database's
  // version of them.
  ChatActionsTest() {
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    q1 = message(MessageRole::user, "q1", "First question?", start);
    q1.rawPrompt = "### user\nFirst question?";
    a1 = message(MessageRole::assistant, "a1", "First answer.", start.addSecs(1));
    a1.modelName = "old-model";
    a1.rawResponse = "First answer.";
    // The markup differs from the plain text, so a test can see whether a resend clears it and
    // whether undo brings it back.
    a1.html = "<p>First <b>answer</b>.</p>";
    a1.sources = {PaperSource{"2101.00001", "Surface codes", "https://arxiv.org/abs/2101.00001"}};
    q2 = message(MessageRole::user, "q2", "Second question?", start.addSecs(2));
    a2 = message(MessageRole::assistant, "a2", "Second answer.", start.addSecs(3));
    for (const ChatMessage& stored : {q1, a1, q2, a2}) awaitTask(saveMapMessage(histories, "m", stored));
    chat = makeController();
    awaitTask(chat->loadMapChat("m"));
    before = storedRows();
  }

  static ChatMessage message(MessageRole role, const QString& id, const QString& text, const QDateTime& at) {
    ChatMessage made;
    made.id = id;
    made.role = role;
    made.text = text;
    made.createdAt = at;
    return made;
  }
  QStringList ids() const {
    QStringList list;
    for (const ChatMessage& m : chat->state().messages) list << m.id;
    return list;
  }

  ChatMessage q1, a1, q2, a2;
  std::shared_ptr<ChatController> chat;
  QStringList before;
};

TEST_F(ChatActionsTest, ResendRegeneratesOnlyTheReplyAfterTheQuestionKeepingItsIdAndTime) {
  model.script({openAiText("A fresh first answer.")}, 4);
  // The returned pair holds the question and the reply as they were before the resend; handing it
  // back to restoreReplacedPair is what undoes it.
  const std::optional<ReplacedChatPair> replaced = awaitTask(chat->resend("q1", mapSubject()));
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->question.id, "q1");
  EXPECT_EQ(replaced->question.rawPrompt, q1.rawPrompt);
  ASSERT_TRUE(replaced->reply);
  EXPECT_EQ(replaced->reply->text, "First answer.");
  EXPECT_EQ(replaced->reply->sources, a1.sources);

  // The model got the question and what precedes it (nothing), not what follows.
  const QStringList messages = sent(0);
  ASSERT_EQ(messages.size(), 2);
  EXPECT_TRUE(messages[0].startsWith("system: "));
  EXPECT_EQ(messages[1], "user: First question?");

  EXPECT_EQ(ids(), (QStringList{"q1", "a1", "q2", "a2"}));
  // The new reply takes over the old one's id, position and time, so q2 and a2 still follow it.
  // Its html is emptied, because the old markup belongs to the old text.
  const ChatMessage& reply = chat->state().messages[1];
  EXPECT_EQ(reply.text, "A fresh first answer.");
  EXPECT_EQ(reply.modelName, "m");
  EXPECT_EQ(reply.createdAt.toSecsSinceEpoch(), a1.createdAt.toSecsSinceEpoch());
  EXPECT_EQ(reply.html, "");
  EXPECT_EQ(count("map_chat_messages"), 4);
  EXPECT_EQ(std::get<QString>(value("SELECT content FROM map_chat_messages WHERE id = 'a1'")), "A fresh first answer.");
  EXPECT_EQ(std::get<qint64>(value("SELECT created_at FROM map_chat_messages WHERE id = 'a1'")), a1.createdAt.toSecsSinceEpoch());
  EXPECT_TRUE(modelFree());

  // Undo writes both rows back as they were.
  awaitTask(chat->restoreReplacedPair(*replaced, "m", std::nullopt));
  EXPECT_EQ(storedRows(), before);
  EXPECT_EQ(chat->state().messages[1].text, "First answer.");
  EXPECT_EQ(chat->state().messages[1].html, a1.html);
}

TEST_F(ChatActionsTest, UndoAfterTheReplacedReplyWasDeletedRestoresOnlyTheQuestion) {
  model.script({openAiText("Replacement.")});
  const std::optional<ReplacedChatPair> replaced = awaitTask(chat->resend("q1", mapSubject()));
  ASSERT_TRUE(replaced);
  awaitTask(chat->deleteMessage("a1", std::nullopt));
  awaitTask(chat->restoreReplacedPair(*replaced, "m", std::nullopt));
  EXPECT_EQ(ids(), (QStringList{"q1", "q2", "a2"}));
  QStringList expected = before;
  // Row 1 is a1, as the rows are ordered by time. Undo restores the question but does not bring
  // back a reply that was deleted in the meantime.
  expected.removeAt(1);
  EXPECT_EQ(storedRows(), expected);
}

TEST_F(ChatActionsTest, ResendingTheLastQuestionWhoseReplyWasDeletedInsertsANewReply) {
  awaitTask(chat->deleteMessage("a2", std::nullopt));
  model.script({openAiText("New second answer.")});
  // The empty result does not mean failure here: no reply existed to be replaced, so there is no
  // pair to undo, yet a new reply is added.
  EXPECT_EQ(awaitTask(chat->resend("q2", mapSubject())), std::nullopt);
  ASSERT_EQ(chat->state().messages.size(), 4);
  const ChatMessage& reply = chat->state().messages[3];
  EXPECT_NE(reply.id, "a2");
  EXPECT_EQ(reply.text, "New second answer.");
  // One millisecond after the question is enough to place the reply directly behind it.
  EXPECT_EQ(reply.createdAt, q2.createdAt.addMSecs(1));
  // The history before it went along.
  EXPECT_EQ(sent(0).mid(1), (QStringList{"user: First question?", "assistant: First answer.", "user: Second question?"}));
  EXPECT_EQ(count("map_chat_messages"), 4);
}

TEST_F(ChatActionsTest, AResendCancelledOrFailingBeforeAnyTextPutsThePairBack) {
  for (const bool cancelling : {true, false}) {
    SCOPED_TRACE(cancelling ? "cancelled" : "failed");
    // The delayed headers keep the request open without any text, so the stop arrives before the
    // first piece. The 400 response ends the other round just as early. The second round starts
    // from the rows the first one put back.
    if (cancelling)
      model.server.script(model.path(), {CannedResponse{.contentType = "text/event-stream", .headerDelay = std::chrono::seconds(5)}});
    else
      model.server.script(model.path(), {CannedResponse{.status = 400, .body = R"({"error": {"message": "bad request"}})"}});
    const ChatState shown = chat->state();
    QCoro::Task<std::optional<ReplacedChatPair>> resending = chat->resend("q1", mapSubject());
    if (cancelling) {
      // Stopping is only meaningful once the request has reached the server and a cancel token
      // exists, so the test waits for both.
      ASSERT_TRUE(waitUntil([&] { return model.server.requests().size() > 0 && chat->cancelToken(); }));
      chat->stop();
    }
    EXPECT_EQ(awaitTask(std::move(resending)), std::nullopt);
    EXPECT_EQ(chat->state().messages, shown.messages);
    // Cancelling is the user's own choice and leaves no error in the state; a failed request does.
    EXPECT_EQ(chat->state().error.has_value(), !cancelling);
    EXPECT_FALSE(chat->state().generating);
    EXPECT_EQ(storedRows(), before);
    EXPECT_TRUE(modelFree());
  }
}

TEST_F(ChatActionsTest, SetMessageHtmlChangesOnlyTheHtmlColumn) {
  // The revision columns are included, so the comparison also fails if restyling stamps the row
  // with a new revision.
  const QStringList revisions = storedRows("map_chat_messages", true);
  awaitTask(chat->setMessageHtml("q2", QStringLiteral("<p><i>Second</i> question?</p>"), std::nullopt));
  QStringList expected = revisions;
  // Index 2 is q2. The NULL after its text is the html cell, and just that cell is replaced in the
  // expected row.
  expected[2].replace("Second question? | NULL |", "Second question? | <p><i>Second</i> question?</p> |");
  EXPECT_EQ(storedRows("map_chat_messages", true), expected);
  EXPECT_EQ(chat->state().messages[2].html, "<p><i>Second</i> question?</p>");

  // Passing no html sets the column back to NULL, which the chat state shows as an empty string.
  awaitTask(chat->setMessageHtml("q2", std::nullopt, std::nullopt));
  EXPECT_EQ(storedRows("map_chat_messages", true), revisions);
  EXPECT_EQ(chat->state().messages[2].html, "");
}

TEST_F(ChatActionsTest, DeletingAQuestionKeepsItsReplyAndBindsTheId) {
  // Pasted into the SQL text, this id would match every row. Bound as a value it matches none, so
  // all four messages remain.
  awaitTask(chat->deleteMessage("q1' OR '1'='1", std::nullopt));
  EXPECT_EQ(count("map_chat_messages"), 4);
  awaitTask(chat->deleteMessage("q1", std::nullopt));
  EXPECT_EQ(ids(), (QStringList{"a1", "q2", "a2"}));
  EXPECT_EQ(count("map_chat_messages"), 3);
  EXPECT_EQ(count("map_chat_messages", "id = 'a1'"), 1);
}

TEST_F(ChatActionsTest, ResendAndUndoRefuseWhileATurnRuns) {
  // The model stops after its first piece, which keeps the turn running while the resend and the
  // undo are tried. Both must leave the chat as it is.
  holdAfterFirstPiece(model);
  ASSERT_TRUE(chat->send("Third?", mapSubject()));
  EXPECT_EQ(awaitTask(chat->resend("q1", mapSubject())), std::nullopt);
  const ChatState running = chat->state();
  awaitTask(chat->restoreReplacedPair({q1, a1}, "m", std::nullopt));
  EXPECT_EQ(chat->state(), running);
  // The stream is held, so the turn has to be stopped before waiting for idle. The stopped turn
  // leaves no rows behind.
  chat->stop();
  awaitTask(chat->whenIdle());
  EXPECT_EQ(storedRows(), before);
}

} // namespace
} // namespace corvane::test
