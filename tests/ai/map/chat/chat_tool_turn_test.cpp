/*
 * Runs chat turns in which the model is offered the article tools, from the controller through a
 * scripted model server to a small dataset on a second loopback server. The fixture wires the tool
 * functions in its constructor, but the registry stays empty until openArticleData adds the tool
 * set, so a test changes the dataset first, then opens it, then asks. askAndWatch listens to the
 * controller while the turn runs, which lets the tests check passing states as well as the final
 * reply. Covered are turns answered with tools, turns that go on as a plain request, and a turn
 * that fails.
 */
#include "ai/map/chat/chat_prompts.h"
#include "ai/providers/tools/tool_set_registry.h"
#include "articles/corpus/corpus_store.h"
#include "articles/grounding/citation_check.h"
#include "articles/tools/article_tool_set.h"
#include "chat_fixture.h"
#include "dataset_builder.h"
#include "loopback_corpus_options.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// Lives as long as the program, since the fixture holds only a pointer to it.
const ModelFamilyProfile kTextProtocolProfile(AgentProtocol::textProtocol, ModelFamilyProfile::OutputTokens::longAnswers,
                                              ModelFamilyProfile::Extras::none);

// The article tools over a small dataset built for the test, offered to a model the catalogue
// knows to call tools well.
class ChatToolTurnTest : public ChatFixture {
 protected:
  // The papers are only collected here and served by openArticleData, which leaves a test time to
  // patch the dataset.
  ChatToolTurnTest() {
    builder.add({"2409.12345", "Surface codes", {"quant-ph"}, "2024-09-18", "A. Author", "Codes on a torus.", std::nullopt, nullptr});
    builder.add({"2409.00001", "Second surface", {"quant-ph"}, "2024-09-01", "C. Author", "More codes.", std::nullopt, nullptr});
    // Knows whatever model it is asked about. It reads the profile member at each lookup, so a
    // test can switch the profile after construction.
    catalogue = [this](const QString& runtime, const QString& id) -> std::optional<RecommendedModel> {
      return RecommendedModel{.standing = ToolCallingSupport::proven, .modelId = id, .runtime = runtime, .profile = profile,
                              .replyBudget = std::chrono::seconds(60)};
    };
    // These functions have to be in place before makeController, because services() hands their
    // current values to the controller.
    toolsUsable = [this](const AiSettings& chosen) { return articleToolsUsable(*registry, catalogue, chosen); };
    articleAgent = [this](QString system, QList<ChatMessage> messages, AiSettings chosen, std::shared_ptr<CancelToken> cancel,
                          bool insist, AgentEventListener listener) {
      return runArticleAgent({model.client(catalogue), registry}, std::move(system), std::move(messages), std::move(chosen),
                             std::move(cancel), insist, std::move(listener));
    };
  }

  void openArticleData() {
    // The server must hold the dataset before the store is created, as the store is pointed at
    // that server.
    builder.serve(dataServer);
    store = awaitTask(CorpusStore::create(loopbackCorpusOptions(data.path(), dataServer)));
    // The tool set gets the store opened above, and topic hits are dropped, so no work is queued
    // behind a test's back.
    registry->add(std::make_shared<ArticleToolSet>(ArticleToolSet::Dependencies{
        .enabled = [] { return true; },
        .queueTopicHits = [](QStringList, std::shared_ptr<ArticleCorpus>) {},
        .store = [this]() -> QCoro::Task<std::shared_ptr<CorpusStore>> { co_return store; }}));
  }

  // Asks, keeping every text the reply showed and every tool label on the way.
  void askAndWatch(const QString& text) {
    auto chat = makeController();
    // Kept in the fixture so that reply() and the state can still be read after this method
    // returns.
    controller = chat;
    // The slot gets a plain pointer. A shared one stored in the controller's own connection would
    // keep the controller alive for good.
    QObject::connect(chat.get(), &ChatController::changed, [this, raw = chat.get()] {
      // The reply's placeholder is the second message, and before it exists there is nothing to
      // read.
      if (raw->state().messages.size() < 2) return;
      const ChatMessage& reply = raw->state().messages[1];
      // Only repeats in a row are dropped. A text that is emptied and filled again leaves an entry
      // for each step, which the test of a tool turn giving way depends on.
      if (shown.isEmpty() || shown.last() != reply.text) shown << reply.text;
      if (!reply.toolActivity.isEmpty() && !labels.contains(reply.toolActivity)) labels << reply.toolActivity;
    });
    ask(*chat, text, mapSubject());
  }
  // Index 1 is the reply of a new controller's first turn, so this fits tests that ask a single
  // question.
  const ChatMessage& reply() const { return controller->state().messages.at(1); }
  QString mapPrompt() {
    AiSettings chosen = settings.value();
    return buildChatSystemPrompt(chosen, document(), std::nullopt, {}, std::nullopt);
  }

  LoopbackHttpServer dataServer{true};
  DatasetBuilder builder;
  QTemporaryDir data;
  std::shared_ptr<CorpusStore> store;
  std::shared_ptr<ToolSetRegistry> registry = std::make_shared<ToolSetRegistry>();
  const ModelFamilyProfile* profile = &defaultModelProfile();
  std::shared_ptr<ChatController> controller;
  QStringList shown;
  QStringList labels;
};

const PaperSource kSurfaceCodes{"2409.12345", "Surface codes", "https://arxiv.org/abs/2409.12345"};

TEST_F(ChatToolTurnTest, AnAnsweredToolTurnWritesTheReplyWithThePapersTheToolsReturned) {
  openArticleData();
  // Two answers for one question: the first calls a tool, the second is the text written with the
  // tool's result.
  model.script({openAiCalls({"arxiv_get_papers"}, Json{{"ids", {"2409.12345"}}}),
                openAiEvents({openAiTextFrame("Surface codes help "), openAiTextFrame("(arXiv:2409.12345); "),
                              openAiTextFrame("see also arXiv:2301.00002.")})},
               7);
  askAndWatch("What helps against errors?");
  EXPECT_EQ(reply().text, normalizeArxivCitations("Surface codes help (arXiv:2409.12345); see also arXiv:2301.00002.", {"2409.12345"}));
  // The expected text above comes from normalizeArxivCitations itself. This checks on its own that
  // the id which no tool returned is gone from the reply.
  EXPECT_EQ(reply().text.indexOf("2301.00002"), -1);
  EXPECT_EQ(reply().sources, QList<PaperSource>{kSurfaceCodes});
  EXPECT_FALSE(reply().streaming);
  EXPECT_FALSE(reply().withoutArticleData);
  // The raw response also holds the text after the citations were checked, not the text as it
  // streamed.
  EXPECT_EQ(reply().rawResponse, reply().text);
  EXPECT_EQ(labels, QStringList{QString::fromUtf8("Reading arXiv: get papers…")});
  // The answer streamed into the placeholder piece by piece.
  EXPECT_GT(shown.size(), 3);
  EXPECT_EQ(chatRequests().size(), 2);
  // The tool prompt the server got: the preamble, the map prompt and the research rule.
  EXPECT_EQ(sent(0).first(), "system: You can call tools to look things up. Call one whenever the instructions below ask for it, "
                             "and whenever you need a fact you do not have; never invent what a tool would return. When you have "
                             "enough, answer in plain text without calling another tool.\n\n" +
                                 mapPrompt() +
                                 "\n\nWhen the user asks about research, papers or recent work, call arxiv_search_papers before "
                                 "you answer, and cite each paper you use by its arXiv id; never cite a paper from memory.");
  // The Sources block exists only in the stored content; the reply in the state keeps its text and
  // its papers apart.
  EXPECT_EQ(std::get<QString>(value("SELECT content FROM map_chat_messages WHERE role = 'assistant'")),
            reply().text + "\n\nSources:\n- Surface codes (arXiv:2409.12345)");
  EXPECT_EQ(count("map_chat_messages"), 2);
  EXPECT_TRUE(modelFree());
}

TEST_F(ChatToolTurnTest, ArticleDataThatCannotServeGoesOnWithAPlainTurnMarkedWithoutIt) {
  // Has to be set before openArticleData, which serves the dataset as it is at that moment.
  builder.descriptorPatch = {{"format_version", 9}};
  openArticleData();
  model.script({openAiText("A plain answer.")});
  askAndWatch("What helps?");
  // A single request carrying the plain map prompt shows that the model was never asked with
  // tools.
  ASSERT_EQ(chatRequests().size(), 1);
  EXPECT_EQ(sent(0).first(), "system: " + mapPrompt());
  EXPECT_EQ(reply().text, "A plain answer.");
  EXPECT_TRUE(reply().withoutArticleData);
  EXPECT_EQ(count("map_chat_messages"), 2);
}

TEST_F(ChatToolTurnTest, AToolTurnThatGivesWayEmptiesThePlaceholderBeforeThePlainTurn) {
  openArticleData();
  // The first answer calls no tool, so its text is thrown away and the question is asked again
  // with the plain prompt.
  model.script({openAiText("Graphs are big."), openAiText("The plain answer.")});
  askAndWatch("What is a graph?");
  ASSERT_EQ(chatRequests().size(), 2);
  EXPECT_EQ(sent(1).first(), "system: " + mapPrompt());
  EXPECT_EQ(reply().text, "The plain answer.");
  // The mark is for article data that could not be used. Here it was available and the model
  // simply did not call for it.
  EXPECT_FALSE(reply().withoutArticleData);
  const qsizetype tools = shown.indexOf("Graphs are big.");
  ASSERT_GE(tools, 0);
  // The entry right after the discarded text must be empty, or the plain answer would have begun
  // beneath or behind the old one.
  EXPECT_EQ(shown.mid(tools + 1, 1), QStringList{""});
}

TEST_F(ChatToolTurnTest, ATextProtocolRunShowsOnlyVisibleTextAndTakesItsPapersAsSources) {
  openArticleData();
  // The fixture's constructor has already stored settings for another provider, so they must be
  // derived again after this change.
  model.provider = QStringLiteral("lmstudio");
  settings.set(model.settings().copyWith({.loaded = true}));
  profile = &kTextProtocolProfile;
  // With this profile the call arrives as markup inside the ordinary answer text and has to be
  // filtered out before anything is shown.
  model.script({openAiText(R"(Let me look. <tool_call>{"name": "arxiv_get_papers", "arguments": {"ids": ["2409.12345"]}}</tool_call>)"),
                openAiText("Codes on a torus (arXiv:2409.12345).")},
               5);
  askAndWatch("What are surface codes?");
  EXPECT_EQ(reply().text, "Codes on a torus (arXiv:2409.12345).");
  EXPECT_EQ(reply().sources, QList<PaperSource>{kSurfaceCodes});
  // Looks at each text shown on the way, because half a tag could appear for a moment and be gone
  // from the final reply.
  for (const QString& text : shown) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(text.indexOf("<tool"), -1);
    EXPECT_EQ(text.indexOf("arguments"), -1);
    EXPECT_EQ(text.indexOf("</"), -1);
  }
  // Accepts the text with or without the blank before the markup, as either may be what was shown.
  EXPECT_TRUE(shown.contains("Let me look. ") || shown.contains("Let me look."));
}

TEST_F(ChatToolTurnTest, AFailedToolTurnShowsTheErrorAndKeepsTheQuestion) {
  openArticleData();
  // An error from the provider ends the turn. Unlike a tool turn that gives way, it is not
  // followed by a plain request.
  model.server.script(model.path(), {CannedResponse{.status = 400, .body = R"({"error": {"message": "bad request"}})"}});
  askAndWatch("What helps?");
  ASSERT_EQ(controller->state().messages.size(), 1);
  EXPECT_TRUE(controller->state().error);
  EXPECT_FALSE(controller->state().generating);
  EXPECT_EQ(count("map_chat_messages", "role = 'user'"), 1);
  EXPECT_TRUE(modelFree());
}

} // namespace
} // namespace corvane::test
