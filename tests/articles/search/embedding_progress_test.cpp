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
  ASSERT_TRUE(progress.value().startedAt);
  const QDateTime started = *progress.value().startedAt;

  progress.indexing(1, 4);
  EXPECT_EQ(progress.value().message, QString::fromUtf8("Indexing nodes 1/4…"));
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
  EXPECT_EQ(changes, 7);
  EXPECT_EQ(phaseLabel(EmbeddingTaskPhase::canceled), QStringLiteral("Canceled"));
}

} // namespace
} // namespace corvane
