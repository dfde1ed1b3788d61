// Key derivation and re-keying as the application runs them: the derivation's cost, and a
// re-key on a worker while the UI thread's event loop keeps ticking. "ui_block_max_ms" is the
// longest gap between two 1 ms ticks of the UI thread during the re-key.
#include "storage/sql/connection.h"
#include "storage/store/crypto/passphrase_key.h"
#include "storage/store/crypto/secure_bytes.h"
#include "storage/store/run_on_worker.h"
#include "storage/store/session/data_files.h"
#include "storage/store/session/database_file_steps.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace corvane {
namespace {

QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "store_benchmarks";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

void BM_DerivePassphraseKey(benchmark::State& state) {
  const QByteArray salt = fillRandomKey(16);
  for (auto _ : state) {
    QByteArray key = derivePassphraseKeyNow(QStringLiteral("correct horse battery staple"), std::nullopt, salt, KdfCost{});
    benchmark::DoNotOptimize(key.data());
    zeroBytes(key);
  }
}
BENCHMARK(BM_DerivePassphraseKey)->Unit(benchmark::kMillisecond);

// Fills an encrypted database with about `megabytes` MB of 64 KiB rows.
void fillDatabase(const QString& path, const QByteArray& key, int megabytes) {
  auto db = sql::Connection::open(path, key);
  db->execute(QStringLiteral("CREATE TABLE filler (data BLOB)"));
  db->inTransaction([&] {
    for (int i = 0; i < megabytes * 16; ++i)
      db->execute(QStringLiteral("INSERT INTO filler VALUES (?1)"), {fillRandomKey(64 * 1024)});
  });
}

QCoro::Task<> rekeyOnWorker(DataFiles files, QByteArray newKey, QByteArray oldKey) {
  QCoro::Task<> work = runOnWorker([files, newKey, oldKey] { rekeyDatabaseFile(files, newKey, oldKey, {}); });
  co_await work;
}

void BM_RekeyDatabase(benchmark::State& state) {
  application();
  QTemporaryDir dir;
  const DataFiles files(dir.path());
  QByteArray current = fillRandomKey(32);
  fillDatabase(files.database(), current, int(state.range(0)));
  double longestBlockMs = 0;
  for (auto _ : state) {
    const QByteArray next = fillRandomKey(32);
    QElapsedTimer sinceTick;
    double longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
      sinceTick.restart();
    });
    QElapsedTimer wall;
    wall.start();
    sinceTick.start();
    ticker.start();
    QCoro::waitFor(rekeyOnWorker(files, next, current));
    ticker.stop();
    state.SetIterationTime(wall.nsecsElapsed() / 1e9);
    longestBlockMs = std::max(longestBlockMs, longest);
    cleanUpRekeyBackups(files, {});
    current = next;
  }
  state.counters["ui_block_max_ms"] = longestBlockMs;
}
BENCHMARK(BM_RekeyDatabase)->Arg(10)->Arg(200)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace corvane
