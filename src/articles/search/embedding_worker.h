#pragma once

#include "articles/embedding/text_embedder.h"

#include <QCoroTask>

#include <memory>

namespace corvane {

// Embedder calls made off the UI thread, which waits without blocking. Each call holds the
// embedder, so one disposed or replaced meanwhile stays alive until its call returns. A failure
// on the worker is rethrown to the awaiting coroutine.
QCoro::Task<bool> loadOnWorker(std::shared_ptr<TextEmbedder> embedder);
QCoro::Task<std::vector<float>> embedOnWorker(std::shared_ptr<TextEmbedder> embedder, QString text);
// Releases the embedder on a worker, after any call still running on it.
void disposeOnWorker(std::shared_ptr<TextEmbedder> embedder);

} // namespace corvane
