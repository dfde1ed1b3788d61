#pragma once

#include "storage/store/session/master_key.h"

#include <QFuture>
#include <QString>
#include <QThread>

#include <exception>
#include <functional>
#include <memory>

namespace corvane::sql {
class Connection;
}

namespace corvane {

// A second connection to the application database and the one thread that uses it, for work the
// UI thread should not wait on while the disk syncs. Work runs one piece at a time in the order
// given, each in a transaction of its own; the connection opens with the first piece and is
// opened, used and closed on that thread alone.
class BackgroundConnection {
 public:
  using Work = std::function<void(sql::Connection&)>;

  // `threadName` names the thread in profiles and debuggers.
  explicit BackgroundConnection(const QString& threadName = QStringLiteral("database background"));
  // Finishes the work given, closes the connection and ends the thread.
  ~BackgroundConnection();
  BackgroundConnection(const BackgroundConnection&) = delete;
  BackgroundConnection& operator=(const BackgroundConnection&) = delete;

  // Runs `work` in one transaction, first opening the database at `path` with `key` when the
  // connection is closed; the key is wiped once used. The future holds the work's error, or null.
  QFuture<std::exception_ptr> run(QString path, MasterKey key, Work work);
  // The same outside any transaction, for reads only: each statement reads what is committed when
  // it starts, beside a transaction another connection holds open.
  QFuture<std::exception_ptr> read(QString path, MasterKey key, Work work);
  // Waits until the work given so far has ended.
  void finish();
  // Finishes, then closes the connection; later work opens it again.
  void close();

 private:
  QFuture<std::exception_ptr> post(std::function<void()> task);
  QFuture<std::exception_ptr> start(QString path, MasterKey key, Work work, bool inTransaction);

  QThread thread_;
  QObject* context_;  // lives on the thread, so what is posted to it runs there
  std::unique_ptr<sql::Connection> connection_;  // touched on the thread only
};

} // namespace corvane
