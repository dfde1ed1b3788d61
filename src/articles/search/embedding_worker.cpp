/*
 * Runs embedder calls on the thread pool and brings their result or exception back to the awaiting
 * coroutine. `start` packs either one into an `Outcome`, and `take` unpacks it after the await. An
 * embed can be awaited in one go or split into `startEmbedOnWorker` and `embedded`; both ways
 * share the same path.
 */
#include "articles/search/embedding_worker.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <variant>

namespace corvane {

namespace {

template <class T>
using Outcome = std::variant<T, std::exception_ptr>;

// Starts `work` on the shared pool, catching its failure so it can cross back. Kept out of the
// coroutines: the lambdas are built in plain functions, where their captures are plain copies.
template <class T, class F>
QFuture<Outcome<T>> start(F work) {
  return QtConcurrent::run([work = std::move(work)]() -> Outcome<T> {
    try {
      return work();
    } catch (...) {
      // Handed over as a value, so the exception keeps its type until `take` rethrows it.
      return std::current_exception();
    }
  });
}

template <class T>
T take(Outcome<T> outcome) {
  // Checked first: `std::get<T>` on an outcome that holds an error would throw
  // `bad_variant_access` and hide the real cause.
  if (auto* error = std::get_if<std::exception_ptr>(&outcome)) std::rethrow_exception(*error);
  return std::move(std::get<T>(outcome));
}

QFuture<Outcome<bool>> startLoad(std::shared_ptr<TextEmbedder> embedder) {
  return start<bool>([embedder = std::move(embedder)] { return embedder->load(); });
}

QFuture<Outcome<std::vector<float>>> startEmbed(std::shared_ptr<TextEmbedder> embedder, QString text) {
  return start<std::vector<float>>(
      [embedder = std::move(embedder), text = std::move(text)] { return embedder->embed(text); });
}

} // namespace

QCoro::Task<bool> loadOnWorker(std::shared_ptr<TextEmbedder> embedder) {
  co_return take(co_await startLoad(std::move(embedder)));
}

QCoro::Task<std::vector<float>> embedOnWorker(std::shared_ptr<TextEmbedder> embedder, QString text) {
  co_return co_await embedded(startEmbedOnWorker(std::move(embedder), std::move(text)));
}

StartedEmbed startEmbedOnWorker(std::shared_ptr<TextEmbedder> embedder, QString text) {
  return {startEmbed(std::move(embedder), std::move(text))};
}

QCoro::Task<std::vector<float>> embedded(StartedEmbed started) {
  co_return take(co_await started.outcome);
}

void disposeOnWorker(std::shared_ptr<TextEmbedder> embedder) {
  // Callers may pass an embedder that was never created or was already moved away; the job would
  // dereference null.
  if (!embedder) return;
  (void)QtConcurrent::run([embedder = std::move(embedder)] { embedder->dispose(); });
}

} // namespace corvane
