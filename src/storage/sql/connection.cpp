#include "storage/sql/connection.h"

#include "storage/sql/database_error.h"

#include <openssl/crypto.h>
#include <sqlcipher/sqlite3.h>

#include <QThreadPool>

#include <vector>

namespace corvane::sql {

namespace {

[[noreturn]] void throwFor(sqlite3* db, int code) {
  throw DatabaseError(QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code)),
                      db ? sqlite3_extended_errcode(db) : code);
}

void check(sqlite3* db, int code) {
  if (code != SQLITE_OK) throwFor(db, code);
}

// SQLCipher's raw-key form: x'<64 hex digits>'. Built in a buffer that is wiped after use.
void keyWithRawKey(sqlite3* db, QByteArray& rawKey) {
  static constexpr char digits[] = "0123456789abcdef";
  std::vector<char> text;
  text.reserve(size_t(rawKey.size()) * 2 + 3);
  text.push_back('x');
  text.push_back('\'');
  for (char c : rawKey) {
    text.push_back(digits[(quint8(c) >> 4) & 0xF]);
    text.push_back(digits[quint8(c) & 0xF]);
  }
  text.push_back('\'');
  const int rc = sqlite3_key_v2(db, "main", text.data(), int(text.size()));
  OPENSSL_cleanse(text.data(), text.size());
  OPENSSL_cleanse(rawKey.data(), size_t(rawKey.size()));
  check(db, rc);
}

// The one thread commits run aside on: kept waiting for the next, since starting a thread for each
// would cost a part of what running aside spares. Never destroyed: a commit may be under way while
// the process ends.
QThreadPool& asideCommits() {
  static QThreadPool* const pool = [] {
    auto* threads = new QThreadPool;
    threads->setMaxThreadCount(1);
    threads->setExpiryTimeout(-1);
    return threads;
  }();
  return *pool;
}

} // namespace

std::unique_ptr<Connection> Connection::open(const QString& path, QByteArray rawKey) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  std::unique_ptr<Connection> connection(new Connection(db));
  if (rc != SQLITE_OK) {
    OPENSSL_cleanse(rawKey.data(), size_t(rawKey.size()));
    throwFor(db, rc);
  }
  if (rawKey.size() != 32) {
    OPENSSL_cleanse(rawKey.data(), size_t(rawKey.size()));
    throw DatabaseError(QStringLiteral("the database key must be 32 bytes"), SQLITE_MISUSE);
  }
  connection->execute(QStringLiteral("PRAGMA cipher_log_level = NONE"));
  keyWithRawKey(db, rawKey);
  // The first read decrypts page 1: a wrong key fails here with "file is not a database".
  connection->execute(QStringLiteral("SELECT count(*) FROM sqlite_master"));
  return connection;
}

Connection::~Connection() {
  awaitAside();
  deferred_.clear();
  cache_.clear();
  if (db_) sqlite3_close_v2(db_);
}

int Connection::execute(const QString& sql, const SqlArgs& args) {
  return withStatement(sql, args, [&](Statement& statement) {
    while (statement.step()) {
    }
    return sqlite3_changes(db_);
  });
}

QList<SqlRow> Connection::selectRows(const QString& sql, const SqlArgs& args) {
  return withStatement(sql, args, [&](Statement& statement) {
    QList<SqlRow> rows;
    while (statement.step()) rows.push_back(statement.row());
    return rows;
  });
}

void Connection::forEachRow(const QString& sql, const SqlArgs& args,
                            const std::function<void(const Statement&)>& onRow) {
  withStatement(sql, args, [&](Statement& statement) {
    while (statement.step()) onRow(statement);
  });
}

int Connection::write(const QString& sql, const SqlArgs& args, const TableChange& change) {
  const int changed = execute(sql, args);
  if (changed > 0 || change.kind == ChangeKind::insert) notifier_.notify({change});
  return changed;
}

int Connection::userVersion() {
  return withStatement(QStringLiteral("PRAGMA user_version;"), {}, [](Statement& statement) {
    return statement.step() ? int(statement.integer(0)) : 0;
  });
}

void Connection::setUserVersion(int version) {
  execute(QStringLiteral("PRAGMA user_version = %1;").arg(version));
}

void Connection::setStatementObserver(std::function<void(const QString&)> observer) {
  awaitAside();
  observer_ = std::move(observer);
  if (!observer_) {
    sqlite3_trace_v2(db_, 0, nullptr, nullptr);
    return;
  }
  sqlite3_trace_v2(
      db_, SQLITE_TRACE_STMT,
      [](unsigned, void* context, void* statement, void*) -> int {
        auto* self = static_cast<Connection*>(context);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (self->observer_ && sql) self->observer_(QString::fromUtf8(sql));
        return 0;
      },
      this);
}

sqlite3* Connection::handle() const {
  awaitAside();
  // What is done through the handle is not known: it sees every write deferred so far.
  const_cast<Connection*>(this)->runDeferred();
  return db_;
}

Connection::CachedStatement* Connection::cachedStatement(const QString& sql) {
  auto found = cache_.find(sql);
  if (found != cache_.end()) return found->second.inUse ? nullptr : &found->second;
  // Statement texts with id lists vary in length; keep the cache from growing without end.
  if (cache_.size() >= kStatementCacheLimit) std::erase_if(cache_, [](const auto& e) { return !e.second.inUse; });
  CachedStatement cached;
  cached.statement = prepareNotingTables(db_, sql, cached.tables);
  // A new trigger or table may change what the statements prepared before touch: they are noted
  // afresh once this one ran.
  if (cached.tables.changesSchema) std::erase_if(cache_, [](const auto& e) { return !e.second.inUse; });
  return &cache_.emplace(sql, std::move(cached)).first->second;
}

void Connection::executeDeferred(const QString& sql, const SqlArgs& args) {
  if (depth_ == 0) {
    execute(sql, args);
    return;
  }
  awaitAside();
  DeferredWrite write;
  write.depth = depth_;
  write.cached = cachedStatement(sql);
  if (write.cached) {
    write.cached->inUse = true;
    write.tables = write.cached->tables;
  } else {
    write.own = prepareNotingTables(db_, sql, write.tables);
  }
  Statement& statement = write.cached ? *write.cached->statement : *write.own;
  try {
    statement.bindAll(args);
  } catch (...) {
    if (write.cached) write.cached->inUse = false;
    throw;
  }
  // A write that touches what an earlier one does runs after it, as any statement would.
  deferredTables_.add(write.tables);
  deferred_.push_back(std::move(write));
}

void Connection::runWrites(std::vector<DeferredWrite>& writes) {
  std::exception_ptr failure;
  for (DeferredWrite& write : writes) {
    Statement& statement = write.cached ? *write.cached->statement : *write.own;
    if (!failure) {
      try {
        while (statement.step()) {
        }
      } catch (...) {
        failure = std::current_exception();
      }
    }
    statement.reset();
    if (write.cached) write.cached->inUse = false;
  }
  writes.clear();
  if (failure) std::rethrow_exception(failure);
}

void Connection::runDeferred() {
  if (deferred_.empty()) return;
  std::vector<DeferredWrite> writes = std::move(deferred_);
  deferred_.clear();
  deferredTables_ = {};
  runWrites(writes);
}

void Connection::dropDeferredAbove(int level) {
  const auto dropped = std::stable_partition(deferred_.begin(), deferred_.end(),
                                             [level](const DeferredWrite& write) { return write.depth <= level; });
  for (auto write = dropped; write != deferred_.end(); ++write) {
    if (!write->cached) continue;
    write->cached->statement->reset();
    write->cached->inUse = false;
  }
  deferred_.erase(dropped, deferred_.end());
  deferredTables_ = {};
  for (const DeferredWrite& write : deferred_) deferredTables_.add(write.tables);
}

void Connection::awaitAside() const {
  if (aside_.valid()) aside_.wait();
}

bool Connection::holdsLock() const {
  awaitAside();
  if (depth_ > 0 || !sqlite3_get_autocommit(db_)) return true;
  for (sqlite3_stmt* statement = sqlite3_next_stmt(db_, nullptr); statement;
       statement = sqlite3_next_stmt(db_, statement))
    if (sqlite3_stmt_busy(statement)) return true;
  return false;
}

void Connection::begin() {
  // A write deferred here and run inside the savepoint begun now would roll back with that
  // savepoint, though it belongs to the level around it: it runs first.
  if (depth_ > 0) runDeferred();
  // IMMEDIATE: the write lock is taken first, waiting (busy timeout) while another connection
  // writes. A deferred transaction that has read could not wait for it when it then writes: the
  // engine fails that at once with SQLITE_BUSY.
  execute(depth_ == 0 ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("SAVEPOINT level_%1").arg(depth_));
  ++depth_;
  notifier_.beginLevel();
}

void Connection::commit() {
  const int level = depth_ - 1;
  if (level == 0) runDeferred();
  // Released into the level around it, a deferred write rolls back with that one.
  for (DeferredWrite& write : deferred_) write.depth = std::min(write.depth, level);
  execute(level == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE level_%1").arg(level));
  depth_ = level;
  notifier_.commitLevel();
}

void Connection::commitAside(const std::function<void()>& announced, const std::function<void()>& alongside) {
  if (depth_ != 1) {
    commit();
    announced();
    alongside();
    return;
  }
  const TableChanges reported = notifier_.outermostChanges();
  notifier_.commitLevel();
  announced();
  depth_ = 0;
  auto ended = std::make_shared<std::promise<AsideCommit>>();
  auto writes = std::make_shared<std::vector<DeferredWrite>>(std::move(deferred_));
  deferred_.clear();
  deferredTables_ = {};
  aside_ = ended->get_future();
  asideCommits().start([db = db_, ended, writes] {
    AsideCommit commit;
    try {
      runWrites(*writes);
      if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        commit = {sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db))};
    } catch (const DatabaseError& error) {
      commit = {error.extendedCode(), error.message()};
    } catch (...) {
      commit = {SQLITE_ERROR, QStringLiteral("a deferred write failed")};
    }
    // A commit that failed may leave the transaction open: nothing of it stays, as when
    // rollback() follows a failed COMMIT.
    if (commit.code != SQLITE_OK && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    ended->set_value(std::move(commit));
  });
  alongside();
  const AsideCommit commit = aside_.get();
  if (commit.code == SQLITE_OK) return;
  notifier_.notify(reported);
  throw DatabaseError(commit.message, commit.code);
}

void Connection::rollback() {
  const int level = depth_ - 1;
  dropDeferredAbove(level);
  depth_ = level;
  notifier_.rollbackLevel();
  if (level == 0) {
    // A failed COMMIT or an error that already ended the transaction leaves nothing to undo.
    if (!sqlite3_get_autocommit(db_)) execute(QStringLiteral("ROLLBACK"));
  } else {
    execute(QStringLiteral("ROLLBACK TO level_%1").arg(level));
    execute(QStringLiteral("RELEASE level_%1").arg(level));
  }
}

} // namespace corvane::sql
