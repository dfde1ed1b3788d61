#pragma once

#include "articles/corpus/corpus_store.h"
#include "support/loopback_http_server.h"

#include <QString>
#include <QUrl>

namespace corvane::test {

// Store options for article data served by `server`, cached under `dataFolder`, switched on and
// used before, so a test reaches the dataset without the first-use question.
inline CorpusStoreOptions loopbackCorpusOptions(const QString& dataFolder, const LoopbackHttpServer& server) {
  CorpusStoreOptions options;
  options.cacheFolder = dataFolder + QStringLiteral("/corpus");
  options.address = QUrl(server.baseUrl());
  options.tls = server.clientTls();
  options.enabled = [] { return true; };
  options.everUsed = [] { return true; };
  options.recordFirstUse = []() -> QCoro::Task<> { co_return; };
  return options;
}

} // namespace corvane::test
