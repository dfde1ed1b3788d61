#pragma once

#include "articles/embedding/text_embedder.h"

#include <QCoroTask>
#include <QFuture>

#include <exception>
#include <memory>
#include <variant>

namespace corvane {

// Embedder calls made off the UI thread, which waits without blocking. Each call holds the
// embedder, so one disposed or replaced meanwhile stays alive until its call returns. A failure
// on the worker is rethrown to the awaiting coroutine.
QCoro::Task<bool> loadOnWorker(std::shared_ptr<TextEmbedder> embedder);
QCoro::Task<std::vector<float>> embedOnWorker(std::shared_ptr<TextEmbedder> embedder, QString text);

// An embed started on the worker whose vector is awaited later, so the UI thread can store the
// previous vector while this one is computed. Dropping it leaves the call to finish on its own.
struct StartedEmbed {
  QFuture<std::variant<std::vector<float>, std::exception_ptr>> outcome;
};
StartedEmbed startEmbedOnWorker(std::shared_ptr<TextEmbedder> embedder, QString text);
QCoro::Task<std::vector<float>> embedded(StartedEmbed started);
// Releases the embedder on a worker, after any call still running on it.
void disposeOnWorker(std::shared_ptr<TextEmbedder> embedder);

} // namespace corvane
