// The scan for LM Studio's partial downloads over a models folder of 20,000 files (20 publishers,
// 50 models each, 20 files a model, one in twenty a ".part" file), as the downloads sheet runs it
// on its worker, beside a floor that walks the same tree with a bare recursive QDirIterator and
// reads the size and time of each ".part" file it meets.
#include "runtimes/lm_studio_partials.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace corvane {

const char kBuildLogLevel[] = "warn";

namespace runtimes {
namespace {

constexpr int kPublishers = 20;
constexpr int kModels = 50;
constexpr int kFiles = 20;

// Made once per run: writing 20,000 files takes longer than reading them.
const QTemporaryDir& home() {
  static const QTemporaryDir dir = [] {
    QTemporaryDir made;
    for (int p = 0; p < kPublishers; ++p) {
      for (int m = 0; m < kModels; ++m) {
        const QString folder = made.filePath(QStringLiteral(".lmstudio/models/pub%1/model%2").arg(p).arg(m));
        QDir().mkpath(folder);
        for (int f = 0; f < kFiles; ++f) {
          QFile file(folder + QStringLiteral("/weights-%1.%2").arg(f).arg(f == 0 ? QStringLiteral("gguf.part") : QStringLiteral("gguf")));
          file.open(QIODevice::WriteOnly);
        }
      }
    }
    return made;
  }();
  return dir;
}

QString modelsFolder() { return home().filePath(QStringLiteral(".lmstudio/models")); }

void BM_ScanPartialDownloads(benchmark::State& state) {
  QProcessEnvironment environment;
  environment.insert(QStringLiteral("HOME"), home().path());
  for (auto _ : state) {
    const QList<ActiveDownload> found = scanPartialDownloads(environment);
    if (found.size() != kPublishers * kModels) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kPublishers * kModels * kFiles);
}

void BM_BareDirIteratorWalk(benchmark::State& state) {
  const QString root = modelsFolder();
  for (auto _ : state) {
    qsizetype found = 0;
    qint64 bytes = 0;
    QDirIterator it(root, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      it.next();
      if (!it.fileName().endsWith(QStringLiteral(".part"))) continue;
      const QFileInfo info = it.fileInfo();
      bytes += info.size() + info.lastModified().toSecsSinceEpoch();
      ++found;
    }
    if (found != kPublishers * kModels) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * kPublishers * kModels * kFiles);
}

BENCHMARK(BM_ScanPartialDownloads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareDirIteratorWalk)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace runtimes
} // namespace corvane

BENCHMARK_MAIN();
