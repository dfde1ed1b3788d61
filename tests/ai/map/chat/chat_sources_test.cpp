/*
 * Checks how a reply's papers are stored as a trailing Sources block inside the message content,
 * and in which order a chat is read back. One table of contents drives two tests: the first calls
 * splitSources and appendSources directly, the second sends the same contents through the database
 * with readMapChat and saveMapMessage. Both demand that what was read is written back unchanged,
 * so a content that merely resembles the block must stay in the text.
 */
#include "ai/map/chat/chat_sources.h"
#include "ai/map/chat/chat_store.h"
#include "chat_fixture.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// The link is derived from the id as it stands, version suffix included, because a stored source
// line holds only the title and the id.
PaperSource paper(const QString& id, const QString& title) { return {id, title, "https://arxiv.org/abs/" + id}; }

struct SourcesCase {
  const char* name;
  QString role;
  QString content;
  QString text;
  QList<PaperSource> sources;
};

// Each stored content, what a message reads from it, and (by the round trip below) that writing
// the message back gives the content byte for byte.
const QList<SourcesCase>& sourcesCases() {
  // A title may contain parentheses: in "B (b) c (arXiv:2101.00002v2)" only the last group is the
  // id. Of two blocks only the last is split off, and a single line of another form, or a trailing
  // line break, leaves the whole content as text.
  static const QList<SourcesCase> cases{
      {"no block", "assistant", "Plain text.", "Plain text.", {}},
      {"a user's Sources: without the blank line", "assistant", "See Sources:\n- A (arXiv:2101.00001)",
       "See Sources:\n- A (arXiv:2101.00001)", {}},
      {"our block", "assistant", "Answer.\n\nSources:\n- A (arXiv:2101.00001)\n- B (b) c (arXiv:2101.00002v2)", "Answer.",
       {paper("2101.00001", "A"), paper("2101.00002v2", "B (b) c")}},
      {"a block followed by a line of another form", "assistant", "Answer.\n\nSources:\n- A (arXiv:2101.00001)\nThanks for asking!",
       "Answer.\n\nSources:\n- A (arXiv:2101.00001)\nThanks for asking!", {}},
      {"the reply's own block before ours", "assistant",
       "Answer.\n\nSources:\n- Mine (arXiv:1999.00009)\n\nSources:\n- A (arXiv:2101.00001)",
       "Answer.\n\nSources:\n- Mine (arXiv:1999.00009)", {paper("2101.00001", "A")}},
      {"the reply's own block alone", "assistant", "Answer.\n\nSources:\nThe usual textbooks.",
       "Answer.\n\nSources:\nThe usual textbooks.", {}},
      {"an empty block", "assistant", "Answer.\n\nSources:\n", "Answer.\n\nSources:\n", {}},
      {"a block ending in a line break", "assistant", "Answer.\n\nSources:\n- A (arXiv:2101.00001)\n",
       "Answer.\n\nSources:\n- A (arXiv:2101.00001)\n", {}},
      {"an id with spaces", "assistant", "Answer.\n\nSources:\n- A (arXiv:21 01)", "Answer.\n\nSources:\n- A (arXiv:21 01)", {}},
      {"a user row", "user", "Question?\n\nSources:\n- A (arXiv:2101.00001)", "Question?\n\nSources:\n- A (arXiv:2101.00001)", {}},
  };
  return cases;
}

TEST(ChatSourcesTest, SplitSourcesReadsOnlyAWholeTrailingBlockOfSourceLines) {
  for (const SourcesCase& c : sourcesCases()) {
    // splitSources sees only the content and would split a user's block too. That user rows stay
    // whole is checked through the store below.
    if (c.role != QLatin1String("assistant")) continue;
    SCOPED_TRACE(c.name);
    const SplitContent split = splitSources(c.content);
    EXPECT_EQ(split.text, c.text);
    EXPECT_EQ(split.sources, c.sources);
    EXPECT_EQ(appendSources(split.text, split.sources), c.content);
  }
  // Without papers no heading is added, so a plain reply is stored as it is.
  EXPECT_EQ(appendSources("Text.", {}), "Text.");
}

class ChatSourcesStoreTest : public ChatFixture {};

TEST_F(ChatSourcesStoreTest, EveryStoredFormReadsBackAndIsWrittenBackByteIdentical) {
  // Gives each row a padded id (r00, r01) and a time one second after the row before, so the rows
  // read back in the order of the table and can be compared by index.
  int n = 0;
  for (const SourcesCase& c : sourcesCases()) {
    // Rows as another peer's import writes them, straight into the table.
    db().execute("INSERT INTO map_chat_messages (id, map_id, role, content, created_at) VALUES (?, 'm', ?, ?, ?)",
                 {QStringLiteral("r%1").arg(n, 2, 10, QChar(u'0')), c.role, c.content, qint64(1'700'000'000 + n)});
    ++n;
  }
  // Revision columns are left out of this snapshot, so saving may change them without failing the
  // comparison at the end.
  const QStringList before = storedRows();
  const QList<ChatMessage> read = awaitTask(readMapChat(histories, "m"));
  ASSERT_EQ(read.size(), sourcesCases().size());
  for (qsizetype i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(sourcesCases()[i].name);
    EXPECT_EQ(read[i].text, sourcesCases()[i].text);
    EXPECT_EQ(read[i].sources, sourcesCases()[i].sources);
    // Saved under the id it was read with, so the row has to be replaced; an additional row would
    // show in the final comparison.
    awaitTask(saveMapMessage(histories, "m", read[i]));
  }
  EXPECT_EQ(storedRows(), before);
}

TEST_F(ChatSourcesStoreTest, MessagesOfOneSecondReadUserFirstThenByIdAndOnlyTheirOwnChat) {
  const QDateTime second = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
  const auto make = [&](const QString& id, MessageRole role) {
    ChatMessage message = role == MessageRole::user ? ChatMessage::user("u") : ChatMessage::assistant("a");
    message.id = id;
    // The system message is made by the assistant factory, so its role has to be set afterwards.
    message.role = role;
    message.createdAt = second;
    return message;
  };
  for (const ChatMessage& message : {make("b", MessageRole::assistant), make("z", MessageRole::user), make("a", MessageRole::assistant),
                                     make("s", MessageRole::system)})
    awaitTask(saveMapMessage(histories, "m", message));
  awaitTask(saveNodeMessage(histories, "m", make("n", MessageRole::user), "a"));
  QStringList order;
  for (const ChatMessage& message : awaitTask(readMapChat(histories, "m"))) order << message.id;
  // The role decides first: user, then system, then assistant, which puts s before a. The id only
  // orders a and b, which share a role and were saved the other way round.
  EXPECT_EQ(order, (QStringList{"z", "s", "a", "b"}));
  const QList<ChatMessage> node = awaitTask(readNodeChat(histories, "m", "a"));
  ASSERT_EQ(node.size(), 1);
  EXPECT_EQ(node[0].id, "n");
  EXPECT_TRUE(awaitTask(readNodeChat(histories, "m", "b")).isEmpty());
}

} // namespace
} // namespace corvane::test
