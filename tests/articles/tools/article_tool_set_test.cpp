/*
 * Checks how ArticleToolSet gets ready for a run: switched off, failing in several ways, and
 * succeeding. Each test builds a set over a store, calls prepare() with a run's context and looks
 * at the readiness and at the corpus tied to that context. A corpus belongs to the run's context
 * and not to the set, which the last test proves by its lifetime.
 */
#include "articles/tools/article_tool_set.h"
#include "corpus_fixture.h"

namespace corvane::test {
namespace {

class ArticleToolSetTest : public CorpusFixture {
 protected:
  // The switch is read from the fixture each time the set asks, so a test may change enabled after
  // making the set. The set must not outlive the fixture.
  ArticleToolSet makeSet(std::shared_ptr<CorpusStore> store) {
    return ArticleToolSet({.enabled = [this] { return enabled; },
                           .queueTopicHits = [](QStringList, std::shared_ptr<ArticleCorpus>) {},
                           .store = [store]() -> QCoro::Task<std::shared_ptr<CorpusStore>> { co_return store; }});
  }
};

TEST_F(ArticleToolSetTest, SwitchedOffItIsDisabledWithoutAnyDownload) {
  // The dataset is on offer, so the empty list of requests below shows that the set didn't ask for
  // it, not that there was nothing to get.
  serveDataset();
  auto set = makeSet(makeStore());
  enabled = false;
  EXPECT_FALSE(set.switchedOn());
  const ToolSetReadiness readiness = awaitTask(set.prepare(ToolRunContext::init(CancelToken::create())));
  EXPECT_FALSE(readiness.ready);
  EXPECT_EQ(readiness.reason, "disabled");
  EXPECT_TRUE(server.requestedPaths().isEmpty());
  EXPECT_EQ(set.readLimit(), 60);
  EXPECT_EQ(set.policy().egressHosts, QSet<QString>{"paperwick.corvane.app"});
}

// Many causes come down to three statuses: a server error counts as offline like a failed
// connection, and data that can't be used counts as failed.
TEST_F(ArticleToolSetTest, EachFailureKindBecomesItsStatus) {
  struct Row {
    const char* what;
    // Spoils the dataset or the server's answer for one row, before the store of that row is made.
    std::function<void(ArticleToolSetTest&)> arrange;
    QString status;
  };
  const QList<Row> rows = {
      {"offline", [](CorpusFixture&) {}, "offline"},
      {"http", [](ArticleToolSetTest& f) { f.server.respond("/topic-map/dataset.json", CannedResponse{.status = 503}); }, "offline"},
      {"too new", [](ArticleToolSetTest& f) { f.builder.descriptorPatch = {{"format_version", 9}}; f.serveDataset(); }, "too_new"},
      {"format", [](ArticleToolSetTest& f) { f.builder.papersIndexVersion = "1999.01.01"; f.serveDataset(); }, "failed"},
      {"a bad index name", [](ArticleToolSetTest& f) { f.builder.descriptorPatch = {{"extensions", {{"papers", {{"index", "p.json"}}}}}}; f.serveDataset(); }, "failed"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The builder is shared by the rows, so what the row before spoiled is put back first.
    // Otherwise a format version of 9 would still be there in the rows after it.
    builder.descriptorPatch = nlohmann::json::object();
    builder.papersIndexVersion.reset();
    row.arrange(*this);
    CorpusStoreOptions storeOptions = options();
    // A local port where nothing is expected to listen, so the connection itself fails.
    if (QString(row.what) == "offline") storeOptions.address = QUrl(QStringLiteral("https://127.0.0.1:1/"));
    auto set = makeSet(awaitTask(CorpusStore::create(storeOptions)));
    ToolRunContext context = ToolRunContext::init(CancelToken::create());
    const ToolSetReadiness readiness = awaitTask(set.prepare(context));
    EXPECT_FALSE(readiness.ready);
    EXPECT_EQ(readiness.reason, row.status);
    // A failed prepare() must leave no corpus behind in the context, or tools could run on
    // half-loaded data.
    EXPECT_FALSE(ArticleToolSet::corpusOf(context));
  }
}

TEST_F(ArticleToolSetTest, AReadyRunKeepsItsCorpusUntilItsLastContextGoes) {
  serveDataset();
  auto set = makeSet(makeStore());
  // A weak pointer watches the corpus without keeping it alive.
  std::weak_ptr<ArticleCorpus> kept;
  {
    ToolRunContext context = ToolRunContext::init(CancelToken::create());
    const ToolSetReadiness readiness = awaitTask(set.prepare(context));
    EXPECT_TRUE(readiness.ready);
    // Copies of a context stand for the same run, so the copy finds the corpus that was prepared
    // through the original.
    const ToolRunContext copy = context;
    ASSERT_TRUE(ArticleToolSet::corpusOf(copy));
    EXPECT_EQ(ArticleToolSet::corpusOf(copy)->version(), "2026.12.01");
    kept = ArticleToolSet::corpusOf(copy);
    EXPECT_FALSE(ArticleToolSet::corpusOf(ToolRunContext::init(CancelToken::create())));  // another run
  }
  // Both contexts ended with the block while the set is still alive, so the set can't be what
  // holds the corpus.
  EXPECT_TRUE(kept.expired());
}

} // namespace
} // namespace corvane::test
