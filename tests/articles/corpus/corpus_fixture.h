/*
 * Gives the corpus tests a ready environment: a temporary data folder, a loopback server and a
 * builder holding three papers. Tests adjust the builder or the switches, call serveDataset(),
 * then makeStore() and open(), which block until their tasks finish. The store reads the switches
 * through callbacks into the fixture, so a store must not be used after its fixture is gone.
 */
#pragma once

#include "articles/corpus/article_corpus.h"
#include "articles/corpus/corpus_store.h"
#include "dataset_builder.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane::test {

// A data directory, a TLS loopback service holding a small dataset, and the switches the store
// reads.
class CorpusFixture : public ::testing::Test {
 public:
  CorpusFixture() {
    // Label 7 is shared by the two quant-ph papers below; the hep-th paper has none.
    builder.label(7, QStringLiteral("Quantum error correction"));
    builder.add({"2409.12345", "Surface codes", {"quant-ph", "cs.IT"}, "2024-09-18", "A. Author", "Codes  on\n a torus.", 7,
                 nlohmann::json{{"new_claims", {{{"claim", "Lower threshold"}}}}, {"claims", 4}, {"prior_papers", 2.0}}});
    builder.add({"hep-th/9901001", "Old strings", {"hep-th"}, "1999-01-02", "B. Author", "Strings.", std::nullopt, nullptr});
    builder.add({"2409.00001", "Second surface", {"quant-ph"}, "2024-09-01", "C. Author", "More codes.", 7, nullptr});
  }

  QString cacheFolder() const { return data.path() + QStringLiteral("/corpus"); }

  CorpusStoreOptions options() {
    CorpusStoreOptions options;
    options.cacheFolder = cacheFolder();
    options.address = QUrl(server.baseUrl());
    options.tls = server.clientTls();
    // Read at each call, so a test can flip the switch on a live store. The cap and file ceiling
    // below are copied and must be set before makeStore().
    options.enabled = [this] { return enabled; };
    options.everUsed = [this] { return everUsed; };
    options.recordFirstUse = [this]() -> QCoro::Task<> {
      everUsed = true;
      ++useRecords;
      co_return;
    };
    options.capBytes = capBytes;
    options.fileCeiling = fileCeiling;
    return options;
  }

  // Every store made in a test uses the same folder, so a second one finds what the first left on
  // disk.
  std::shared_ptr<CorpusStore> makeStore() { return awaitTask(CorpusStore::create(options())); }
  std::shared_ptr<ArticleCorpus> open(const std::shared_ptr<CorpusStore>& store) {
    return awaitTask(CorpusDataset(store).open());
  }

  void serveDataset() { builder.serve(server); }
  void serveFile(const QString& name, QByteArray body) { server.respond("/topic-map/" + name.toUtf8(), CannedResponse{.body = std::move(body)}); }
  int requestCount() const { return int(server.requestedPaths().size()); }

  QByteArray readCached(const QString& name) const {
    QFile file(cacheFolder() + u'/' + name);
    // A file that cannot be opened reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  void writeCached(const QString& name, const QByteArray& bytes) const {
    // Names may contain folders, such as "papers/", which have to exist before the file can be
    // created.
    QDir().mkpath(QFileInfo(cacheFolder() + u'/' + name).absolutePath());
    QFile file(cacheFolder() + u'/' + name);
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  QTemporaryDir data;
  LoopbackHttpServer server{true};
  DatasetBuilder builder;
  bool enabled = true;
  bool everUsed = true;
  int useRecords = 0;
  // 500 MB, as 500 * 1024 * 1024.
  qint64 capBytes = 524288000;
  qint64 fileCeiling = kCorpusFileCeiling;
};

// The failure a task ends with; fails the test when it ends without one.
template <typename T>
CorpusException corpusFailureOf(QCoro::Task<T> task) {
  // Only CorpusException is caught, so another exception type passes through to the test.
  try {
    awaitTask(std::move(task));
  } catch (const CorpusException& error) {
    return error;
  }
  ADD_FAILURE() << "no CorpusException";
  // Placeholder that lets the caller continue; the test has already been marked as failed.
  return CorpusException(CorpusFailure::notUsedYet);
}

} // namespace corvane::test
