/*
 * Runs the whole article agent against a scripted model: the model asks for a search, then for two
 * papers by id, then answers in words. The tools really run on the fixture's data, and the test
 * checks what the agent gathers from their results and what it sends back to the model.
 */
#include "agent_test_support.h"
#include "ai/providers/agent/article_agent.h"
#include "article_tools_fixture.h"

namespace corvane::test {
namespace {

class ArticleAgentRunTest : public ArticleToolsFixture {
 protected:
  ArticleAgentRunTest() {
    // The weight of 200 against 100 settles the order of the two search hits, and with it the
    // order of the sources expected below.
    builder.terms(QStringLiteral("2409.12345"), {{QStringLiteral("surface"), 200}});
    builder.terms(QStringLiteral("2409.00001"), {{QStringLiteral("surface"), 100}});
  }
};

TEST_F(ArticleAgentRunTest, AModelCallingTwoToolsGetsTheirPapersAsSourcesAndFetchedIds) {
  // Must come first, since it creates the set that is added to the registry.
  prepare();
  auto registry = std::make_shared<ToolSetRegistry>();
  registry->add(set);
  ScriptedModel model(QStringLiteral("openai"));
  // One reply for each request the agent makes. The ids in the second reply repeat a paper the
  // search has already found.
  model.script({openAiCalls({"arxiv_search_papers"}, {{"query", "surface"}}),
                openAiCalls({"arxiv_get_papers"}, {{"ids", {"hep-th/9901001", "2409.12345"}}}),
                openAiText(QStringLiteral("Codes on a torus (arXiv:2409.12345)."))});
  const RecommendedModelLookup proven = [](const QString&, const QString&) {
    return std::optional<RecommendedModel>(RecommendedModel{.standing = ToolCallingSupport::proven, .replyBudget = std::chrono::seconds(60), .loadBudget = std::chrono::seconds(60)});
  };
  const auto outcome = awaitTask(runArticleAgent({model.client(proven), registry}, QStringLiteral("Answer from papers."),
                                                 {ChatMessage::user(QStringLiteral("What is known about surface codes?"))},
                                                 model.settings(), CancelToken::create()));
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->answer, QStringLiteral("Codes on a torus (arXiv:2409.12345)."));
  // Sources keep the order in which the papers first turned up: two from the search, then the one
  // that was new in the second call. 2409.12345 came back from both tools and is listed once.
  EXPECT_EQ(outcome->papers, (QList<PaperSource>{{"2409.12345", "Surface codes", "https://arxiv.org/abs/2409.12345"},
                                                 {"2409.00001", "Second surface", "https://arxiv.org/abs/2409.00001"},
                                                 {"hep-th/9901001", "Old strings", "https://arxiv.org/abs/hep-th/9901001"}}));
  EXPECT_EQ(outcome->fetchedIds, (QSet<QString>{"2409.12345", "2409.00001", "hep-th/9901001"}));
  // The second tool's result went back to the model as the payload text.
  const Json third = model.messages(2);
  // The tool result is JSON text held inside a JSON string, so its quotes are escaped in the dump.
  // Index 2 is the third request, the first to carry the second tool's result.
  EXPECT_NE(third.dump().find(R"(\"id\":\"hep-th/9901001\",\"title\":\"Old strings\")"), std::string::npos);
}

} // namespace
} // namespace corvane::test
