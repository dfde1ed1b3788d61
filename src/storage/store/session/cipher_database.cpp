#include "storage/store/session/cipher_database.h"

#include "platform/owner_only_files.h"
#include "app/log/log.h"
#include "storage/sql/connection.h"
#include "storage/sql/database_error.h"
#include "storage/store/crypto/secure_bytes.h"
#include "storage/store/session/log_checkpoints.h"
#include "storage/store/session/master_key.h"

#include <QFile>

#include <sqlcipher/sqlite3.h>

namespace corvane {

namespace {

using RawDatabase = std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)>;

[[noreturn]] void failWith(sqlite3* db, int code) {
  throw sql::DatabaseError(QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code)),
                           db ? sqlite3_extended_errcode(db) : code);
}

void check(sqlite3* db, int code) {
  if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) failWith(db, code);
}

// Runs one statement with text parameters bound in order; values never enter the SQL text.
void run(sqlite3* db, const char* statementText, std::initializer_list<QByteArray> parameters = {}) {
  sqlite3_stmt* raw = nullptr;
  check(db, sqlite3_prepare_v2(db, statementText, -1, &raw, nullptr));
  std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(raw, &sqlite3_finalize);
  int position = 1;
  for (const QByteArray& value : parameters)
    check(db, sqlite3_bind_blob(raw, position++, value.constData(), int(value.size()), SQLITE_TRANSIENT));
  int code = SQLITE_ROW;
  while (code == SQLITE_ROW) code = sqlite3_step(raw);
  check(db, code);
}

// A commit in rollback-journal mode encrypts each page it first dirties twice, into the journal
// and into the file, and syncs both; in write-ahead-log mode it encrypts each page once, appends
// it to "-wal" and syncs that file alone, and a checkpoint later copies the encrypted pages into
// the file as they are. The mode is kept in the file, so a database made by an earlier build is
// switched over at its first open here. Readers no longer wait for a commit, nor it for them;
// writers still take one write lock in turn.
void enterWriteAheadLogMode(sql::Connection& db) {
  const auto rows = db.selectRows(QStringLiteral("PRAGMA journal_mode = WAL"));
  const auto* mode = rows.isEmpty() || rows.first().isEmpty() ? nullptr : std::get_if<QString>(&*rows.first().constBegin());
  // A file system without shared memory keeps the rollback journal, which is as durable.
  if (!mode || mode->compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
    Log::warn(QStringLiteral("[db] the database stays in rollback-journal mode"),
              {EnumLogField(QStringLiteral("mode"), mode ? *mode : QStringLiteral("unknown"))});
  // A commit that returned must be on disk: FULL syncs "-wal" at every commit (NORMAL would sync
  // only at checkpoints, so a power cut could undo commits already reported). FULL is this
  // engine's default in both modes, but a build with another default must not weaken it.
  db.execute(QStringLiteral("PRAGMA synchronous = FULL"));
  // Truncated at the first commit after the log starts over, as the file of a large transaction
  // (an import, a flat sheet's delete) would otherwise stay that large until the last close.
  db.execute(QStringLiteral("PRAGMA journal_size_limit = %1").arg(kLogFileSizeLimit));
}

// The steps after an export rename the source aside and delete its "-wal" and "-shm": every row
// it holds must be in the file itself by then. The last connection's close would copy the log in
// too, but says nothing when another connection keeps it from that; a truncating checkpoint
// either empties the log or fails here, before the file is renamed or its log deleted. A
// rollback-journal file has no log and passes.
void foldWriteAheadLog(sqlite3* db) {
  const int code = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (code == SQLITE_BUSY)
    throw sql::DatabaseError(QStringLiteral("the database is in use by another connection: its write-ahead log could not "
                                            "be written into the file"),
                             SQLITE_BUSY);
  check(db, code);
}

} // namespace

bool isPlaintextDatabaseFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  static const QByteArray signature("SQLite format 3\0", 16);
  return file.read(16) == signature;
}

void requireCipherSupport(sql::Connection& db) {
  QString version;
  try {
    const auto rows = db.selectRows(QStringLiteral("PRAGMA cipher_version"));
    if (!rows.isEmpty() && !rows.first().isEmpty()) {
      if (const auto* text = std::get_if<QString>(&*rows.first().constBegin())) version = text->trimmed();
    }
  } catch (...) {
    Log::warn(QStringLiteral("[db] PRAGMA cipher_version was refused"),
              {ErrorLogField(QStringLiteral("err"), std::current_exception())});
  }
  if (version.isEmpty())
    throw SqlCipherUnavailableException(QStringLiteral(
        "PRAGMA cipher_version is empty: this build is linked against a plain sqlite3 without encryption support. "
        "Refusing to open the database to avoid reading or writing unencrypted data."));
}

bool isCipherAvailable() {
  std::unique_ptr<sql::Connection> memory;
  try {
    memory = sql::Connection::open(QStringLiteral(":memory:"), fillRandomKey(MasterKey::kBytes));
  } catch (...) {
    Log::error(QStringLiteral("[db] sqlite3 could not be loaded at all"), {}, std::current_exception());
    return false;
  }
  try {
    requireCipherSupport(*memory);
    return true;
  } catch (const SqlCipherUnavailableException&) {
    return false;
  }
}

std::unique_ptr<sql::Connection> openKeyedDatabase(const QString& path, const MasterKey& key) {
  // SQLite would create a new file readable by all; its journals take the database file's mode.
  createOwnerOnlyFile(path);
  std::unique_ptr<sql::Connection> db = sql::Connection::open(path, QByteArray(key.bytes().constData(), key.bytes().size()));
  requireCipherSupport(*db);
  db->execute(QStringLiteral("PRAGMA busy_timeout = 30000"));
  enterWriteAheadLogMode(*db);
  // Every page read is decrypted again once it leaves the page cache, whose default of 2 MB holds a
  // fraction of a map of a few thousand nodes: each scan of the nodes table (a branch's
  // descendants, a load) then decrypts the whole table. 64 MB keep maps of up to about 100,000
  // nodes in memory; pages are taken only as they are read.
  db->execute(QStringLiteral("PRAGMA cache_size = -65536"));
  return db;
}

QByteArray rawKeyText(const QByteArray& keyBytes) {
  ScopedSecret hex(keyBytes.toHex());
  return QByteArray("x'") + hex.bytes() + QByteArray("'");
}

void exportDatabase(const QString& source, const std::optional<QByteArray>& sourceKey, const QString& target,
                    const QByteArray& targetKey) {
  sqlite3* opened = nullptr;
  const int openCode = sqlite3_open_v2(QFile::encodeName(source).constData(), &opened,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // CREATE is for the attached target, which takes its open flags from the main database.
  RawDatabase db(opened, &sqlite3_close_v2);
  check(db.get(), openCode);
  run(db.get(), "PRAGMA cipher_log_level = NONE");
  if (sourceKey) {
    ScopedSecret keyText(rawKeyText(*sourceKey));
    check(db.get(), sqlite3_key_v2(db.get(), "main", keyText.bytes().constData(), int(keyText.bytes().size())));
  }
  ScopedSecret targetKeyText(rawKeyText(targetKey));
  createOwnerOnlyFile(target);
  run(db.get(), "ATTACH DATABASE ?1 AS enc KEY ?2", {QFile::encodeName(target), targetKeyText.bytes()});
  run(db.get(), "SELECT sqlcipher_export('enc')");
  run(db.get(), "DETACH DATABASE enc");
  foldWriteAheadLog(db.get());
}

void verifyDatabaseOpens(const QString& path, const QByteArray& key) {
  // Connection::open reads the schema ("SELECT count(*) FROM sqlite_master") before it returns.
  sql::Connection::open(path, QByteArray(key.constData(), key.size()));
}

} // namespace corvane
