/*
 * Queues closures onto one thread's event loop and hands back each one's outcome as a future.
 * Calls to run(), read(), finish() and close() all end in post(), so the order of that queue
 * serializes the work, turns finish() into a barrier and lets connection_ do without a lock.
 */
#include "storage/store/session/background_connection.h"

#include "storage/sql/connection.h"
#include "storage/store/session/cipher_database.h"

#include <QPromise>

namespace corvane {

BackgroundConnection::BackgroundConnection(const QString& threadName) : context_(new QObject) {
  thread_.setObjectName(threadName);
  context_->moveToThread(&thread_);
  // context_ belongs to the thread, so it is deleted there as the thread ends, not by the
  // destructor's thread.
  QObject::connect(&thread_, &QThread::finished, context_, &QObject::deleteLater);
  thread_.start();
}

BackgroundConnection::~BackgroundConnection() {
  // Must come before quit(): close() waits for a posted task, which only a running event loop
  // delivers.
  close();
  thread_.quit();
  thread_.wait();
}

QFuture<std::exception_ptr> BackgroundConnection::post(std::function<void()> task) {
  auto promise = std::make_shared<QPromise<std::exception_ptr>>();
  QFuture<std::exception_ptr> future = promise->future();
  promise->start();
  QMetaObject::invokeMethod(
      context_,
      [promise, task = std::move(task)] {
        // A thrown exception becomes the future's value, so waiting does not rethrow it; the
        // caller has to look for a non-null result.
        std::exception_ptr failure;
        try {
          task();
        } catch (...) {
          failure = std::current_exception();
        }
        promise->addResult(failure);
        promise->finish();
      },
      Qt::QueuedConnection);
  return future;
}

QFuture<std::exception_ptr> BackgroundConnection::run(QString path, MasterKey key, Work work) {
  return start(std::move(path), std::move(key), std::move(work), true);
}

QFuture<std::exception_ptr> BackgroundConnection::read(QString path, MasterKey key, Work work) {
  return start(std::move(path), std::move(key), std::move(work), false);
}

QFuture<std::exception_ptr> BackgroundConnection::start(QString path, MasterKey key, Work work, bool inTransaction) {
  // Copies of the closure share this one key, so destroy() below wipes the key they all point to.
  auto opening = std::make_shared<MasterKey>(std::move(key));
  return post([this, path = std::move(path), opening, work = std::move(work), inTransaction] {
    if (!connection_) connection_ = openKeyedDatabase(path, *opening);
    opening->destroy();
    if (inTransaction)
      connection_->inTransaction([&] { work(*connection_); });
    else
      work(*connection_);
  });
}

void BackgroundConnection::finish() {
  // One thread takes the pieces in order: once this empty one ran, all before it have.
  post([] {}).waitForFinished();
}

void BackgroundConnection::close() {
  post([this] { connection_.reset(); }).waitForFinished();
}

} // namespace corvane
