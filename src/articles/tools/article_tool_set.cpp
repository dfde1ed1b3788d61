/*
 * Connects the article data to the tool runs. For each run, prepare() opens the corpus and stores
 * it among the run's attachments; tools() and the tools themselves get it back through corpusOf().
 * So prepare() must have succeeded before tools() offers anything. The set reaches the application
 * only through the functions in its Dependencies, which articleToolSetOf fills from the data hub.
 */
#include "articles/tools/article_tool_set.h"

#include "ai/providers/tools/tool_set_registry.h"
#include "articles/corpus/article_corpus.h"
#include "articles/corpus/article_data_hub.h"
#include "articles/corpus/corpus_store.h"
#include "articles/store/article_data_host.h"
#include "articles/tools/field_tools.h"
#include "articles/tools/get_papers_tool.h"
#include "articles/tools/search_tools.h"

namespace corvane {

namespace {

const QString kAttachment = QStringLiteral("articles");

QString statusOf(CorpusFailure failure) {
  switch (failure) {
    case CorpusFailure::disabled: return QStringLiteral("disabled");
    case CorpusFailure::offline:
    // A failed HTTP answer is reported like having no connection; the status code is not passed
    // on.
    case CorpusFailure::http: return QStringLiteral("offline");
    case CorpusFailure::tooNew: return QStringLiteral("too_new");
    // Takes in notUsedYet, format, integrity and cancelled.
    default: return QStringLiteral("failed");
  }
}

} // namespace

QCoro::Task<ToolSetReadiness> ArticleToolSet::prepare(ToolRunContext context) {
  if (!deps_.enabled()) co_return ToolSetReadiness{false, QStringLiteral("disabled")};
  try {
    QCoro::Task<std::shared_ptr<CorpusStore>> awaiting = deps_.store();
    const std::shared_ptr<CorpusStore> store = co_await awaiting;
    QCoro::Task<std::shared_ptr<ArticleCorpus>> opening = CorpusDataset(store).open();
    std::shared_ptr<ArticleCorpus> corpus = co_await opening;
    context.attachments->insert(kAttachment, std::move(corpus));
  } catch (const CorpusException& error) {
    // Corpus failures become a readiness answer with a reason; exceptions of other types go on to
    // whoever awaits prepare().
    co_return ToolSetReadiness{false, statusOf(error.failure())};
  }
  co_return ToolSetReadiness{true, QString()};
}

QCoro::Task<QList<ModelTool>> ArticleToolSet::tools(ToolRunContext context) {
  if (!corpusOf(context)) co_return QList<ModelTool>();
  co_return QList<ModelTool>{makeSearchPapersTool(deps_.queueTopicHits), makeGetPapersTool(), makeWhatsNewTool(deps_.queueTopicHits),
                             makeRelatedFieldsTool(), makeNoveltyClaimsTool()};
}

SandboxPolicy ArticleToolSet::policy() const {
  SandboxPolicy policy;
  policy.egress = true;
  policy.egressHosts = {QLatin1String(kArticleDataHost)};
  return policy;
}

bool ArticleToolSet::servesModel(const std::optional<RecommendedModel>& entry) const { return toolUseProven(entry); }

std::shared_ptr<ArticleToolSet> articleToolSetOf(ArticleDataHub& articleData) {
  // The three functions capture the hub by reference, so it must outlive the set. The switch is
  // read at each call, so a changed setting counts from the next check.
  return std::make_shared<ArticleToolSet>(ArticleToolSet::Dependencies{
      .enabled = [&articleData] { return articleData.settings.value().enabled; },
      .queueTopicHits = [&articleData](QStringList categories, std::shared_ptr<ArticleCorpus> corpus) {
        articleData.topicStats.queueUpdate(std::move(categories), std::move(corpus));
      },
      .store = [&articleData] { return articleData.store(); }});
}

std::shared_ptr<ArticleCorpus> ArticleToolSet::corpusOf(const ToolRunContext& context) {
  // The cast is not checked at run time: whatever is stored under this key must be an
  // ArticleCorpus.
  return std::static_pointer_cast<ArticleCorpus>(context.attachments->value(kAttachment));
}

} // namespace corvane
