// A cache hit of a 5 MB gzip file through the article-data store (the index lookup, read,
// SHA-256 check against the name, gunzip, JSON parse off the UI thread, the index write) beside
// a floor that reads the same file and runs bare zlib, SHA-256 and nlohmann on its bytes. Then
// eviction with its index save, and the index save alone, at 1,000 and 10,000 entries.
#include "articles/corpus/corpus_store.h"
#include "bare_gunzip.h"
#include "dataset_builder.h"
#include "support/await_task.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>


namespace corvane {

const char kBuildLogLevel[] = "warn";

namespace {

QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "corpus_store_benchmark";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// Paper-like JSON whose gzip is about 5 MB: random words compress about threefold.
QByteArray paperJson() {
  QRandomGenerator random(7);
  nlohmann::json papers = nlohmann::json::array();
  std::string abstract;
  for (int i = 0; i < 5100; ++i) {
    abstract.clear();
    for (int w = 0; w < 220; ++w) {
      const int length = 3 + int(random.bounded(7));
      for (int c = 0; c < length; ++c) abstract.push_back(char('a' + random.bounded(26)));
      abstract.push_back(' ');
    }
    papers.push_back({{"id", "2409." + std::to_string(10000 + i)}, {"authors", "A. Author, B. Author"}, {"abstract", abstract}});
  }
  return QByteArray::fromStdString(nlohmann::json{{"papers", papers}}.dump());
}

struct CachedFile {
  QTemporaryDir dir;
  QString name;
  std::shared_ptr<CorpusStore> store;
};

CachedFile& cachedFile() {
  static CachedFile file = [] {
    CachedFile made;
    const QByteArray plain = paperJson();
    const QByteArray packed = test::gzipBytes(plain);
    made.name = QStringLiteral("papers/text.") +
                QString::fromLatin1(QCryptographicHash::hash(plain, QCryptographicHash::Sha256).toHex().left(12)) +
                QStringLiteral(".json.gz");
    const QString folder = made.dir.path() + QStringLiteral("/corpus");
    QDir().mkpath(folder + QStringLiteral("/papers"));
    QFile out(folder + u'/' + made.name);
    out.open(QIODevice::WriteOnly);
    out.write(packed);
    out.close();
    CorpusStoreOptions options;
    options.cacheFolder = folder;
    options.enabled = [] { return true; };
    options.everUsed = [] { return true; };
    made.store = test::awaitTask(CorpusStore::create(options));
    return made;
  }();
  return file;
}

void BM_CacheHitThroughStore(benchmark::State& state) {
  application();
  CachedFile& file = cachedFile();
  for (auto _ : state) benchmark::DoNotOptimize(test::awaitTask(file.store->fetchFile(file.name)));
  state.counters["gzip_bytes"] = double(file.store->index().at(file.name).size);
}
BENCHMARK(BM_CacheHitThroughStore)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CacheHitFloor(benchmark::State& state) {
  application();
  CachedFile& file = cachedFile();
  const QString path = file.store->cacheFolder() + u'/' + file.name;
  for (auto _ : state) {
    QFile in(path);
    in.open(QIODevice::ReadOnly);
    const QByteArray plain = bench::bareGunzip(in.readAll());
    benchmark::DoNotOptimize(QCryptographicHash::hash(plain, QCryptographicHash::Sha256));
    benchmark::DoNotOptimize(nlohmann::json::parse(plain.constData(), plain.constData() + plain.size()));
  }
}
BENCHMARK(BM_CacheHitFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// A store whose index holds `count` files of 1,000 bytes each, the first the least recently used.
std::shared_ptr<CorpusStore> storeWithEntries(QTemporaryDir& dir, int count) {
  const QString folder = dir.path() + QStringLiteral("/corpus");
  QDir().mkpath(folder + QStringLiteral("/papers"));
  StoreIndex index;
  for (int i = 0; i < count; ++i) {
    const QString name = QStringLiteral("papers/f%1.json").arg(i, 5, 10, QChar('0'));
    QFile file(folder + u'/' + name);
    file.open(QIODevice::WriteOnly);
    index[name] = {1000, 1'000'000 + i};
  }
  QFile indexFile(folder + QStringLiteral("/.store-index"));
  indexFile.open(QIODevice::WriteOnly);
  indexFile.write(serialiseStoreIndex(index));
  indexFile.close();
  CorpusStoreOptions options;
  options.cacheFolder = folder;
  options.capBytes = qint64(count) * 1000;
  return test::awaitTask(CorpusStore::create(options));
}

// One file over the cap: the candidates ordered, the oldest removed, the index written.
void BM_EvictOneAndSaveIndex(benchmark::State& state) {
  application();
  QTemporaryDir dir;
  const int count = int(state.range(0));
  auto store = storeWithEntries(dir, count);
  const QString oldest = store->index().begin()->first;
  for (auto _ : state) {
    state.PauseTiming();
    store->setCapBytes(qint64(count) * 1000);
    store->writeAtomically(oldest, QByteArray(1000, ' '));
    // Back in the index as the oldest file, one over the cap.
    const_cast<StoreIndex&>(store->index())[oldest] = {1000, 0};
    state.ResumeTiming();
    store->setCapBytes(qint64(count - 1) * 1000);
  }
  state.SetComplexityN(count);
}
BENCHMARK(BM_EvictOneAndSaveIndex)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_SaveIndex(benchmark::State& state) {
  application();
  QTemporaryDir dir;
  auto store = storeWithEntries(dir, int(state.range(0)));
  for (auto _ : state) store->saveIndex();
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SaveIndex)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace
} // namespace corvane
