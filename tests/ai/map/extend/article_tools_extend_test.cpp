/*
 * Runs the extend step that lets a model look up articles before it proposes map edits. The
 * fixture serves a dataset, puts the article tools over it in a registry, and joins both to a
 * scripted model through the same agent function type the step expects. The tests show the three
 * ways a run ends: a result with edits sorted by the papers the tools returned, nothing when the
 * answer holds no edits, and not applicable when the article data can't serve.
 */
#include "ai/map/extend/article_tools_extend.h"

#include "ai/map/prompts/extend_prompts.h"
#include "ai/providers/agent/agent_test_support.h"
#include "ai/providers/tools/tool_set_registry.h"
#include "articles/tools/article_tool_set.h"
#include "corpus_fixture.h"

namespace corvane::test {
namespace {

// The article tools over the fixture's dataset, offered to a model the catalogue knows to call
// tools well, which the test scripts.
class ArticleToolsExtendTest : public CorpusFixture {
 protected:
  // Sets up a run that works. A test that needs other data changes the builder and serves again
  // before calling run(), and the store made here then meets the newer dataset.
  ArticleToolsExtendTest() {
    serveDataset();
    store = makeStore();
    // The callbacks reach the store through the fixture, so the registry must not be used after
    // the test object is gone. Topic hits are ignored, as no test here looks at them.
    registry->add(std::make_shared<ArticleToolSet>(ArticleToolSet::Dependencies{
        .enabled = [] { return true; },
        .queueTopicHits = [](QStringList, std::shared_ptr<ArticleCorpus>) {},
        .store = [this]() -> QCoro::Task<std::shared_ptr<CorpusStore>> { co_return store; }}));
  }

  // Call it after the script is set. It blocks until the whole exchange has ended, so heard and
  // the recorded requests are complete when it returns.
  std::optional<ToolExtendOutcome> run() {
    // Claims proven tool support for whatever model is asked about, so the outcome doesn't depend
    // on a real catalogue.
    const RecommendedModelLookup catalogue = [](const QString& runtime, const QString& id) -> std::optional<RecommendedModel> {
      return RecommendedModel{.standing = ToolCallingSupport::proven, .modelId = id, .runtime = runtime,
                              .replyBudget = std::chrono::seconds(60)};
    };
    ArticleAgentServices services{model.client(catalogue), registry};
    // Captures the services by copy, so the function doesn't depend on the local variable. It only
    // forwards its arguments, in the order the extend step passes them.
    const ArticleAgentRun agent = [services](QString system, QList<ChatMessage> messages, AiSettings settings,
                                             std::shared_ptr<CancelToken> cancel, bool insist, AgentEventListener listener) {
      return runArticleAgent(services, std::move(system), std::move(messages), std::move(settings), std::move(cancel), insist,
                             std::move(listener));
    };
    return awaitTask(extendWithArticleTools(agent, CancelToken::create(), QStringLiteral("SYSTEM"),
                                            [this](const AgentEvent& event) { heard << event; }, model.settings(),
                                            defaultModelProfile(), QStringLiteral("USER")));
  }

  ScriptedModel model{QStringLiteral("openai")};
  std::shared_ptr<ToolSetRegistry> registry = std::make_shared<ToolSetRegistry>();
  std::shared_ptr<CorpusStore> store;
  QList<AgentEvent> heard;
};

TEST_F(ArticleToolsExtendTest, EditsNamingAPaperNoToolReturnedAreLeftOut) {
  // The x delimiters are needed because the text itself contains )" after each arXiv id, which
  // would end a plain raw string there.
  const QString answer = QString::fromUtf8(
      R"x({"mapEdits": [{"action": "appendNote", "nodeId": "r", "text": "Threshold (arXiv:2409.12345)"},)x"
      R"x( {"action": "appendNote", "nodeId": "r", "text": "Also (arXiv:2409.00001)"},)x"
      R"x( {"action": "addChild", "parentId": "r", "text": "Plain"}]})x");
  // The first reply calls the tool, which makes 2409.12345 a returned paper. The second reply is
  // the final answer, and its edits are judged against that one id.
  model.script({openAiCalls({"arxiv_get_papers"}, Json{{"ids", {"2409.12345"}}}), openAiText(answer)});
  const std::optional<ToolExtendOutcome> outcome = run();
  ASSERT_TRUE(outcome);
  const auto* result = std::get_if<ToolExtendResult>(&*outcome);
  ASSERT_TRUE(result);
  // Of three edits, the one naming 2409.00001 goes. "Plain" names no paper and so stays.
  ASSERT_EQ(result->kept.size(), 2);
  EXPECT_EQ(result->kept[0].text, QStringLiteral("Threshold (arXiv:2409.12345)"));
  EXPECT_EQ(result->kept[1].text, QStringLiteral("Plain"));
  EXPECT_EQ(result->leftOut, 1);
  EXPECT_EQ(result->returnedIds, (QSet<QString>{"2409.12345"}));
  ASSERT_EQ(result->papers.size(), 1);
  EXPECT_EQ(result->papers[0].title, QStringLiteral("Surface codes"));
  // The answer is kept as the model wrote it, including the edit that was left out.
  EXPECT_EQ(result->answer, answer);
  EXPECT_EQ(result->systemPrompt, withArticleToolsForExtend(QStringLiteral("SYSTEM")));
  // The system text reported in the result must be the one the first request carried, with the
  // tool instructions added.
  EXPECT_EQ(model.messages(0).at(0).at("content"), withArticleToolsForExtend(QStringLiteral("SYSTEM")).toStdString());
  EXPECT_EQ(model.messages(0).at(1).at("content"), "USER");
  EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](const AgentEvent& event) {
    return event.kind == AgentEvent::Kind::toolStarted && event.text == QStringLiteral("arxiv_get_papers");
  }));
}

TEST_F(ArticleToolsExtendTest, AnAnswerWithoutReadableEditsLetsTheRunGoOnWithoutTools) {
  model.script({openAiCalls({"arxiv_get_papers"}, Json{{"ids", {"2409.12345"}}}), openAiText("No edits here.")});
  // An empty optional, unlike the not applicable outcome, comes after the model has been asked and
  // has called a tool.
  EXPECT_EQ(run(), std::nullopt);
}

TEST_F(ArticleToolsExtendTest, ArticleDataThatCannotServeIsNotApplicable) {
  // The constructor has already served the unpatched dataset, so the patch takes effect only by
  // serving again.
  builder.descriptorPatch = {{"format_version", 9}};
  serveDataset();
  const std::optional<ToolExtendOutcome> outcome = run();
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(std::holds_alternative<ToolExtendNotApplicable>(*outcome));
  // The data is checked before the model is asked, so no script is needed.
  EXPECT_EQ(model.requestCount(), 0);
}

} // namespace
} // namespace corvane::test
