#pragma once

#include "storage/sql/sql_value.h"
#include "storage/sql/statement.h"
#include "storage/sql/statement_tables.h"
#include "storage/sql/table_change_notifier.h"

#include <QHash>
#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace corvane::sql {

// One open, keyed SQLCipher database. Single-threaded: use it from the thread that opened it (only
// the engine's own commit of `commitAside` runs elsewhere, and every other use waits for it).
//
//   auto db = Connection::open(path, rawKey);          // throws DatabaseError (wrong key: code 26)
//   db->execute("UPDATE maps SET title = ? WHERE id = ?", {title, id});
//   for (const SqlRow& row : db->selectRows("SELECT * FROM maps")) ...
//   db->inTransaction([&] { ...writes... });           // commits, or rolls back and rethrows
//
// Every statement text is prepared once and kept; values are always bound, never spliced.
class Connection {
 public:
  // Opens (creating when missing) the file and keys it with the 32-byte raw key, then checks the
  // key by reading the schema. The key is handed over with sqlite3_key_v2 and every buffer that
  // held it here is wiped; it never appears in SQL text or an error. SQLCipher's own diagnostics
  // are switched off so nothing reaches standard error behind the application's log. Move the key
  // in: the buffer it arrives in is wiped before this returns.
  static std::unique_ptr<Connection> open(const QString& path, QByteArray rawKey);
  ~Connection();

  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs one statement (rows, if any, are skipped); returns the number of rows it changed.
  // Reports no table change.
  int execute(const QString& sql, const SqlArgs& args = {});
  // Runs one query; the result rows in order.
  QList<SqlRow> selectRows(const QString& sql, const SqlArgs& args = {});
  // Runs one query and calls `onRow` with the statement positioned on each row in turn.
  void forEachRow(const QString& sql, const SqlArgs& args, const std::function<void(const Statement&)>& onRow);

  // Runs a write later in this transaction, where it ends as if run now: before the first
  // statement that touches a table it touches (or whose tables are not known), before its
  // transaction commits (on the commit's thread when it commits aside, so that this thread goes on
  // meanwhile), and never when the level it was deferred at rolls back. Nothing reports what it
  // changed; whichever statement or commit runs it throws its failure. Outside a transaction it
  // runs at once.
  void executeDeferred(const QString& sql, const SqlArgs& args);

  // A write of the mapping layer: runs it and reports `change` (widened by the cascade rules) when
  // it is an insert, or when it changed at least one row.
  int write(const QString& sql, const SqlArgs& args, const TableChange& change);

  // Runs `body` inside a transaction (a savepoint when one is already open). Commits when it
  // returns; when it throws, undoes its writes, drops the changes it reported and rethrows.
  template <class F>
  auto inTransaction(F&& body) -> decltype(body());

  // Ends the outermost transaction as commit() does, with the engine's commit (the pages encrypted,
  // written and synced) on another thread. The changes are reported first, as a commit reports
  // them; `announced` then runs here with the transaction still open, so what it reads is what the
  // commit keeps; then `alongside` runs here while the engine commits, and any use of the
  // connection meanwhile waits for the commit to end. When the commit fails it is rolled back, the
  // changes are reported once more (what listeners read after the first report did not stay), and
  // its error is thrown. Writes deferred and not yet run run on the commit's thread before the
  // engine's commit; one that fails fails the commit. Neither callback may throw. Nested in another transaction, it commits its
  // level and runs both callbacks in turn.
  void commitAside(const std::function<void()>& announced, const std::function<void()>& alongside);

  bool isInTransaction() const { return depth_ > 0; }
  // Whether writes deferred by executeDeferred wait to run.
  bool hasDeferredWrites() const { return !deferred_.empty(); }
  // Whether this connection holds a lock on the file now: a transaction is open or a statement is
  // part way through its rows. Another connection's write then waits for it.
  bool holdsLock() const;
  int userVersion();
  void setUserVersion(int version);

  TableChangeNotifier& notifier() { return notifier_; }

  // Called with the text of every statement the engine starts (as written, before binding), for
  // tests that record what was issued. Pass nullptr to stop.
  void setStatementObserver(std::function<void(const QString&)> observer);

  // Transaction levels; prefer inTransaction. Outermost level: BEGIN / COMMIT / ROLLBACK; inner
  // levels: SAVEPOINT / RELEASE / ROLLBACK TO.
  void begin();
  void commit();
  void rollback();

  sqlite3* handle() const;

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  // A cached statement, reset and bound; a statement already in use (a nested run of the same
  // text) gets a fresh one instead.
  template <class F>
  auto withStatement(const QString& sql, const SqlArgs& args, F&& use) -> decltype(use(std::declval<Statement&>()));

  static constexpr size_t kStatementCacheLimit = 256;

  // How the engine's commit of `commitAside` ended.
  struct AsideCommit {
    int code = 0; // SQLITE_OK when it committed
    QString message;
  };
  // Waits for a commit running aside, if any.
  void awaitAside() const;

  // A prepared statement of the cache, the tables it touches, and whether a run of it is under way
  // (or waits, deferred).
  struct CachedStatement {
    std::unique_ptr<Statement> statement;
    StatementTables tables;
    bool inUse = false;
  };
  // A write of executeDeferred, bound, waiting for its turn.
  struct DeferredWrite {
    CachedStatement* cached = nullptr; // the cache's, released once run or dropped
    std::unique_ptr<Statement> own;    // when the cache's was in use
    StatementTables tables;
    int depth = 0; // the transaction level it belongs to
  };
  // Runs the deferred writes in order, releasing every one of them; throws the first failure.
  static void runWrites(std::vector<DeferredWrite>& writes);
  void runDeferred();
  // Drops the deferred writes of the levels above `level`.
  void dropDeferredAbove(int level);
  // The cache's statement for `sql`, prepared and noted when new, or null when it is in use.
  CachedStatement* cachedStatement(const QString& sql);

  sqlite3* db_;
  // Keyed by the statement text, which is hashed once per run: texts of row writes are long.
  std::unordered_map<QString, CachedStatement> cache_;
  int depth_ = 0;
  TableChangeNotifier notifier_;
  std::function<void(const QString&)> observer_;
  mutable std::future<AsideCommit> aside_;
  std::vector<DeferredWrite> deferred_;
  StatementTables deferredTables_; // of every write in deferred_
};

template <class F>
auto Connection::inTransaction(F&& body) -> decltype(body()) {
  begin();
  try {
    if constexpr (std::is_void_v<decltype(body())>) {
      body();
      commit();
    } else {
      auto result = body();
      commit();
      return result;
    }
  } catch (...) {
    rollback();
    throw;
  }
}

template <class F>
auto Connection::withStatement(const QString& sql, const SqlArgs& args, F&& use)
    -> decltype(use(std::declval<Statement&>())) {
  awaitAside();
  CachedStatement* const cached = cachedStatement(sql);
  if (!cached) {
    runDeferred();
    Statement fresh(db_, sql);
    fresh.bindAll(args);
    return use(fresh);
  }
  if (!deferred_.empty() && deferredTables_.meet(cached->tables)) runDeferred();
  CachedStatement& slot = *cached;
  slot.statement->bindAll(args);
  slot.inUse = true;
  struct Release {
    CachedStatement& slot;
    ~Release() {
      slot.statement->reset();
      slot.inUse = false;
    }
  } release{slot};
  return use(*slot.statement);
}

} // namespace corvane::sql
