/*
 * Runs findPapers and readFoundPapers against a served dataset and checks the order of hits, their
 * topic labels, the two callbacks and how long the corpus stays alive. Terms are added to the
 * builder first, because find() builds and serves the dataset itself before it searches.
 */
#include "articles/corpus/find_papers.h"
#include "corpus_fixture.h"

#include "support/wait_until.h"

namespace corvane::test {
namespace {

class FindPapersTest : public CorpusFixture {
 protected:
  QList<FoundPaper> find(const QString& query, QHash<QString, double> weights = {}) {
    serveDataset();
    auto store = makeStore();
    // The store callback is a coroutine lambda: its capture lives in the closure and not in the
    // coroutine, so the closure must outlive the task it returns.
    FindPapersParts parts{.store = [store]() -> QCoro::Task<std::shared_ptr<CorpusStore>> { co_return store; },
                          .recordTopicHits = [this](QStringList categories, std::shared_ptr<ArticleCorpus>) { topicHits << categories; },
                          .invalidateStoreSize = [this] { ++invalidations; }};
    return awaitTask(findPapers(parts, query, std::move(weights)));
  }
  static QStringList idsOf(const QList<FoundPaper>& found) {
    QStringList ids;
    for (const FoundPaper& entry : found) ids << entry.paper.id;
    return ids;
  }

  QList<QStringList> topicHits;
  int invalidations = 0;
};

TEST_F(FindPapersTest, ListsHitsInOrderWithTopicsAndLeavesOutHitsWithoutARecord) {
  builder.terms(QStringLiteral("2409.00001"), {{QStringLiteral("codes"), 250}});
  builder.terms(QStringLiteral("2409.99999"), {{QStringLiteral("codes"), 200}});  // in the search files only
  builder.terms(QStringLiteral("hep-th/9901001"), {{QStringLiteral("codes"), 20}});
  const QList<FoundPaper> found = find(QStringLiteral("codes"));
  EXPECT_EQ(idsOf(found), (QStringList{"2409.00001", "hep-th/9901001"}));
  EXPECT_EQ(found[0].topicLabel, QStringLiteral("Quantum error correction"));
  EXPECT_EQ(found[1].topicLabel, std::nullopt);
  EXPECT_EQ(topicHits, (QList<QStringList>{{QStringLiteral("quant-ph"), QStringLiteral("hep-th")}}));
  EXPECT_EQ(invalidations, 1);
}

// The two papers have mirrored codes, 250 and 10 against 10 and 250, so the order hangs on the
// weights: with codes cut to 0.1, the paper strong in torus comes first.
TEST_F(FindPapersTest, WeightsDecideWhichTermLeads) {
  builder.terms(QStringLiteral("2409.00001"), {{QStringLiteral("codes"), 250}, {QStringLiteral("torus"), 10}});
  builder.terms(QStringLiteral("2409.12345"), {{QStringLiteral("codes"), 10}, {QStringLiteral("torus"), 250}});
  EXPECT_EQ(idsOf(find(QStringLiteral("codes torus"), {{QStringLiteral("codes"), 0.1}})), (QStringList{"2409.12345", "2409.00001"}));
}

TEST_F(FindPapersTest, AFailedReadKeepsTheCorpusForTheReadsStillRunning) {
  // The labels arrive late and every record read fails, so the reading ends while a topic read
  // it started still waits; that read goes on over the corpus after the caller lets it go.
  const QMap<QString, QByteArray> files = builder.build();
  for (auto it = files.begin(); it != files.end(); ++it) {
    CannedResponse reply{.body = it.value()};
    if (it.key().endsWith(QLatin1String("/map.json"))) reply.headerDelay = std::chrono::milliseconds(300);
    // This prefix does not match papers/topic-group-, so the topic files still load while the
    // records fail.
    if (it.key().startsWith(QLatin1String("papers/group-"))) reply = CannedResponse{.status = 404};
    server.respond("/topic-map/" + it.key().toUtf8(), std::move(reply));
  }
  auto store = makeStore();
  std::shared_ptr<ArticleCorpus> corpus = open(store);
  // A weak pointer watches the corpus without keeping it alive. The move below gives up the test's
  // own reference, so whatever still holds the corpus afterwards is a running read.
  const std::weak_ptr<ArticleCorpus> held = corpus;
  QCoro::Task<QList<FoundPaper>> reading = readFoundPapers(std::move(corpus), {QStringLiteral("2409.12345")});
  corpusFailureOf(std::move(reading));
  EXPECT_FALSE(held.expired()) << "the waiting topic read still uses the corpus";
  // The wait has to outlast the 300 ms delay of the map file, after which the topic read can
  // finish and release the corpus.
  EXPECT_TRUE(waitUntil([&] { return held.expired(); })) << "the corpus goes once its last read ends";
}

} // namespace
} // namespace corvane::test
