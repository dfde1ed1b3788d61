#pragma once

#include "app/log/errors.h"
#include "articles/search/semantic_search.h"
#include "storage/store/coroutine_waiters.h"

#include <QHash>

#include <optional>

namespace corvane::test {

// A search whose answers the test writes per query: how many nodes it indexes, where it waits
// (until the test wakes that gate) and what it ranks or why it fails. It never asks whether it was
// stopped, so the controller alone must keep a stale run from writing.
class ScriptedSearch : public SemanticSearch {
 public:
  struct Script {
    QStringList ranked;
    int indexes = 0;
    CoroutineWaiters* indexGate = nullptr; // waited on before each node is indexed
    CoroutineWaiters* rankGate = nullptr;  // waited on before ranking
    std::optional<QString> failure;        // ranking throws a StateError with this message
  };

  explicit ScriptedSearch(QHash<QString, Script>* scripts) : scripts_(scripts) {}

  QString modelName() const override { return QStringLiteral("scripted-model"); }

  QCoro::Task<> prepare(const SemanticSearchRequest& request, SemanticSearchReporter& reporter) override {
    const Script script = scripts_->value(request.query);
    if (script.indexes == 0) co_return;
    reporter.indexingStarted(script.indexes);
    for (int done = 1; done <= script.indexes; ++done) {
      if (script.indexGate) co_await script.indexGate->wait();
      reporter.indexed(done, script.indexes);
    }
    reporter.indexingFinished();
  }

  QCoro::Task<QStringList> rank(const SemanticSearchRequest& request) override {
    const Script script = scripts_->value(request.query);
    if (script.rankGate) co_await script.rankGate->wait();
    if (script.failure) throw StateError(*script.failure);
    co_return script.ranked;
  }

 private:
  QHash<QString, Script>* scripts_;
};

} // namespace corvane::test
