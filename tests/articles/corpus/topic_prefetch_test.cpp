/*
 * Drives topic statistics, prefetching and the reopening of the pinned corpus against a dataset
 * served on the loopback server. A queued update records hits in the fixture's interest, and a
 * topic that is followed as a result has its files prefetched into the store. The store bounds
 * this work by its cap, and the clock is moved by hand, so ten-minute limits are tested without
 * waiting. The updates run asynchronously: a test waits for idle() before it reads their results.
 */
#include "articles/corpus/article_topic_stats.h"
#include "articles/corpus/pinned_corpus.h"
#include "corpus_fixture.h"
#include "support/wait_until.h"

namespace corvane::test {
namespace {

class TopicPrefetchTest : public CorpusFixture {
 protected:
  // Gives cs.LG six papers of its own. The builder has to be filled before serveDataset() in the
  // test body.
  TopicPrefetchTest() {
    for (int i = 0; i < 6; ++i)
      builder.add({QStringLiteral("2410.%1").arg(10000 + i), QStringLiteral("Paper %1").arg(i), {"cs.LG"}, "2024-10-01",
                   "X", "Y", std::nullopt, nullptr});
  }

  // The hooks read the fixture's fields when called, so a test can change the switch, the clock or
  // the counts after the object is built. A coroutine lambda reads its captures from the closure,
  // not from the coroutine frame, so the closures must outlive the tasks they start.
  std::unique_ptr<ArticleTopicStats> makeStats(std::shared_ptr<CorpusStore> store) {
    return std::make_unique<ArticleTopicStats>(ArticleTopicStats::Dependencies{
        .enabled = [this] { return enabled; },
        .everUsed = [this] { return everUsed; },
        .recordHits = [this](QStringList categories) -> QCoro::Task<> {
          for (const QString& category : categories) interest.counts[category] += 1;
          co_return;
        },
        .interest = [this] { return interest; },
        .store = [store]() -> QCoro::Task<std::shared_ptr<CorpusStore>> { co_return store; },
        .now = [this] { return clock; }});
  }

  TopicInterest interest;
  QDateTime clock = QDateTime::fromSecsSinceEpoch(1'800'000'000);
};

TEST_F(TopicPrefetchTest, AFollowedTopicIsPrefetchedAtMostEveryTenMinutes) {
  serveDataset();
  auto store = makeStore();
  auto corpus = open(store);
  interest.counts = {{"cs.LG", 2}};
  auto stats = makeStats(store);
  stats->queueUpdate({"cs.LG"}, corpus);  // the third hit: followed
  // The counts go from 2 to 3 and then 4, but the second update falls inside the ten minutes, so
  // both hits are recorded and one prefetch runs.
  stats->queueUpdate({"cs.LG"}, corpus);
  ASSERT_TRUE(waitUntil([&] { return stats->idle(); }));
  EXPECT_EQ(interest.counts["cs.LG"], 4);
  EXPECT_EQ(stats->prefetchRuns(), 1);
  const QStringList files = awaitTask(corpus->topicFiles(QStringLiteral("cs.LG"), false));
  for (const QString& file : files) EXPECT_TRUE(store->index().contains(file)) << file.toStdString();

  clock = clock.addSecs(9 * 60 + 59);
  stats->queueUpdate({"cs.LG"}, corpus);
  ASSERT_TRUE(waitUntil([&] { return stats->idle(); }));
  EXPECT_EQ(stats->prefetchRuns(), 1);
  // Now exactly ten minutes after the first run, which is enough: the limit is inclusive.
  clock = clock.addSecs(1);
  stats->queueUpdate({"cs.LG"}, corpus);
  ASSERT_TRUE(waitUntil([&] { return stats->idle(); }));
  EXPECT_EQ(stats->prefetchRuns(), 2);

  enabled = false;
  // An hour further on, the ten-minute limit cannot be what holds the prefetch back; the switch
  // is.
  clock = clock.addSecs(3600);
  stats->queueUpdate({"cs.LG"}, corpus);
  ASSERT_TRUE(waitUntil([&] { return stats->idle(); }));
  EXPECT_EQ(stats->prefetchRuns(), 2);
  EXPECT_EQ(interest.counts["cs.LG"], 6);  // switched off: not even counted
}

TEST_F(TopicPrefetchTest, PrefetchStopsAtThreeQuartersOfTheCap) {
  serveDataset();
  auto store = makeStore();
  auto corpus = open(store);
  const qint64 opened = store->totalBytes();
  // Three quarters of this cap is about `opened` + 6 bytes, so prefetching may begin but passes
  // the mark almost at once.
  store->setCapBytes(opened * 4 / 3 + 8);  // room for very little beyond the open dataset
  interest.counts = {{"cs.LG", 3}, {"quant-ph", 3}};
  const int downloaded = awaitTask(store->prefetchTopics(corpus, interest));
  EXPECT_LE(downloaded, 2);
  EXPECT_GE(store->totalBytes(), store->capBytes() * 3 / 4);
  // Three quarters of this cap is about 6 bytes less than `opened`.
  store->setCapBytes(opened * 4 / 3 - 8);
  const qsizetype before = server.requestedPaths().size();
  EXPECT_EQ(awaitTask(store->prefetchTopics(corpus, interest)), 0);
  EXPECT_EQ(server.requestedPaths().size(), before);  // full before any topic: nothing fetched
}

TEST_F(TopicPrefetchTest, APinsFrozenFilesStayProtectedInAFullCache) {
  serveDataset();
  auto store = makeStore();
  auto corpus = open(store);
  // A pin needs no hits: the counts are empty here, yet the topic is prefetched.
  interest.pinned = {"quant-ph"};
  awaitTask(store->prefetchTopics(corpus, interest));
  // The second argument asks for the files of a pinned topic, which include the frozen ones looked
  // for below; the followed topic above passes false.
  const QStringList pinnedFiles = awaitTask(corpus->topicFiles(QStringLiteral("quant-ph"), true));
  for (const QString& file : pinnedFiles) ASSERT_TRUE(store->index().contains(file)) << file.toStdString();

  store->setCapBytes(store->totalBytes());  // now far past 75 % of the cap
  const qsizetype before = server.requestedPaths().size();
  EXPECT_EQ(awaitTask(store->prefetchTopics(corpus, interest)), 0);
  EXPECT_EQ(server.requestedPaths().size(), before);
  // The protected set holds the pinned files even though this run downloaded nothing, so
  // protection does not depend on having room to fetch.
  EXPECT_EQ(store->protectedFiles(), QSet<QString>(pinnedFiles.begin(), pinnedFiles.end()));
  const auto frozen = std::find_if(pinnedFiles.begin(), pinnedFiles.end(), [](const QString& f) { return f.contains("frozen"); });
  ASSERT_NE(frozen, pinnedFiles.end());
  // One byte below the stored size forces at least one file out.
  store->setCapBytes(store->totalBytes() - 1);
  EXPECT_TRUE(store->index().contains(*frozen));  // the unprotected files went first
}

TEST_F(TopicPrefetchTest, ThePinnedCorpusIsReopenedOnlyAfterTenMinutes) {
  int opens = 0;
  PinnedCorpus pinned(
      [&]() -> QCoro::Task<std::shared_ptr<ArticleCorpus>> {
        ++opens;
        // Null contents suffice because the test compares pointers and counts opens. The version
        // follows the counter, so the two corpora are v1 and v2.
        co_return std::make_shared<ArticleCorpus>(nullptr, QStringLiteral("v%1").arg(opens), nullptr, nullptr);
      },
      [this] { return clock; });
  auto first = awaitTask(pinned.pinnedCorpus());
  clock = clock.addSecs(9 * 60 + 59);
  EXPECT_EQ(awaitTask(pinned.pinnedCorpus()), first);
  clock = clock.addSecs(1);
  auto second = awaitTask(pinned.pinnedCorpus());
  EXPECT_NE(second, first);
  // Three calls, two opens: the call at 9:59 was answered with the first corpus.
  EXPECT_EQ(opens, 2);
}

} // namespace
} // namespace corvane::test
