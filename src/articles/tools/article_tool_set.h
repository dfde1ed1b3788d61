#pragma once

#include "ai/providers/tools/tool_set.h"

#include <QCoroTask>
#include <QStringList>

#include <functional>
#include <memory>

namespace corvane {

class ArticleCorpus;
class ArticleDataHub;
class CorpusStore;

// The article tools' set: usable while the switch is on, reaching only the article-data host.
// `prepare` opens the dataset afresh for each run and keeps the corpus with the run.
class ArticleToolSet : public ToolSet {
 public:
  struct Dependencies {
    std::function<bool()> enabled;
    std::function<void(QStringList categories, std::shared_ptr<ArticleCorpus> corpus)> queueTopicHits;
    std::function<QCoro::Task<std::shared_ptr<CorpusStore>>()> store;
    // Papers all the set's tools together may read in one run.
    qint64 readLimit = 60;
  };

  explicit ArticleToolSet(Dependencies dependencies) : deps_(std::move(dependencies)) {}

  QString name() const override { return QStringLiteral("articles"); }
  // "disabled", "offline", "too_new" or "failed" when the dataset cannot be opened.
  QCoro::Task<ToolSetReadiness> prepare(ToolRunContext context) override;
  // The arXiv tools of a prepared run; none while the run holds no corpus.
  QCoro::Task<QList<ModelTool>> tools(ToolRunContext context) override;
  SandboxPolicy policy() const override;
  qint64 readLimit() const override { return deps_.readLimit; }
  bool servesModel(const std::optional<RecommendedModel>& entry) const override;
  bool switchedOn() const override { return deps_.enabled(); }

  // The corpus `prepare` opened for this run; none before it or when it failed.
  static std::shared_ptr<ArticleCorpus> corpusOf(const ToolRunContext& context);
  const Dependencies& dependencies() const { return deps_; }

 private:
  Dependencies deps_;
};

// The set over the application's article data: its switch, its topic counts and its store.
std::shared_ptr<ArticleToolSet> articleToolSetOf(ArticleDataHub& articleData);

} // namespace corvane
