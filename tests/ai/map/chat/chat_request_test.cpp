/*
 * Checks what a chat puts into a model request: the wording of the system message and how much of
 * the history is sent along. The ChatRequestTest and ChatTrimmingTest cases run whole turns
 * through ChatController and compare the messages the scripted server recorded, while the
 * ChatBudgetTest cases call contextBudget and dropOldestToFit directly. Recorded requests pile up
 * over a test, so the table-driven tests carry an index that moves on by one for each turn. This
 * holds only while each turn sends exactly one chat request.
 */
#include "ai/map/chat/chat_prompts.h"
#include "ai/map/chat/chat_store.h"
#include "ai/map/prompts/map_outline.h"
#include "ai/map/prompts/node_context.h"
#include "ai/providers/limits/model_limit_key.h"
#include "ai/providers/request_bodies.h"
#include "chat_fixture.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// Written out in full, so the closing part of the system message is compared with fixed text and
// not with the constant the prompt builder uses.
const QString kLatexRule = QStringLiteral(
    "Write every formula, equation and mathematical symbol as LaTeX: inline between $ and $, a displayed equation on its own "
    "line between $$ and $$. Never write mathematics as ASCII and never put a formula in backticks (no m_i, sqrt(x), x^2, <=).");

class ChatRequestTest : public ChatFixture {
 protected:
  // The index counts chat requests over the whole test, not per controller. The first eight
  // characters, "system: ", are put there by sent() and cut off again here.
  QString systemSent(int request = 0) const {
    const QStringList messages = sent(request);
    EXPECT_TRUE(messages.first().startsWith("system: "));
    return messages.first().mid(8);
  }
};

TEST_F(ChatRequestTest, TheSystemMessageIsTheChatPromptOfTheMapOrTheNode) {
  const MapDocument map = document();
  const QString mapOpening = "You are an expert assistant focused on the mind map \"" + map.title +
                             "\". Your goal is to help the user understand, research, and expand the knowledge in this mind map.";
  const MapNode node = stored("a");
  const QString nodeOpening = "You are an expert assistant focused on the node \"" + node.text + "\" within the mind map \"" +
                              map.title +
                              "\". Your goal is to help the user understand, research, and expand the knowledge related to this "
                              "specific node.";
  struct Case {
    const char* name;
    bool useMapContext;
    bool nodeChat;
    QString expected;
  };
  // The spacing is part of the expectation: three line breaks follow the outline, two follow the
  // node context. The node case runs with useMapContext off and still expects its context, so that
  // switch must not remove it.
  const Case cases[] = {
      {"map, context on", true, false, mapOpening + "\n\n" + buildMapOutline(map) + "\n\n\n" + kLatexRule},
      {"map, context off", false, false, mapOpening + "\n\n" + kLatexRule},
      {"node", false, true, nodeOpening + "\n\n" + buildNodeContext(map.nodes, node) + "\n\n" + kLatexRule},
  };
  int request = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The loaded flag has to be set again on each copy, because send refuses settings that are not
    // loaded.
    AiSettings chosen = model.settings().copyWith({.loaded = true});
    chosen.useMapContext = c.useMapContext;
    settings.set(chosen);
    model.script({openAiText("Yes.")});
    auto chat = makeController(c.nodeChat ? "node:a" : "map:m");
    ask(*chat, "Anything?", c.nodeChat ? nodeSubject("a") : mapSubject());
    EXPECT_EQ(systemSent(request++), c.expected);
  }
  // The map case builds its expected text with buildMapOutline itself, so it would also pass with
  // an outline that left the nodes out. This check rules that out.
  EXPECT_NE(buildMapOutline(map).indexOf(node.text), -1);
}

TEST_F(ChatRequestTest, GroundingPapersStandBeforeTheFormulaRule) {
  const QString block = QStringLiteral("Related papers:\n- Surface codes (arXiv:2101.00001)");
  grounding = [block](QList<WeightedText>, GroundingFocus) -> QCoro::Task<std::optional<GroundingResult>> {
    co_return GroundingResult{block, {PaperSource{"2101.00001", "Surface codes", "https://arxiv.org/abs/2101.00001"}}};
  };
  AiSettings chosen = model.settings().copyWith({.loaded = true});
  chosen.useMapContext = false;
  settings.set(chosen);
  // The reply cites the paper it was given. A reply citing none of them would be asked once more,
  // and this script holds a single answer.
  model.script({openAiText("Codes (arXiv:2101.00001).")});
  auto chat = makeController();
  ask(*chat, "Anything?", mapSubject());
  EXPECT_TRUE(systemSent().endsWith("mind map.\n\n" + block + "\n\n" + kLatexRule));
}

TEST_F(ChatRequestTest, TheToolRuleFollowsThePreambleAndThePrompt) {
  const QString prompt = QStringLiteral("PROMPT");
  // The prompt stands between the two rules, parted from each by one blank line and otherwise
  // unchanged.
  EXPECT_EQ(withResearchToolRule(prompt),
            "You can call tools to look things up. Call one whenever the instructions below ask for it, and whenever you need a "
            "fact you do not have; never invent what a tool would return. When you have enough, answer in plain text without "
            "calling another tool.\n\nPROMPT\n\nWhen the user asks about research, papers or recent work, call "
            "arxiv_search_papers before you answer, and cite each paper you use by its arXiv id; never cite a paper from memory.");
}

// Six stored messages of 100 tokens each, then a question: which of them does the model get?
class ChatTrimmingTest : public ChatRequestTest {
 protected:
  void storeHistory() {
    // The messages lie one second apart, because rows of the same second are ordered by role and
    // id instead of by time.
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    for (int i = 0; i < 6; ++i) {
      // Even numbers are questions and odd ones replies, so the history is three exchanges: h0 and
      // h1, h2 and h3, h4 and h5.
      ChatMessage message = i % 2 ? ChatMessage::assistant() : ChatMessage::user(QString());
      message.id = QStringLiteral("h%1").arg(i);
      // 299 letters and one digit make 300 characters, which count as 100 tokens at three
      // characters each. The letter and the digit tell the messages apart.
      message.text = QString(299, QChar(u'a' + i)) + QString::number(i);
      message.createdAt = start.addSecs(i);
      awaitTask(saveMapMessage(histories, "m", message));
    }
  }
  // Tokens the system text, the question and the chat reserve take.
  qint64 fixedCost(const AiSettings& chosen) {
    // Built with no node and no papers, as in the turns below. With this sum added to a case's
    // room, the room is exactly what remains for the history.
    return estimateTokens(buildChatSystemPrompt(chosen, document(), std::nullopt, {}, std::nullopt)) + estimateTokens(kQuestion) +
           2048;
  }
  static inline const QString kQuestion = QStringLiteral("And now?");
};

TEST_F(ChatTrimmingTest, EachBudgetSourceTrimsTheHistoryTheServerGets) {
  storeHistory();
  enum class Limit { hosted, ceiling, affordable, none };
  struct Case {
    const char* name;
    QString provider;
    Limit limit;
    qint64 room;  // tokens left for the history
    QStringList kept;
  };
  const QStringList all{"h0", "h1", "h2", "h3", "h4", "h5"};
  // A room of 250 holds h4 and h5 (200 tokens). A room of 300 would hold h3 as well, but h3 is a
  // reply and the history has to start at a question, so h4 and h5 remain. Even at -2000 the last
  // exchange is sent.
  const Case cases[] = {
      {"hosted, room for the last exchange", "openai", Limit::hosted, 250, {"h4", "h5"}},
      {"hosted, room for two exchanges", "openai", Limit::hosted, 400, {"h2", "h3", "h4", "h5"}},
      {"hosted, one more message fits but is no question", "openai", Limit::hosted, 300, {"h4", "h5"}},
      {"hosted, negative budget", "openai", Limit::hosted, -2000, {"h4", "h5"}},
      {"hosted, room for all", "openai", Limit::hosted, 600, all},
      {"learned ceiling", "custom", Limit::ceiling, 400, {"h2", "h3", "h4", "h5"}},
      {"learned affordable below the ceiling", "custom", Limit::affordable, 250, {"h4", "h5"}},
      {"no limit known", "custom", Limit::none, 0, all},
  };
  int request = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model.provider = c.provider;
    AiSettings chosen = model.settings().copyWith({.loaded = true});
    // Must be set before fixedCost is called, since the cost is measured on the prompt built from
    // these settings.
    chosen.useMapContext = false;
    const qint64 budget = fixedCost(chosen) + c.room;
    // The custom provider's cases keep 32768 here, which would leave room for all six messages.
    // Trimming in those cases therefore shows that the learned limit was used.
    chosen.cloudPromptLimit = c.limit == Limit::hosted ? int(budget) : 32768;
    settings.set(chosen);
    const QString key = modelLimitKey(chosen.baseUrl, chosen.model, chosen.providerId);
    // Answers for the exact model key only, so a controller asking under another key would get no
    // limit and send everything. It refers to locals of this round and is replaced before the next
    // controller is made.
    learned = [&](const QString& asked) -> std::optional<ContextLimit> {
      if (asked != key || c.limit == Limit::none || c.limit == Limit::hosted) return std::nullopt;
      if (c.limit == Limit::ceiling) return ContextLimit{.proven = 100, .ceiling = budget, .affordable = std::nullopt};
      // The ceiling alone would leave room for all six messages, so only the smaller affordable
      // value can explain the trimmed result.
      return ContextLimit{.proven = std::nullopt, .ceiling = budget + 10'000, .affordable = budget};
    };
    model.script({openAiText("Fine.")});
    auto chat = makeController();
    // Reads the six stored messages into the new controller before the question is added.
    awaitTask(chat->loadMapChat("m"));
    ask(*chat, kQuestion, mapSubject());

    QStringList expected;
    for (const QString& id : c.kept) {
      const int i = id.mid(1).toInt();
      expected << QString(i % 2 ? "assistant: " : "user: ") + QString(299, QChar(u'a' + i)) + QString::number(i);
    }
    expected << "user: " + kQuestion;
    // The system message is skipped; its wording is covered by the tests above.
    EXPECT_EQ(sent(request++).mid(1), expected);
    EXPECT_EQ(chat->state().omittedCount, int(all.size() - c.kept.size()));
    // Removes this turn's question and reply, so the next case starts from the same six rows. It
    // relies on new message ids not starting with h.
    db().execute("DELETE FROM map_chat_messages WHERE id NOT LIKE 'h%'");
  }
}

TEST(ChatBudgetTest, TheBudgetComesFromTheHostedLimitOrTheLearnedWindow) {
  const auto learnedAs = [](std::optional<ContextLimit> limit) { return [limit](const QString&) { return limit; }; };
  AiSettings hosted = AiSettings::defaults().copyWith({.providerId = QStringLiteral("anthropic")});
  hosted.cloudPromptLimit = 5000;
  AiSettings unlimited = hosted;
  unlimited.cloudPromptLimit = 0;
  const AiSettings local = AiSettings::defaults();
  struct Case {
    const char* name;
    AiSettings settings;
    std::optional<ContextLimit> learned;
    std::optional<qint64> budget;
  };
  // A hosted provider goes by its own setting alone: 5000 wins over the learned 2 and 3, and a
  // setting of 0 means no budget at all. Otherwise the smaller of ceiling and affordable counts,
  // 4096 out of 4096 and 16384, and a proven value alone sets no budget.
  const Case cases[] = {
      {"hosted", hosted, ContextLimit{.proven = 1, .ceiling = 2, .affordable = 3}, 5000},
      {"hosted without a limit", unlimited, ContextLimit{.proven = 1, .ceiling = 2, .affordable = 3}, std::nullopt},
      {"ceiling", local, ContextLimit{.proven = 1, .ceiling = 8192, .affordable = std::nullopt}, 8192},
      {"affordable", local, ContextLimit{.proven = std::nullopt, .ceiling = std::nullopt, .affordable = 4096}, 4096},
      {"smaller of both", local, ContextLimit{.proven = std::nullopt, .ceiling = 4096, .affordable = 16384}, 4096},
      {"proven alone", local, ContextLimit{.proven = 1024, .ceiling = std::nullopt, .affordable = std::nullopt}, std::nullopt},
      {"nothing learned", local, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(contextBudget(c.settings, learnedAs(c.learned)), c.budget);
  }
}

TEST(ChatBudgetTest, DropOldestToFitKeepsTheNewestPartStartingAtAQuestion) {
  const auto make = [](const QString& shape) {
    // Each letter one message of 30 characters (10 tokens): u user, a assistant.
    QList<ChatMessage> messages;
    for (qsizetype i = 0; i < shape.size(); ++i) {
      ChatMessage message = shape[i] == u'u' ? ChatMessage::user(QString(30, u'x')) : ChatMessage::assistant(QString(30, u'x'));
      // The id is the position, so the kept messages read as a string of digits. Shapes must stay
      // below eleven messages for that to be unambiguous.
      message.id = QString::number(i);
      messages << message;
    }
    return messages;
  };
  const auto idsOf = [](const QList<ChatMessage>& messages) {
    QString ids;
    for (const ChatMessage& message : messages) ids += message.id;
    return ids;
  };
  struct Case {
    const char* shape;
    qint64 budget;
    const char* kept;
  };
  // With "uaua" a budget of 40 fits all four messages exactly. At 39 the newest three fit, but the
  // first of them is a reply, so the result starts at 2. "uaaua" at 40 skips two replies and
  // starts at 3. Negative budgets still keep everything from the last question on, and "aa", which
  // has no question, keeps its last message.
  const Case cases[] = {
      {"", 0, ""},           {"uaua", 40, "0123"}, {"uaua", 39, "23"}, {"uaua", 30, "23"},
      {"uaua", -1, "23"},    {"auaua", 40, "1234"}, {"aua", 25, "12"},  {"aa", 15, "1"},
      {"uaaua", 40, "34"},   {"uaaua", 50, "01234"}, {"ua", -100, "01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shape) + " / " + std::to_string(c.budget));
    EXPECT_EQ(idsOf(dropOldestToFit(make(QString::fromLatin1(c.shape)), c.budget)), QString::fromLatin1(c.kept));
  }
}

} // namespace
} // namespace corvane::test
