/*
 * Runs one paper search from opening the dataset to the finished list, and binds it to the
 * application's article data. findPapers reaches that data only through the functions in its
 * parts, which findPapersPartsOf fills from a hub. After the results are gathered, it reports the
 * categories found and asks for the store size to be worked out again.
 */
#include "articles/corpus/find_papers.h"

#include "articles/corpus/article_corpus.h"
#include "articles/corpus/article_data_hub.h"

#include <vector>

namespace corvane {
namespace {

constexpr int kFoundLimit = 10;

} // namespace

QCoro::Task<QList<FoundPaper>> findPapers(FindPapersParts parts, QString query, QHash<QString, double> weights) {
  QCoro::Task<std::shared_ptr<CorpusStore>> waiting = parts.store();
  const std::shared_ptr<CorpusStore> store = co_await waiting;
  QCoro::Task<std::shared_ptr<ArticleCorpus>> opening = CorpusDataset(store).open();
  const std::shared_ptr<ArticleCorpus> corpus = co_await opening;
  ArticleSearchOptions options;
  options.weights = std::move(weights);
  QCoro::Task<std::vector<ArticleHit>> searching = corpus->search(query, kFoundLimit, options);
  const std::vector<ArticleHit> hits = co_await searching;
  // Every record and topic is asked for before any is awaited.
  std::vector<QCoro::Task<std::optional<PaperRecord>>> records;
  std::vector<QCoro::Task<std::optional<QString>>> topics;
  for (const ArticleHit& hit : hits) {
    records.push_back(corpus->paperRecord(hit.id));
    topics.push_back(corpus->topicLabel(hit.id));
  }
  QList<FoundPaper> found;
  QList<QStringList> categories;
  // The three lists share one index, so hit, record and topic stay paired. The topic is awaited
  // before a missing record is skipped, so both tasks of that hit have finished by then.
  for (std::size_t i = 0; i < hits.size(); ++i) {
    std::optional<PaperRecord> record = co_await records[i];
    std::optional<QString> topic = co_await topics[i];
    if (!record) continue;
    categories << record->categories;
    found.append({std::move(*record), std::move(topic)});
  }
  // Both callbacks may be empty, but `store` must be set. Papers in [cs.LG, cs.AI], [cs.LG] and
  // [math.CO] report cs.LG and math.CO.
  if (parts.recordTopicHits) parts.recordTopicHits(primaryCategories(categories), corpus);
  if (parts.invalidateStoreSize) parts.invalidateStoreSize();
  co_return found;
}

// The lambdas hold the hub by reference, so it must outlive the parts and every search started
// with them.
FindPapersParts findPapersPartsOf(ArticleDataHub& articleData) {
  return FindPapersParts{
      .store = [&articleData] { return articleData.store(); },
      .recordTopicHits = [&articleData](QStringList categories, std::shared_ptr<ArticleCorpus> corpus) {
        articleData.topicStats.queueUpdate(std::move(categories), std::move(corpus));
      },
      .invalidateStoreSize = [&articleData] { articleData.invalidateStoreSize(); }};
}

} // namespace corvane
