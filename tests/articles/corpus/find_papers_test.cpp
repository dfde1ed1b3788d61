#include "articles/corpus/find_papers.h"
#include "corpus_fixture.h"

namespace corvane::test {
namespace {

class FindPapersTest : public CorpusFixture {
 protected:
  QList<FoundPaper> find(const QString& query, QHash<QString, double> weights = {}) {
    serveDataset();
    auto store = makeStore();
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

TEST_F(FindPapersTest, WeightsDecideWhichTermLeads) {
  builder.terms(QStringLiteral("2409.00001"), {{QStringLiteral("codes"), 250}, {QStringLiteral("torus"), 10}});
  builder.terms(QStringLiteral("2409.12345"), {{QStringLiteral("codes"), 10}, {QStringLiteral("torus"), 250}});
  EXPECT_EQ(idsOf(find(QStringLiteral("codes torus"), {{QStringLiteral("codes"), 0.1}})), (QStringList{"2409.12345", "2409.00001"}));
}

} // namespace
} // namespace corvane::test
