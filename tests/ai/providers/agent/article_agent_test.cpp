/*
 * Checks how runArticleAgent ends: with an answer and its papers, with a reason why article data
 * is unavailable, with no outcome at all, or with an exception. Most tests change the ArticleAgent
 * fixture, script the replies and then call run, which builds the client from the fixture's state
 * at that moment. The number of requests and the last message sent show whether the agent asked
 * the model to try again. The later tests call the helpers directly, for collecting papers,
 * spotting citations and deciding whether article tools can be used.
 */
#include "agent_test_support.h"

#include "ai/providers/agent/article_agent.h"
#include "support/captured_log.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::Json;
using test::ScriptedModel;

// The value is never read; what counts is the call, which runs during static initialisation, ahead
// of the tests in this file. A test that checks the log calls capturedLog again for the current
// text.
[[maybe_unused]] const QString kLogOpened = test::capturedLog();

// Derives the title and link from the id, so expected values can be worked out: "1" gives "Paper
// 1" and a link ending in /1.
Json paper(const std::string& id) {
  return {{"id", id}, {"title", "Paper " + id}, {"url", "https://arxiv.org/abs/" + id}};
}

// A tool that returns these papers and reports their ids as touched.
test::ToolBehaviour returning(Json papers) {
  // A coroutine lambda's captures live in the closure, not in the coroutine's own frame, so the
  // function object that holds papers must outlive the task it returns.
  return [papers](Json, ToolRunContext) -> QCoro::Task<ToolResult> {
    QStringList ids;
    for (const Json& entry : papers) ids << QString::fromStdString(entry.at("id").get<std::string>());
    // The ids travel beside the JSON, not in it, and are what the outcome reports as fetchedIds.
    co_return ToolSuccess{Json{{"papers", papers}}, ids};
  };
}

const ModelFamilyProfile kTextProtocolProfile(AgentProtocol::textProtocol, ModelFamilyProfile::OutputTokens::longAnswers,
                                              ModelFamilyProfile::Extras::none);

// Bundles the collaborators of one run. Tests can replace the registry, catalogue, provider or
// offered tools up to the call to run, because nothing is built from them earlier.
struct ArticleAgent {
  ScriptedModel model{QStringLiteral("openai")};
  std::shared_ptr<test::ToolCalls> calls = std::make_shared<test::ToolCalls>();
  std::shared_ptr<test::RecordingToolSet> articles = std::make_shared<test::RecordingToolSet>();
  std::shared_ptr<ToolSetRegistry> registry = std::make_shared<ToolSetRegistry>();
  std::shared_ptr<CancelToken> cancel = CancelToken::create();
  RecommendedModelLookup catalogue;
  QList<AgentEvent> heard;

  ArticleAgent() {
    // The two tools overlap on 2401.00001, so a run that uses both also shows how a repeated paper
    // is handled.
    articles->offered = {test::recordingTool("arxiv_search_papers", calls, returning({paper("2401.00001"), paper("2401.00002")})),
                         test::recordingTool("arxiv_get_papers", calls, returning({paper("2401.00003"), paper("2401.00001")}))};
    registry->add(articles);
  }
  // An empty optional means that the agent gave way and the caller must answer without tools.
  // Cancellation and request failures come out as exceptions instead.
  std::optional<ArticleAgentOutcome> run(bool insistOnTools = false) {
    return test::awaitTask(runArticleAgent({model.client(catalogue), registry}, QStringLiteral("Answer from papers."),
                                           {ChatMessage::user(QStringLiteral("What is new in graphs?"))}, model.settings(), cancel,
                                           insistOnTools, [this](const AgentEvent& event) { heard << event; }));
  }
  // Reads the last message of request n, counted from 0. It does not check the role, and it throws
  // if the content is a list of blocks rather than a string.
  std::string lastUserText(int n) const {
    const Json messages = model.messages(n);
    return messages.back().at("content");
  }
};

// Keeps the order, so comparisons with it test the sequence of papers as well as their ids.
QStringList idsOf(const QList<PaperSource>& papers) {
  QStringList ids;
  for (const PaperSource& source : papers) ids << source.arxivId;
  return ids;
}

TEST(ArticleAgentTest, AnInsistedRunAsksForTheRequiredToolOnceAndAnswersWithThePapersItRead) {
  ArticleAgent agent;
  // Request 0 gets the search call and request 1 the first answer. That answer is not accepted, as
  // arxiv_get_papers is still uncalled, so request 2 carries the reminder and request 3 the second
  // tool's result.
  agent.model.script({test::openAiCalls({"arxiv_search_papers"}), test::openAiText("A first answer."),
                      test::openAiCalls({"arxiv_get_papers"}), test::openAiText("Final answer.")});
  const auto outcome = agent.run(true);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->unavailableReason, std::nullopt);
  EXPECT_EQ(outcome->answer, "Final answer.");
  // Search returns 00001 and 00002, then the second tool returns 00003 and 00001. The repeated
  // paper keeps its first place, which leaves three in order of first sight.
  EXPECT_EQ(idsOf(outcome->papers), (QStringList{"2401.00001", "2401.00002", "2401.00003"}));
  EXPECT_EQ(outcome->papers[0], (PaperSource{"2401.00001", "Paper 2401.00001", "https://arxiv.org/abs/2401.00001"}));
  EXPECT_EQ(outcome->fetchedIds, (QSet<QString>{"2401.00001", "2401.00002", "2401.00003"}));
  EXPECT_EQ(agent.lastUserText(2), "You have not called arxiv_get_papers yet. Call it now for what you will use, then write your "
                                   "answer again from what it returns.");
  EXPECT_EQ(agent.heard.last().kind, AgentEvent::Kind::runEnded);
}

TEST(ArticleAgentTest, ATextProtocolRunFindsTheRequiredToolAndThePapersInItsTextResults) {
  ArticleAgent agent;
  // Set before script is called, because script picks the reply's path and content type from the
  // provider.
  agent.model.provider = QStringLiteral("lmstudio");
  agent.catalogue = [](const QString& runtime, const QString& model) -> std::optional<RecommendedModel> {
    return RecommendedModel{.standing = ToolCallingSupport::proven, .modelId = model, .runtime = runtime,
                            .profile = &kTextProtocolProfile, .replyBudget = std::chrono::seconds(60)};
  };
  // The call is ordinary reply text here, so the required tool has to be recognised from the
  // parsed text and not from a tool_calls field.
  agent.model.script({test::openAiText(R"(<tool_call>{"name": "arxiv_get_papers", "arguments": {}}</tool_call>)"),
                      test::openAiText("Final answer.")});
  const auto outcome = agent.run(true);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(agent.model.requestCount(), 2);  // no nudge for the required tool
  EXPECT_EQ(outcome->answer, "Final answer.");
  // The papers keep the order in which the tool returned them; they are not sorted by id.
  EXPECT_EQ(idsOf(outcome->papers), (QStringList{"2401.00003", "2401.00001"}));
}

TEST(ArticleAgentTest, AFirstAnswerThatCitesAWorkIsSentBackOnceThenTheAgentGivesWay) {
  ArticleAgent agent;
  // The words "et al." make the first reply count as citing a work, which earns one reminder. The
  // second reply calls no tool either, so the run ends without an outcome.
  agent.model.script({test::openAiText("As Smith et al. showed, graphs are big."), test::openAiText("Still from memory.")});
  EXPECT_EQ(agent.run(), std::nullopt);
  ASSERT_EQ(agent.model.requestCount(), 2);
  EXPECT_EQ(agent.lastUserText(1), "Do not answer from memory. Call arxiv_search_papers first, then answer from what it returns.");
  EXPECT_TRUE(test::capturedLog().contains("[agent] the model did not call a tool; answering without them"));
}

TEST(ArticleAgentTest, AFirstAnswerThatCitesNothingGivesWayAtOnce) {
  ArticleAgent agent;
  // Nothing in this reply looks like a citation, so no reminder is sent and a single scripted
  // reply is enough.
  agent.model.script({test::openAiText("Graphs are big.")});
  EXPECT_EQ(agent.run(), std::nullopt);
  EXPECT_EQ(agent.model.requestCount(), 1);
}

TEST(ArticleAgentTest, ArticleDataThatCannotServeGivesItsReasonUnlessSwitchedOff) {
  for (const auto& [reason, expected] : std::vector<std::pair<QString, std::optional<QString>>>{
           {"offline", QString("offline")}, {"too_new", QString("too_new")}, {"disabled", std::nullopt}}) {
    // A fresh fixture for each reason keeps the request count separate.
    ArticleAgent agent;
    agent.articles->readiness = {false, reason};
    const auto outcome = agent.run();
    // A run that gives way has no outcome and so compares as having no reason, which is what
    // "disabled" expects. The other reasons must come through word for word.
    EXPECT_EQ(outcome ? outcome->unavailableReason : std::nullopt, expected) << reason.toStdString();
    if (outcome) EXPECT_TRUE(outcome->answer.isEmpty() && outcome->papers.isEmpty() && outcome->fetchedIds.isEmpty());
    // Readiness is settled before the model is contacted, so no request goes out in these cases.
    EXPECT_EQ(agent.model.requestCount(), 0);
  }
}

TEST(ArticleAgentTest, WithoutUsableArticleToolsNoRunIsMade) {
  ArticleAgent unregistered;
  unregistered.registry = std::make_shared<ToolSetRegistry>();
  EXPECT_EQ(unregistered.run(), std::nullopt);
  ArticleAgent off;
  off.articles->on = false;
  EXPECT_EQ(off.run(), std::nullopt);
  // Counts cannot be negative, so a sum of 0 means that neither agent sent a request.
  EXPECT_EQ(unregistered.model.requestCount() + off.model.requestCount(), 0);
}

TEST(ArticleAgentTest, ACancelledRunThrowsTheCancellationAndAFailedOneItsError) {
  ArticleAgent cancelled;
  cancelled.articles->offered = {test::recordingTool("arxiv_search_papers", cancelled.calls,
                                                     [](Json, ToolRunContext context) -> QCoro::Task<ToolResult> {
                                                       // Cancels from inside the tool, in the middle of the
                                                       // run, so the agent must notice it after the tool
                                                       // returns. Only one reply is scripted, as no second
                                                       // turn should follow.
                                                       context.cancelToken->cancel(QStringLiteral("user"));
                                                       co_return ToolSuccess{};
                                                     })};
  cancelled.model.script({test::openAiCalls({"arxiv_search_papers"})});
  try {
    cancelled.run();
    // FAIL returns from the test function, so the failed-request half below is skipped if no
    // exception arrives.
    FAIL() << "no cancellation";
  } catch (const HttpClientException& error) {
    // Cancellation and a failed request share one exception type, so the kind is what tells them
    // apart.
    EXPECT_EQ(error.failureKind(), HttpFailureKind::cancelled);
  }

  ArticleAgent failed;
  failed.model.server.respond(failed.model.path(), {.status = 400, .body = R"({"error":{"message":"no"}})"});
  EXPECT_THROW(failed.run(), HttpClientException);
}

TEST(ArticleAgentTest, ReturnedPapersComeFromArxivResultsThatAreNotErrorsFirstOfEachIdWinning) {
  // The middle entry has no url and is left out, so this list yields only papers 1 and 3.
  const QString list = QString::fromStdString(Json{{"papers", {paper("1"), Json{{"id", "2"}, {"title", "No link"}}, paper("3")}}}.dump());
  // A bare paper object without the papers wrapper; it must be collected too.
  const QString single = QString::fromStdString(paper("4").dump());
  const QString renamed = QString::fromStdString(Json{{"id", "1"}, {"title", "Later title"}, {"url", "u"}}.dump());
  // Invalid JSON with 100,000 brackets that are never closed. It must add nothing, and neither the
  // parse error nor the depth may stop the collection.
  const QString deep = QStringLiteral("{\"papers\":") + QString(100'000, u'[');
  TextToolResults text;
  text.results = {{"arxiv_get_papers", single}, {"arxiv_search_papers", deep}};
  // c0 gives 1 and 3. c1 repeats id 1 under another title and is ignored, c2 is marked as an
  // error, and c3 comes from a tool that is not an arXiv one. The text results then add 4, giving
  // 1, 3, 4.
  const QList<RequestMessage> conversation{
      ToolResultMessage{"c0", "arxiv_search_papers", list, false}, ToolResultMessage{"c1", "arxiv_get_papers", renamed, false},
      ToolResultMessage{"c2", "arxiv_get_papers", QString::fromStdString(paper("5").dump()), true},
      ToolResultMessage{"c3", "code_search", QString::fromStdString(paper("6").dump()), false}, text};
  const QList<PaperSource> papers = collectReturnedPapers(conversation);
  EXPECT_EQ(idsOf(papers), (QStringList{"1", "3", "4"}));
  EXPECT_EQ(papers[0].title, "Paper 1");
}

TEST(ArticleAgentTest, CitesPapersFindsArxivIdsEtAlAndPapersInAnyCase) {
  // Whole words count and longer ones do not, hence paperweight and arxivist. 2401.12345 and
  // 1706.0376 pass with four digits before the dot, while 12345.6789 has five and fails. Empty
  // text cites nothing.
  const std::vector<std::pair<QString, bool>> cases{
      {"See ArXiv for more.", true},       {"Shown in 2401.12345.", true},    {"Shown in 1706.0376.", true},
      {"Smith ET AL. found it.", true},    {"This Paper says so.", true},     {"Two papers agree.", true},
      {"A paperweight.", false},           {"An arxivist.", false},           {"Version 12345.6789.", false},
      {"Et alia, in Latin.", false},       {"Graphs are big.", false},        {"", false}};
  for (const auto& [text, cites] : cases) EXPECT_EQ(citesPapers(text), cites) << text.toStdString();
}

// An article set that, like the real one, serves only models proven to call tools.
class ProvenOnlyArticles : public test::RecordingToolSet {
 public:
  // A model that the catalogue does not know arrives here as an empty optional and must count as
  // not proven.
  bool servesModel(const std::optional<RecommendedModel>& entry) const override { return toolUseProven(entry); }
};

TEST(ArticleAgentTest, ArticleToolsAreUsableOnlyWhenRegisteredSwitchedOnAndProven) {
  // Knows only the ollama runtime, and there only the model named "proven" is proven. This
  // separates an unproven entry from having no entry at all.
  const RecommendedModelLookup catalogue = [](const QString& runtime, const QString& model) -> std::optional<RecommendedModel> {
    if (runtime != "ollama") return std::nullopt;
    return RecommendedModel{.standing = model == "proven" ? ToolCallingSupport::proven : ToolCallingSupport::unproven};
  };
  const auto settings = [](const QString& provider, const QString& model) {
    return AiSettings::defaults().copyWith({.model = model, .providerId = provider});
  };
  auto articles = std::make_shared<ProvenOnlyArticles>();
  ToolSetRegistry registered;
  registered.add(articles);
  EXPECT_FALSE(articleToolsUsable(ToolSetRegistry{}, catalogue, settings("ollama", "proven")));  // no set
  EXPECT_TRUE(articleToolsUsable(registered, catalogue, settings("ollama", "proven")));
  EXPECT_FALSE(articleToolsUsable(registered, catalogue, settings("ollama", "unproven")));
  EXPECT_FALSE(articleToolsUsable(registered, catalogue, settings("openai", "proven")));  // hosted: outside the catalogue
  // The registry shares this object, so switching it off after registration changes the next
  // answer. Since the same settings passed above, the switch alone causes the refusal.
  articles->on = false;
  EXPECT_FALSE(articleToolsUsable(registered, catalogue, settings("ollama", "proven")));
}

} // namespace
} // namespace corvane
