/*
 * Exercises an opened corpus over the loopback server: reading JSON files, looking up topic labels
 * and listing the files of a topic. The usual order is to serve the dataset, add or override
 * single responses, then open the corpus and await its tasks. Counts of requested paths show
 * whether an answer came from memory or needed a download.
 */
#include "corpus_fixture.h"

namespace corvane::test {
namespace {

using ArticleCorpusTest = CorpusFixture;

TEST_F(ArticleCorpusTest, TheFiveHundredThirteenthFileDropsTheLeastRecentlyUsed) {
  serveDataset();
  QList<QString> names;
  for (int i = 0; i < 513; ++i) {
    // Every body differs and the name is derived from it, so the 513 files get distinct names that
    // match their content.
    const QByteArray body = QByteArray::fromStdString(nlohmann::json{{"n", i}}.dump());
    const QString name = contentAddressedName(QStringLiteral("f%1").arg(i), body, false);
    serveFile(QStringLiteral("papers/") + name, body);
    names << name;
  }
  auto corpus = open(makeStore());
  for (int i = 0; i < 512; ++i) awaitTask(corpus->readJson(QStringLiteral("papers"), names[i]));
  // Files 0 to 511 fill the 512 places. Reading file 0 again makes file 1 the oldest, so loading
  // file 512 pushes out file 1 and keeps file 0.
  awaitTask(corpus->readJson(QStringLiteral("papers"), names[0]));  // now the most recent
  const qsizetype before = server.requestedPaths().size();
  EXPECT_EQ(awaitTask(corpus->readJson(QStringLiteral("papers"), names[512])), nlohmann::json({{"n", 512}}));
  EXPECT_EQ(corpus->decodedFileCount(), 512);
  EXPECT_TRUE(corpus->holdsDecoded(QStringLiteral("papers/") + names[0]));
  EXPECT_FALSE(corpus->holdsDecoded(QStringLiteral("papers/") + names[1]));
  // One more request in total: only file 512 was downloaded.
  EXPECT_EQ(server.requestedPaths().size(), before + 1);
}

TEST_F(ArticleCorpusTest, AFileThatIsNoObjectFailsAtRead) {
  serveDataset();
  // Valid JSON under a name that matches its bytes, so the failure comes from the value being an
  // array and not from parsing or the content check.
  const QByteArray body = "[1]";
  const QString name = contentAddressedName(QStringLiteral("list"), body, false);
  serveFile(QStringLiteral("papers/") + name, body);
  auto corpus = open(makeStore());
  const CorpusException failure = corpusFailureOf(corpus->readJson(QStringLiteral("papers"), name));
  EXPECT_EQ(failure.failure(), CorpusFailure::format);
  EXPECT_EQ(failure.at(), "read");
}

TEST_F(ArticleCorpusTest, AFailedTopicMapLeavesTopicsWithoutLabels) {
  // Set before serving, because the version is part of the topic map's path.
  builder.version = QStringLiteral("2026.12.02");
  serveDataset();
  // Has to follow serveDataset(), so that the error replaces the map served there.
  server.respond("/topic-map/core/2026.12.02/map.json", CannedResponse{.status = 500});
  auto corpus = open(makeStore());
  EXPECT_FALSE(awaitTask(corpus->topicLabel(QStringLiteral("2409.12345"))));
  // The paper itself stays readable; only its label is lost.
  EXPECT_TRUE(awaitTask(corpus->paperRecord(QStringLiteral("2409.12345"))));
  const qsizetype before = server.requestedPaths().size();
  awaitTask(corpus->topicLabel(QStringLiteral("2409.00001")));
  EXPECT_FALSE(server.requestedPaths().mid(before).contains("/topic-map/core/2026.12.02/map.json"));  // once per corpus
}

TEST_F(ArticleCorpusTest, TheLookupThatLoadsTheLabelsAnswersTheLabelToo) {
  serveDataset();
  auto corpus = open(makeStore());
  // The first call has to wait for the label map instead of answering empty while it loads. The
  // second paper carries the same topic, 7, and so the same label.
  EXPECT_EQ(awaitTask(corpus->topicLabel(QStringLiteral("2409.12345"))), QStringLiteral("Quantum error correction"));
  EXPECT_EQ(awaitTask(corpus->topicLabel(QStringLiteral("2409.00001"))), QStringLiteral("Quantum error correction"));
}

TEST_F(ArticleCorpusTest, TopicFilesListRecentPapersAndSegmentsFrozenOnlyWhenPinned) {
  serveDataset();
  auto corpus = open(makeStore());
  const QStringList followed = awaitTask(corpus->topicFiles(QStringLiteral("quant-ph"), false));
  const QStringList pinned = awaitTask(corpus->topicFiles(QStringLiteral("quant-ph"), true));
  ASSERT_EQ(followed.size(), 3);  // recent, the current manifest and its one segment
  EXPECT_TRUE(followed[0].startsWith("papers/recent-quant-ph."));
  EXPECT_TRUE(followed[1].startsWith("search/manifest-quant-ph-current."));
  EXPECT_TRUE(followed[2].startsWith("search/seg-quant-ph-current."));
  // Pinning adds two files to the three above, and the frozen segment comes last.
  ASSERT_EQ(pinned.size(), 5);
  EXPECT_TRUE(pinned[4].startsWith("search/seg-quant-ph-frozen."));
  EXPECT_TRUE(awaitTask(corpus->topicFiles(QStringLiteral("nothing"), true)).isEmpty());
}

} // namespace
} // namespace corvane::test
