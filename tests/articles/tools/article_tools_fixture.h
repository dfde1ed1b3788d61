#pragma once

#include "ai/providers/tools/tool_registry.h"
#include "articles/tools/article_tool_set.h"
#include "corpus_fixture.h"

#include <memory>

namespace corvane::test {

// A text of `points` code points, every one outside the BMP, so a cut by UTF-16 units would differ.
inline QString pointsOf(int points) {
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

// A prepared article tool set and one run's context, calling its tools through the dispatcher.
class ArticleToolsFixture : public CorpusFixture {
 protected:
  // Prepares the set for one run; later calls share that run's budget.
  void prepare(qint64 readLimit = 60, bool withHost = true) {
    serveDataset();
    auto store = makeStore();
    ArticleToolSet::Dependencies dependencies{
        .enabled = [] { return true; },
        .queueTopicHits = [this](QStringList categories, std::shared_ptr<ArticleCorpus>) { topicHits << categories; },
        .store = [store]() -> QCoro::Task<std::shared_ptr<CorpusStore>> { co_return store; },
        .readLimit = readLimit};
    set = withHost ? std::make_shared<ArticleToolSet>(dependencies) : std::make_shared<ElsewhereToolSet>(dependencies);
    context = ToolRunContext::init(CancelToken::create());
    ASSERT_TRUE(awaitTask(set->prepare(context)).ready);
    for (ModelTool& tool : awaitTask(set->tools(context))) registry.add(std::move(tool), set);
  }

  ToolResult call(const QString& name, nlohmann::json arguments) {
    if (!set) prepare();
    before = server.requestedPaths().size();
    return awaitTask(registry.invoke(name, std::move(arguments), context));
  }

  // The text the model reads back.
  QString text(const QString& name, nlohmann::json arguments) { return toolResultText(call(name, std::move(arguments))); }

  std::shared_ptr<ArticleToolSet> set;
  ToolRunContext context;
  ToolRegistry registry;
  QList<QStringList> topicHits;
  qsizetype before = 0;
};

} // namespace corvane::test
