/*
 * Drives the progress notifier through the life of an indexing run and checks the value it
 * publishes after each call. A run begins with start, which may carry a stop callback and which
 * hands out a token naming the new holder; later calls update the phase, counts and message. The
 * tests also fix when a stop request runs that callback and which calls leave the holder alone.
 */
#include "articles/search/embedding_progress.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(EmbeddingProgress, EachOperationReplacesTheValueAsARunMovesThroughItsPhases) {
  EmbeddingProgressNotifier progress;
  int changes = 0;
  QObject::connect(&progress, &EmbeddingProgressNotifier::changed, [&] { ++changes; });

  progress.start(4);
  EXPECT_EQ(progress.value().phase, EmbeddingTaskPhase::preparing);
  EXPECT_EQ(progress.value().message, QString::fromUtf8("Preparing semantic index…"));
  EXPECT_TRUE(progress.value().active);
  // An ASSERT, because the next line dereferences the optional. The time is saved to show later
  // that a failure does not reset it.
  ASSERT_TRUE(progress.value().startedAt);
  const QDateTime started = *progress.value().startedAt;

  progress.indexing(1, 4);
  EXPECT_EQ(progress.value().message, QString::fromUtf8("Indexing nodes 1/4…"));
  // A message passed as third argument replaces the built one, while the counts are still taken
  // from the first two.
  progress.indexing(2, 4, QStringLiteral("Indexing nodes 2/4 (50%)"));
  EXPECT_EQ(progress.value().message, QStringLiteral("Indexing nodes 2/4 (50%)"));
  EXPECT_EQ(progress.value().done, 2);
  EXPECT_TRUE(progress.value().working());

  progress.ranking();
  EXPECT_EQ(progress.value().phase, EmbeddingTaskPhase::ranking);
  EXPECT_FALSE(progress.value().active); // ranking can no longer be cancelled
  EXPECT_TRUE(progress.value().working());

  progress.fail(QStringLiteral("broken"));
  EXPECT_EQ(progress.value().phase, EmbeddingTaskPhase::error);
  EXPECT_EQ(progress.value().error, QStringLiteral("broken"));
  EXPECT_EQ(progress.value().message,
            QString::fromUtf8("Ranking results…")); // kept
  EXPECT_EQ(progress.value().startedAt, started);
  EXPECT_FALSE(progress.value().working());

  progress.cancel();
  EXPECT_EQ(progress.value().phase, EmbeddingTaskPhase::canceled);
  EXPECT_EQ(progress.value().message, QStringLiteral("Operation canceled"));

  progress.idle();
  EXPECT_EQ(progress.value().phase, EmbeddingTaskPhase::idle);
  EXPECT_EQ(progress.value().total, 0);
  EXPECT_FALSE(progress.value().message);
  EXPECT_FALSE(progress.value().startedAt);
  // Seven calls were made: start, indexing twice, ranking, fail, cancel and idle. Each must emit
  // the signal exactly once.
  EXPECT_EQ(changes, 7);
  EXPECT_EQ(phaseLabel(EmbeddingTaskPhase::canceled), QStringLiteral("Canceled"));
}

TEST(EmbeddingProgress, AStopRequestReachesTheTaskThatHoldsTheProgressOnly) {
  EmbeddingProgressNotifier progress;
  int stops = 0;
  // A holder that stops and says so.
  progress.start(5, [&] {
    // The callback runs inside requestStop and calls back into the same notifier, so requestStop
    // has to cope with the value changing under it.
    ++stops;
    progress.cancel();
  });
  progress.indexing(2, 5);
  progress.requestStop();
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(progress.value().phase, EmbeddingTaskPhase::canceled);
  // Cancelling keeps the count reached, here 2 of 5.
  EXPECT_EQ(progress.value().done, 2);
  progress.requestStop(); // no longer active: nothing more to stop
  EXPECT_EQ(stops, 1);

  // A holder that stops without relabelling still leaves the progress canceled, not running.
  progress.start(5, [&] { ++stops; });
  progress.requestStop();
  EXPECT_EQ(stops, 2);
  EXPECT_EQ(progress.value().phase, EmbeddingTaskPhase::canceled);

  // A finished task's stop is gone, and a newer task's replaces an older one's.
  progress.start(5, [&] { stops += 100; });
  // Had finish left the callback in place, the request would add 100 to the count. The phase must
  // also stay done and not turn to canceled.
  progress.finish();
  progress.requestStop();
  EXPECT_EQ(progress.value().phase, EmbeddingTaskPhase::done);
  progress.start(5, [&] { stops += 100; });
  progress.start(5, [&] { stops += 10; });
  progress.requestStop();
  // The count was 2, and only the newest callback may run, so 2 + 10 = 12. Either of the other two
  // would have added 100.
  EXPECT_EQ(stops, 12);

  // Without a holder the request only marks the progress canceled.
  progress.start(5);
  progress.requestStop();
  EXPECT_EQ(progress.value().phase, EmbeddingTaskPhase::canceled);
}

TEST(EmbeddingProgress, EachStartNamesANewHolderWhichTheOtherCallsKeep) {
  EmbeddingProgressNotifier progress;
  // Zero means that no run has started yet.
  EXPECT_EQ(progress.holder(), 0u);
  const EmbeddingProgressToken first = progress.start(3);
  progress.indexing(1, 3);
  progress.cancel();
  EXPECT_EQ(progress.holder(), first);
  const EmbeddingProgressToken second = progress.start(3);
  EXPECT_NE(second, first);
  progress.idle();
  // Even idle, which clears the rest of the value, keeps the token, so a task can still tell
  // whether a newer one has taken over.
  EXPECT_EQ(progress.holder(), second);
}

} // namespace
} // namespace corvane
