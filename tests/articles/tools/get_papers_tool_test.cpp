#include "ai/providers/tools/tool_registry.h"
#include "articles/tools/article_tool_set.h"
#include "corpus_fixture.h"

namespace corvane::test {
namespace {

// A text of `points` code points, every one outside the BMP, so a cut by UTF-16 units would differ.
QString pointsOf(int points) {
  QString text;
  for (int i = 0; i < points; ++i) text += QString::fromUcs4(U"\U0001D400");
  return text;
}

// The article set with a policy that lets the tools reach some other host only.
class ElsewhereToolSet : public ArticleToolSet {
 public:
  using ArticleToolSet::ArticleToolSet;
  SandboxPolicy policy() const override {
    SandboxPolicy policy = ArticleToolSet::policy();
    policy.egressHosts = {QStringLiteral("elsewhere.example")};
    return policy;
  }
};

class GetPapersToolTest : public CorpusFixture {
 protected:
  GetPapersToolTest() {
    builder.add({"2401.00200", "Authors at the cut", {"cs.LG"}, "2024-01-02", pointsOf(200), pointsOf(1200), std::nullopt, nullptr});
    builder.add({"2401.00201", "Authors past the cut", {"cs.LG"}, "", pointsOf(201), pointsOf(1201), std::nullopt, nullptr});
  }

  // Prepares the set for one run and calls the tool through the dispatcher.
  ToolResult call(nlohmann::json arguments, qint64 readLimit = 60, bool withHost = true) {
    serveDataset();
    auto store = makeStore();
    ArticleToolSet::Dependencies dependencies{
        .enabled = [] { return true; },
        .queueTopicHits = [](QStringList, std::shared_ptr<ArticleCorpus>) {},
        .store = [store]() -> QCoro::Task<std::shared_ptr<CorpusStore>> { co_return store; },
        .readLimit = readLimit};
    std::shared_ptr<ArticleToolSet> set = withHost ? std::make_shared<ArticleToolSet>(dependencies)
                                                   : std::make_shared<ElsewhereToolSet>(dependencies);
    ToolRunContext context = ToolRunContext::init(CancelToken::create());
    EXPECT_TRUE(awaitTask(set->prepare(context)).ready);
    ToolRegistry registry;
    for (ModelTool& tool : awaitTask(set->tools(context))) registry.add(std::move(tool), set);
    before = server.requestedPaths().size();
    return awaitTask(registry.invoke(QStringLiteral("arxiv_get_papers"), std::move(arguments), context));
  }

  qsizetype before = 0;
};

TEST_F(GetPapersToolTest, ListsTheFirstFiveIdsFullWithRepeatsAndTheOnesNotFound) {
  const ToolResult result = call({{"ids", {"2409.12345", "9999.99999", "2409.12345", "hep-th/9901001", "2409.00001", "2401.00200", "2401.00201"}}});
  ASSERT_TRUE(std::holds_alternative<ToolSuccess>(result));
  const ToolSuccess& success = std::get<ToolSuccess>(result);
  const nlohmann::json expectedFirst = {
      {"id", "2409.12345"}, {"title", "Surface codes"}, {"date", "2024-09-18"}, {"categories", {"quant-ph", "cs.IT"}},
      {"topic", "Quantum error correction"}, {"url", "https://arxiv.org/abs/2409.12345"},
      {"authors", "A. Author"}, {"abstract", "Codes  on\n a torus."}};
  ASSERT_EQ(success.payload["papers"].size(), 4u);
  EXPECT_EQ(success.payload["papers"][0], expectedFirst);
  EXPECT_EQ(success.payload["papers"][1], expectedFirst);
  EXPECT_EQ(success.payload["papers"][2]["topic"], nullptr);
  EXPECT_EQ(success.payload["not_found"], nlohmann::json({"9999.99999"}));
  EXPECT_EQ(success.touched, (QStringList{"2409.12345", "hep-th/9901001", "2409.00001"}));
}

TEST_F(GetPapersToolTest, CutsAuthorsAndAbstractByCodePoints) {
  const ToolResult result = call({{"ids", {"2401.00200", "2401.00201"}}});
  ASSERT_TRUE(std::holds_alternative<ToolSuccess>(result));
  const nlohmann::json& papers = std::get<ToolSuccess>(result).payload["papers"];
  const QString ellipsis(QChar(0x2026));
  EXPECT_EQ(papers[0]["authors"], pointsOf(200).toStdString());
  EXPECT_EQ(papers[0]["abstract"], pointsOf(1200).toStdString());
  EXPECT_EQ(papers[1]["authors"], (pointsOf(200) + ellipsis).toStdString());
  EXPECT_EQ(papers[1]["abstract"], (pointsOf(1200) + ellipsis).toStdString());
}

TEST_F(GetPapersToolTest, APolicyWithoutTheHostIsRefusedWithNothingSent) {
  const ToolResult result = call({{"ids", {"2409.12345"}}}, 60, false);
  ASSERT_TRUE(std::holds_alternative<ToolError>(result));
  EXPECT_EQ(std::get<ToolError>(result).message, QStringLiteral("The tool arxiv_get_papers is not allowed to do that."));
  EXPECT_EQ(server.requestedPaths().size(), before);
}

TEST_F(GetPapersToolTest, TheReadLimitMetMidRunGivesTheBudgetErrorAndNoPayload) {
  const ToolResult result = call({{"ids", {"2409.12345", "2409.00001", "hep-th/9901001"}}}, 2);
  ASSERT_TRUE(std::holds_alternative<ToolError>(result));
  EXPECT_EQ(std::get<ToolError>(result).message, QStringLiteral("This run has used up what it may read from this source."));
}

} // namespace
} // namespace corvane::test
