#include "storage/store/session/log_checkpoints.h"

#include "storage/sql/connection.h"
#include "storage/sql/database_error.h"

#include <sqlcipher/sqlite3.h>

namespace corvane {

namespace {

// Called by the engine after each commit of the connection, with its write lock released.
int noteLogLength(void* context, sqlite3* db, const char* name, int pages) {
  static_cast<std::atomic<int>*>(context)->store(pages, std::memory_order_relaxed);
  // Passive, as the engine's own automatic checkpoint is: it waits for no one.
  if (pages >= kCheckpointOnCommitAfterLogPages)
    sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  return SQLITE_OK;
}

} // namespace

void followLogLength(sql::Connection& db, std::atomic<int>& pages) {
  sqlite3_wal_hook(db.handle(), &noteLogLength, &pages);
}

bool checkpointPassively(sql::Connection& db) {
  int logged = 0;
  int copied = 0;
  const int code = sqlite3_wal_checkpoint_v2(db.handle(), "main", SQLITE_CHECKPOINT_PASSIVE, &logged, &copied);
  // Busy: another checkpoint is under way; the next one copies what is left.
  if (code == SQLITE_BUSY) return false;
  if (code != SQLITE_OK)
    throw sql::DatabaseError(QString::fromUtf8(sqlite3_errmsg(db.handle())), sqlite3_extended_errcode(db.handle()));
  return copied == logged;
}

} // namespace corvane
