/*
 * Fills the cache ahead of use with the files of the topics to keep, one topic and one file at a
 * time, until a share of the store's cap is reached. Pinned topics are also listed beyond that
 * point, because their file names form the protected set given to the store.
 */
#include "app/log/log.h"
#include "articles/corpus/article_corpus.h"
#include "articles/corpus/corpus_store.h"

#include <QElapsedTimer>

namespace corvane {

QCoro::Task<int> CorpusStore::prefetchTopics(std::shared_ptr<ArticleCorpus> corpus, TopicInterest interest) {
  // Held in the coroutine frame, this reference keeps the store alive across each co_await.
  const auto store = shared_from_this();
  // A cap of 1000 bytes gives a budget of 750, leaving a quarter for files fetched otherwise.
  const qint64 budget = store->capBytes() * 3 / 4;
  QElapsedTimer elapsed;
  elapsed.start();
  QSet<QString> protectedNames;
  const QStringList topics = topicsToKeep(interest);
  int downloaded = 0;
  try {
    for (const QString& category : topics) {
      const bool pinned = interest.pinned.contains(category);
      const bool full = store->totalBytes() >= budget;
      // Past the budget only pins still matter: their files are listed to be protected.
      if (full && !pinned) continue;
      QCoro::Task<QStringList> listing = corpus->topicFiles(category, pinned);
      const QStringList files = co_await listing;
      if (pinned) {
        for (const QString& file : files) protectedNames.insert(file);
        // Handed over before this topic's downloads start, and again as each further pinned topic
        // adds its names.
        store->setProtectedFiles(protectedNames);
      }
      for (const QString& file : files) {
        if (store->index().contains(file)) continue;
        // Tested before each fetch, not after, so the last file may carry the total past the
        // budget.
        if (store->totalBytes() >= budget) break;
        QCoro::Task<nlohmann::json> fetching = store->fetchFile(file, false);
        co_await fetching;
        ++downloaded;
      }
    }
  } catch (const CorpusException& error) {
    // A corpus failure ends the whole run, but files already fetched still count in the result.
    Log::debug(QStringLiteral("[corpus] prefetch stopped"), {EnumLogField("kind", error.failure())});
  }
  // Needed when no pinned topic was listed: the store then receives an empty set.
  store->setProtectedFiles(protectedNames);
  Log::debug(QStringLiteral("[corpus] prefetched"),
             {CountLogField("categories", topics.size()), CountLogField("files", downloaded),
              CountLogField("bytes", store->totalBytes()), DurationLogField("ms", std::chrono::milliseconds(elapsed.elapsed()))});
  co_return downloaded;
}

} // namespace corvane
