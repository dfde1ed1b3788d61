// Article search over 100,000 generated papers, end to end as a caller waits for it: a warm
// `ArticleCorpus.search` (its files decoded and kept by the corpus) beside a bare FTS5
// "MATCH … ORDER BY bm25 LIMIT 10" over the same titles and abstracts in a SQLCipher database,
// with the same queries (their terms joined by OR, as the search scores any of them). Then a
// cold search (a fresh corpus over the files in the cache folder), with the read, SHA-256,
// gunzip and parse of the files it loads timed apart, and warm searches by how many postings
// their terms have, at two collection sizes, to show cost follows postings, not papers.
#include "articles/corpus/article_corpus.h"
#include "articles/corpus/corpus_store.h"
#include "articles/corpus/query_terms.h"
#include "bare_gunzip.h"
#include "dataset_builder.h"
#include "storage/sql/connection.h"
#include "storage/sql/statement.h"
#include "support/await_task.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace corvane {

const char kBuildLogLevel[] = "warn";

namespace {

QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "article_search_benchmark";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

constexpr int kVocabulary = 6000;

QString word(int n) {
  QString text = QStringLiteral("w");
  for (int i = 0; i < 3; ++i, n /= 26) text += QChar(u'a' + n % 26);
  return text;
}

// Word n is picked about 1/n as often, as in real text.
int skewedWord(QRandomGenerator& random) { return int(random.bounded(1 + int(random.bounded(kVocabulary)))); }

// Queries of rare, middling and common words.
const QStringList& queries() {
  static const QStringList list{word(3000) + u' ' + word(4100), word(400) + u' ' + word(900) + u' ' + word(1500),
                                word(20) + u' ' + word(60)};
  return list;
}

struct Collection {
  QTemporaryDir dir;
  test::LoopbackHttpServer server{true};
  std::shared_ptr<CorpusStore> store;
  std::shared_ptr<ArticleCorpus> warm;
  std::unique_ptr<sql::Connection> fts;
  std::map<QString, QStringList> filesOfQuery;  // the cached files each query reads
};

// `papers` papers of 8 title and 60 abstract words in 20 categories, years 2019 to 2026.
std::unique_ptr<Collection> makeCollection(int papers, bool withFts) {
  application();
  auto made = std::make_unique<Collection>();
  test::DatasetBuilder builder;
  builder.shards = 32;
  builder.buckets = 64;
  QRandomGenerator random(11);
  std::unique_ptr<sql::Connection> fts;
  if (withFts) {
    fts = sql::Connection::open(made->dir.filePath(QStringLiteral("fts.db")), QByteArray(32, '\x5a'));
    fts->execute(QStringLiteral("CREATE VIRTUAL TABLE papers USING fts5(title, abstract)"));
    fts->begin();
  }
  std::unique_ptr<sql::Statement> insert =
      withFts ? std::make_unique<sql::Statement>(fts->handle(), QStringLiteral("INSERT INTO papers (title, abstract) VALUES (?, ?)")) : nullptr;
  for (int i = 0; i < papers; ++i) {
    const int year = 19 + i % 8;
    const QString id = QStringLiteral("%1%2.%3").arg(year).arg(1 + i % 12, 2, 10, QChar(u'0')).arg(i / 24 + 1, 5, 10, QChar(u'0'));
    QStringList title;
    QStringList abstract;
    QMap<QString, qint64> terms;
    for (int w = 0; w < 8; ++w) {
      title << word(skewedWord(random));
      terms[title.last()] = 200;
    }
    for (int w = 0; w < 60; ++w) {
      abstract << word(skewedWord(random));
      terms[abstract.last()] = std::min<qint64>(255, terms.value(abstract.last(), 20) + 10);
    }
    const QString category = QStringLiteral("cat.%1").arg(i % 20);
    builder.add({id, title.join(u' '), {category}, QStringLiteral("20%1-03-01").arg(year), QStringLiteral("A. Author"),
                 abstract.join(u' '), std::nullopt, nullptr});
    builder.terms(id, terms);
    if (insert) {
      insert->bindAll({title.join(u' '), abstract.join(u' ')});
      insert->step();
      insert->reset();
    }
  }
  insert.reset();
  if (fts) {
    fts->commit();
    made->fts = std::move(fts);
  }
  builder.serve(made->server);
  CorpusStoreOptions options;
  options.cacheFolder = made->dir.filePath(QStringLiteral("corpus"));
  options.address = QUrl(made->server.baseUrl());
  options.tls = made->server.clientTls();
  options.enabled = [] { return true; };
  options.everUsed = [] { return true; };
  options.capBytes = qint64(8) << 30;
  made->store = test::awaitTask(CorpusStore::create(options));
  made->warm = test::awaitTask(CorpusDataset(made->store).open());
  for (const QString& query : queries()) {
    const qsizetype before = made->server.requestedPaths().size();
    test::awaitTask(made->warm->search(query, 10));
    const QList<QByteArray> paths = made->server.requestedPaths().mid(before);
    for (const QByteArray& path : paths) made->filesOfQuery[query] << QString::fromUtf8(path).section(u'/', 2);
  }
  // Let the store's index writes and other deferred work of the downloads finish before timing.
  for (int round = 0; round < 2; ++round)
    for (const QString& query : queries()) test::awaitTask(made->warm->search(query, 10));
  QCoreApplication::processEvents();
  return made;
}

Collection& collection() {
  static std::unique_ptr<Collection> made = makeCollection(100000, true);
  return *made;
}

void BM_WarmSearch(benchmark::State& state) {
  Collection& c = collection();
  const QString query = queries().at(state.range(0));
  const qsizetype before = c.server.requestedPaths().size();
  for (auto _ : state) benchmark::DoNotOptimize(test::awaitTask(c.warm->search(query, 10)));
  state.SetLabel(query.toStdString());
  state.counters["downloads"] = double(c.server.requestedPaths().size() - before);
  state.counters["decoded"] = double(c.warm->decodedFileCount());
}
// The first search after the collection is built also pays for work the build left behind.
BENCHMARK(BM_WarmSearch)->DenseRange(0, 2)->MinWarmUpTime(1.0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Fts5Floor(benchmark::State& state) {
  Collection& c = collection();
  const QString match = tokenizeQuery(queries().at(state.range(0))).join(QStringLiteral(" OR "));
  for (auto _ : state) {
    benchmark::DoNotOptimize(c.fts->selectRows(QStringLiteral("SELECT rowid FROM papers WHERE papers MATCH ? ORDER BY bm25(papers) LIMIT 10"),
                                               {match}));
  }
  state.SetLabel(match.toStdString());
}
BENCHMARK(BM_Fts5Floor)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A fresh corpus each time: every file the query needs is read from the cache folder, checked,
// unpacked and parsed again.
void BM_ColdSearch(benchmark::State& state) {
  Collection& c = collection();
  const QString query = queries().at(state.range(0));
  for (auto _ : state) {
    ArticleCorpus cold(c.store, c.warm->version(), c.warm->papersIndex(), c.warm->searchIndex());
    benchmark::DoNotOptimize(test::awaitTask(cold.search(query, 10)));
  }
  state.counters["files"] = double(c.filesOfQuery[query].size());
}
BENCHMARK(BM_ColdSearch)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same files' read, SHA-256, gunzip and parse with bare libraries, each stage's share of one
// pass in its own counter (milliseconds).
void BM_ColdStagesFloor(benchmark::State& state) {
  Collection& c = collection();
  const QStringList files = c.filesOfQuery[queries().at(state.range(0))];
  double read = 0, hash = 0, gunzip = 0, parse = 0;
  QElapsedTimer timer;
  for (auto _ : state) {
    for (const QString& name : files) {
      timer.start();
      QFile in(c.store->cacheFolder() + u'/' + name);
      in.open(QIODevice::ReadOnly);
      const QByteArray bytes = in.readAll();
      read += double(timer.nsecsElapsed());
      timer.start();
      const QByteArray plain = name.endsWith(QStringLiteral(".gz")) ? bench::bareGunzip(bytes) : bytes;
      gunzip += double(timer.nsecsElapsed());
      timer.start();
      benchmark::DoNotOptimize(QCryptographicHash::hash(plain, QCryptographicHash::Sha256));
      hash += double(timer.nsecsElapsed());
      timer.start();
      benchmark::DoNotOptimize(nlohmann::json::parse(plain.constData(), plain.constData() + plain.size()));
      parse += double(timer.nsecsElapsed());
    }
  }
  const double perPassMs = 1e-6 / double(state.iterations());
  state.counters["read_ms"] = read * perPassMs;
  state.counters["hash_ms"] = hash * perPassMs;
  state.counters["gunzip_ms"] = gunzip * perPassMs;
  state.counters["parse_ms"] = parse * perPassMs;
  state.counters["files"] = double(files.size());
}
BENCHMARK(BM_ColdStagesFloor)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same rare-word query over 25,000 and 100,000 papers: the terms' postings grow with the
// collection, so the time does too, but a query of rarer words stays cheap at any size.
void BM_WarmSearchBySize(benchmark::State& state) {
  static std::unique_ptr<Collection> small = makeCollection(25000, false);
  Collection& c = state.range(0) == 0 ? *small : collection();
  const QString query = queries().at(state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(test::awaitTask(c.warm->search(query, 10)));
  state.counters["papers"] = state.range(0) == 0 ? 25000 : 100000;
}
BENCHMARK(BM_WarmSearchBySize)->ArgsProduct({{0, 1}, {0, 2}})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace corvane
