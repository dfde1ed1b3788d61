// Find papers as the user waits for it, warm cache: from opening the dialog until its ten results
// are painted, beside the floor of a bare `findPapers` over the same store and query followed by a
// plain list of the same ten papers' texts painted. The dataset (400 papers, all about the query's
// words) is served over loopback TLS once and kept in the cache folder.
#include "articles/corpus/corpus_store.h"
#include "articles/corpus/find_papers.h"
#include "articles/corpus/search_query.h"
#include "articles/ui/find_papers_dialog.h"
#include "dataset_builder.h"
#include "recording_url_launcher.h"
#include "support/await_task.h"

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace corvane {

const char kBuildLogLevel[] = "warn";

namespace {

QApplication& application() {
  static int argc = 1;
  static char name[] = "find_papers_dialog_benchmark";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

QCoro::Task<std::shared_ptr<CorpusStore>> ready(std::shared_ptr<CorpusStore> store) { co_return store; }

const QList<WeightedText> kTexts{{QStringLiteral("Surface codes"), 1.0}, {QStringLiteral("Quantum error correction"), 0.5}};

struct Service {
  Service() {
    test::DatasetBuilder builder;
    builder.shards = 8;
    builder.label(7, QStringLiteral("Quantum error correction"));
    for (int i = 0; i < 400; ++i) {
      const QString id = QStringLiteral("2409.%1").arg(i, 5, 10, QLatin1Char('0'));
      builder.add({id, QStringLiteral("Surface codes, study %1").arg(i), {"quant-ph", "cs.IT"}, "2024-09-18",
                   "A. Author, B. Author", QStringLiteral("Thresholds of surface codes under circuit-level noise, case %1.").arg(i), 7,
                   nullptr});
      builder.terms(id, {{QStringLiteral("surface"), 1 + i % 250}, {QStringLiteral("codes"), 1 + (i * 7) % 250},
                         {QStringLiteral("correction"), 1 + (i * 3) % 250}});
    }
    builder.serve(server);
    CorpusStoreOptions options;
    options.cacheFolder = dir.filePath(QStringLiteral("corpus"));
    options.address = QUrl(server.baseUrl());
    options.tls = server.clientTls();
    options.enabled = [] { return true; };
    options.everUsed = [] { return true; };
    options.recordFirstUse = []() -> QCoro::Task<> { co_return; };
    options.capBytes = qint64(1) << 30;
    store = test::awaitTask(CorpusStore::create(options));
    // Warms the cache: later searches read their files from the cache folder.
    if (test::awaitTask(findPapers(parts(), query.query, query.weights)).size() != 10) qFatal("the dataset gives no ten papers");
  }

  FindPapersParts parts() {
    return FindPapersParts{.store = [opened = store] { return ready(opened); },
                           .recordTopicHits = [](QStringList, std::shared_ptr<ArticleCorpus>) {},
                           .invalidateStoreSize = [] {}};
  }

  QApplication& app = application();  // before the server: its sockets need the application
  QTemporaryDir dir;
  test::LoopbackHttpServer server{true};
  std::shared_ptr<CorpusStore> store;
  WeightedQuery query = weightedQuery(kTexts);
};

Service& service() {
  static Service shared;
  return shared;
}

void BM_FindPapersDialogUntilTenResultsPainted(benchmark::State& state) {
  Service& warm = service();
  test::RecordingUrlLauncher links;
  for (auto _ : state) {
    FindPapersDialog dialog(kTexts, true, warm.parts(), links);
    dialog.show();
    while (dialog.state()->phase() == FindPapersDialogState::Phase::running)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (dialog.state()->phase() != FindPapersDialogState::Phase::found) state.SkipWithError("the search did not find papers");
    dialog.repaint();
  }
}

void BM_BareFindPapersAndAPlainListPainted(benchmark::State& state) {
  Service& warm = service();
  for (auto _ : state) {
    const QList<FoundPaper> found = test::awaitTask(findPapers(warm.parts(), warm.query.query, warm.query.weights));
    QListWidget list;
    for (const FoundPaper& paper : found)
      list.addItem(paper.paper.title + u'\n' + paper.paper.id + u'\n' + paper.paper.authors.value_or(QString()) + u'\n' +
                   paper.paper.abstract.value_or(QString()));
    list.resize(560, 600);
    list.show();
    list.repaint();
  }
}

BENCHMARK(BM_FindPapersDialogUntilTenResultsPainted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFindPapersAndAPlainListPainted)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace corvane
