/*
 * Tests article search for ranking, filtering and the files it has to download. Fixtures describe
 * papers and their term strengths to the dataset builder before anything is served; each search
 * then runs on a freshly opened corpus. Requests counted from after the opening show which shards,
 * manifests and buckets a query touched. Two further fixtures replace the default papers, one with
 * a large set and one with papers from different years.
 */
#include "corpus_fixture.h"

namespace corvane::test {
namespace {

using Hits = std::vector<ArticleHit>;

class ArticleSearchTest : public CorpusFixture {
 public:
  ArticleSearchTest() {
    builder.shards = 3;
    builder.buckets = 2;
    // Adding 256 marks the term for that paper, on top of a strength of 9. The other values are
    // plain strengths.
    builder.terms(QStringLiteral("2409.12345"), {{"surface", 256 + 9}, {"codes", 4}})
        .terms(QStringLiteral("2409.00001"), {{"surface", 6}, {"codes", 7}})
        .terms(QStringLiteral("hep-th/9901001"), {{"strings", 3}, {"codes", 1}});
  }

  Hits search(const QString& query, int limit = 10, ArticleSearchOptions options = {}) {
    serveDataset();
    auto corpus = open(makeStore());
    // Taken after opening, so searchRequests() leaves out what opening itself downloads. A later
    // search in the same test moves the mark, and it uses the same cache folder.
    before = server.requestedPaths().size();
    return awaitTask(corpus->search(query, limit, std::move(options)));
  }
  QList<QByteArray> searchRequests() const { return server.requestedPaths().mid(before); }

  qsizetype before = 0;
};

TEST_F(ArticleSearchTest, OrdersByMarkedMatchThenScoreWithCoverage) {
  const Hits hits = search(QStringLiteral("Surface CODES of the torus"));
  // "surface" is marked for 2409.12345, so it leads although 2409.00001 scores as high on "codes".
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].id, QStringLiteral("2409.12345"));
  // Full coverage although "torus" is not among the terms given to the builder: the paper has both
  // "surface" and "codes".
  EXPECT_EQ(hits[0].coverage, 1.0);
  EXPECT_EQ(hits[1].id, QStringLiteral("2409.00001"));
  EXPECT_EQ(hits[2].id, QStringLiteral("hep-th/9901001"));
  EXPECT_GT(hits[2].coverage, 0.0);
  // This paper has "codes" but not "surface", so its coverage is partial.
  EXPECT_LT(hits[2].coverage, 1.0);
  // With one term the strengths 4, 7 and 1 decide, and the limit of 1 keeps only the paper with 7.
  EXPECT_EQ(search(QStringLiteral("codes"), 1), (Hits{{QStringLiteral("2409.00001"), 1.0}}));
}

TEST_F(ArticleSearchTest, ReadsOnlyTheTermsShardsManifestsAndBuckets) {
  search(QStringLiteral("strings"));
  const QList<QByteArray> paths = searchRequests();
  // Two shards (one per segment), the hep-th manifests of both segments and their bucket each.
  int shards = 0, manifests = 0, buckets = 0;
  for (const QByteArray& path : paths) {
    // contains() gives a bool, so each matching path adds one.
    shards += path.contains("/search/shard-");
    manifests += path.contains("/search/manifest-");
    buckets += path.contains("/search/seg-");
    EXPECT_FALSE(path.contains("quant-ph")) << path.constData();
  }
  EXPECT_LE(shards, 2);
  EXPECT_EQ(manifests, 2);
  EXPECT_LE(buckets, 2);
  EXPECT_GE(buckets, 1);
}

TEST_F(ArticleSearchTest, StopWordsAndPunctuationLoadNothing) {
  EXPECT_TRUE(search(QStringLiteral("the of a ... x")).empty());
  // Opening still makes requests, but a query with no usable word must add none.
  EXPECT_TRUE(searchRequests().isEmpty());
}

TEST_F(ArticleSearchTest, ACategoryFilterSearchesThatCategoryAlone) {
  // All three papers have "codes", and this one has the lowest strength, so only the filter can
  // put it first.
  const Hits hits = search(QStringLiteral("codes"), 10, {.category = QStringLiteral("hep-th")});
  EXPECT_EQ(hits, (Hits{{QStringLiteral("hep-th/9901001"), 1.0}}));
}

class LargeSearchTest : public CorpusFixture {
 public:
  LargeSearchTest() {
    // Drops the three papers of the base fixture, so the dataset holds only those added here.
    builder = DatasetBuilder();
    for (int i = 1; i <= 20000; ++i) {
      // Padding to five digits makes the text order of the ids equal their numeric order, on which
      // the tie-break relies.
      const QString id = QStringLiteral("2401.%1").arg(i, 5, 10, QLatin1Char('0'));
      builder.add({id, QString(), {"cs.LG"}, "2024-01-01", "", "", std::nullopt, nullptr});
      builder.terms(id, {{"gradients", i % 200 + 1}});
    }
  }
};

TEST_F(LargeSearchTest, TwentyThousandPostingsScoreOnAWorkerInTheInlineOrder) {
  serveDataset();
  auto corpus = open(makeStore());
  // Strengths run from 1 to 200, so 100 papers share the top value and the limit of 3 cuts through
  // that tie.
  const Hits hits = awaitTask(corpus->search(QStringLiteral("gradients"), 3));
  // Strength 200 first (i = 199, 399, ...), ties by id.
  EXPECT_EQ(hits, (Hits{{QStringLiteral("2401.00199"), 1.0}, {QStringLiteral("2401.00399"), 1.0}, {QStringLiteral("2401.00599"), 1.0}}));
}

class SinceYearTest : public CorpusFixture {
 public:
  SinceYearTest() {
    builder = DatasetBuilder();
    builder.add({"alg-geom/9501001", "Old", {"math.AG"}, "1995-01-03", "", "", std::nullopt, nullptr})
        .add({"1903.00001", "Middle", {"math.AG"}, "2019-03-01", "", "", std::nullopt, nullptr})
        .add({"2101.00001v2", "New", {"math.AG"}, "2021-01-05", "", "", std::nullopt, nullptr})
        .add({"2612.00001", "This year", {"math.AG"}, "2026-12-01", "", "", std::nullopt, nullptr});
    // Equal strengths leave only the id to order the hits.
    for (const char* id : {"alg-geom/9501001", "1903.00001", "2101.00001v2", "2612.00001"})
      builder.terms(QString::fromLatin1(id), {{"sheaves", 5}});
  }
};

TEST_F(SinceYearTest, OlderPapersGetNoEntryYetTheLimitStillFills) {
  serveDataset();
  auto corpus = open(makeStore());
  // The year has to be applied before the limit. Cutting to two first would let 1903.00001 take a
  // place by id order and leave a single hit after filtering.
  const Hits hits = awaitTask(corpus->search(QStringLiteral("sheaves"), 2, {.sinceYear = 2020}));
  EXPECT_EQ(hits, (Hits{{QStringLiteral("2101.00001v2"), 1.0}, {QStringLiteral("2612.00001"), 1.0}}));
}

TEST_F(SinceYearTest, TheCurrentYearReadsOnlyCurrentManifests) {
  serveDataset();
  auto corpus = open(makeStore());
  const qsizetype before = server.requestedPaths().size();
  const Hits hits = awaitTask(corpus->search(QStringLiteral("sheaves"), 5, {.sinceYear = 2026}));
  EXPECT_EQ(hits, (Hits{{QStringLiteral("2612.00001"), 1.0}}));
  bool frozenShardRead = false;
  for (const QByteArray& path : server.requestedPaths().mid(before)) {
    // The dot of math.AG becomes an underscore in file names.
    EXPECT_FALSE(path.contains("manifest-math_AG-frozen")) << path.constData();
    frozenShardRead |= path.contains("shard-frozen");
  }
  EXPECT_TRUE(frozenShardRead);  // frequencies still come from both segments
}

} // namespace
} // namespace corvane::test
