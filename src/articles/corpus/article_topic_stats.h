#pragma once

#include "settings/topic_interest.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class ArticleCorpus;
class CorpusStore;

// Counts the categories the user keeps meeting and, at most every 10 minutes, prefetches the
// followed and pinned topics. Updates run one after another in the order they were queued.
class ArticleTopicStats {
 public:
  struct Dependencies {
    std::function<bool()> enabled;
    std::function<bool()> everUsed;
    std::function<QCoro::Task<>(QStringList categories)> recordHits;
    std::function<TopicInterest()> interest;
    std::function<QCoro::Task<std::shared_ptr<CorpusStore>>()> store;
    std::function<QDateTime()> now;  // empty: the wall clock
    std::chrono::minutes interval{10};
  };

  explicit ArticleTopicStats(Dependencies dependencies) : deps_(std::move(dependencies)) {}

  void queueUpdate(QStringList categories, std::shared_ptr<ArticleCorpus> corpus);
  void dispose() { disposed_ = true; }
  bool idle() const { return !draining_ && pending_.isEmpty(); }
  int prefetchRuns() const { return runs_; }

 private:
  struct Update {
    QStringList categories;
    std::shared_ptr<ArticleCorpus> corpus;
  };
  QCoro::Task<> drain();
  QCoro::Task<> update(Update update);
  QDateTime now() const { return deps_.now ? deps_.now() : QDateTime::currentDateTimeUtc(); }

  Dependencies deps_;
  QList<Update> pending_;
  bool draining_ = false;
  bool disposed_ = false;
  std::optional<QDateTime> lastPrefetch_;
  int runs_ = 0;
  // Lets a queued drain see that the holder went.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace corvane
