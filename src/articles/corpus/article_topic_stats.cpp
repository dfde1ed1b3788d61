/*
 * Runs queued updates one at a time in a single drain coroutine, with draining_ keeping a second
 * one from starting. Each update records its categories and then, if the interval has passed,
 * prefetches topics; a failure is logged and the drain moves on.
 */
#include "articles/corpus/article_topic_stats.h"

#include "app/log/fire_and_forget.h"
#include "app/log/log.h"
#include "articles/corpus/article_corpus.h"
#include "articles/corpus/corpus_store.h"

namespace corvane {

void ArticleTopicStats::queueUpdate(QStringList categories, std::shared_ptr<ArticleCorpus> corpus) {
  pending_.append({std::move(categories), std::move(corpus)});
  if (!draining_) fireAndForget(drain());
}

QCoro::Task<> ArticleTopicStats::drain() {
  draining_ = true;
  // The weak pointer lives in the coroutine's frame, so it can be tested after an await without
  // touching a member of a holder that is gone.
  const std::weak_ptr<bool> alive = alive_;
  while (!alive.expired() && !pending_.isEmpty()) {
    Update next = pending_.takeFirst();
    QCoro::Task<> running = update(std::move(next));
    co_await running;
  }
  if (!alive.expired()) draining_ = false;
}

QCoro::Task<> ArticleTopicStats::update(Update update) {
  try {
    if (disposed_ || !deps_.enabled() || !deps_.everUsed()) co_return;
    QCoro::Task<> recording = deps_.recordHits(update.categories);
    co_await recording;
    const TopicInterest interest = deps_.interest();
    if (topicsToKeep(interest).isEmpty()) co_return;
    const QDateTime started = now();
    // Ten minutes are 600,000 ms: a gap of 599,999 returns here.
    if (lastPrefetch_ && lastPrefetch_->msecsTo(started) < std::chrono::milliseconds(deps_.interval).count()) co_return;
    // Set before the awaits, so a failed prefetch also waits out the interval.
    lastPrefetch_ = started;
    ++runs_;
    QCoro::Task<std::shared_ptr<CorpusStore>> awaitingStore = deps_.store();
    const std::shared_ptr<CorpusStore> store = co_await awaitingStore;
    QCoro::Task<int> prefetching = store->prefetchTopics(update.corpus, interest);
    co_await prefetching;
  } catch (...) {
    Log::debug(QStringLiteral("[corpus] topics not updated"), {ErrorLogField("err", std::current_exception())});
  }
}

} // namespace corvane
