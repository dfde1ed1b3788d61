#include "storage/sql/connection.h"
#include "storage/sql/database_error.h"
#include "storage/store/session/cipher_database.h"
#include "storage/store/session/data_directory_move.h"
#include "storage/store/session/data_files.h"
#include "storage/store/session/database_file_steps.h"
#include "storage/store/session/log_checkpoints.h"
#include "storage/store/session/master_key.h"
#include "support/await_task.h"
#include "support/memory_secure_storage.h"
#include "support/store_app.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <functional>

namespace corvane {
namespace {

using test::StoreApp;

const QString kPassphrase = QStringLiteral("logged ahead 1");
const QStringList kBothRows = {QStringLiteral("my maps"), QStringLiteral("written last")};

QString textAt(const sql::SqlRow& row) {
  const auto* text = std::get_if<QString>(&*row.constBegin());
  return text ? *text : QString();
}

QString pragma(sql::Connection& db, const QString& name) {
  const auto rows = db.selectRows(QStringLiteral("PRAGMA ") + name);
  if (rows.isEmpty()) return {};
  const sql::SqlValue& value = *rows.first().constBegin();
  if (const auto* number = std::get_if<qint64>(&value)) return QString::number(*number);
  return textAt(rows.first());
}

QStringList keepsakes(sql::Connection& db) {
  QStringList values;
  for (const sql::SqlRow& row : db.selectRows(QStringLiteral("SELECT value FROM keepsake ORDER BY rowid"))) values << textAt(row);
  return values;
}

QStringList keepsakes(const QString& path, const QByteArray& key) { return keepsakes(*sql::Connection::open(path, key)); }

// What the database file holds without its log: read from a copy of the file alone.
QStringList keepsakesInTheFileAlone(const QString& path, const QByteArray& key) {
  QTemporaryDir aside;
  const QString copy = aside.filePath(QStringLiteral("alone.db"));
  if (!QFile::copy(path, copy)) return {QStringLiteral("<not copied>")};
  auto db = sql::Connection::open(copy, key);
  if (db->selectRows(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'keepsake'")).isEmpty()) return {};
  return keepsakes(*db);
}

// The database's "-wal" and "-shm" found in `directory`.
QStringList companions(const QString& directory) {
  return QDir(directory).entryList({QStringLiteral("corvane.db-wal"), QStringLiteral("corvane.db-shm")}, QDir::Files | QDir::Hidden);
}

// The connection's close will not write its log into the file: what a process killed after its
// commits leaves behind, committed rows in "-wal" only.
void leaveTheLogAtClose(sqlite3* db) { sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr); }

TEST(WriteAheadLogTest, EveryOpenIsInWalModeWithFullSyncsAndCommitsOutliveAnUncleanClose) {
  QTemporaryDir dir;
  const MasterKey key(QByteArray(MasterKey::kBytes, '\x3C'));
  const QString earlier = dir.filePath(QStringLiteral("earlier.db"));
  {
    // An earlier build wrote its files with the rollback journal.
    auto db = sql::Connection::open(earlier, key.bytes());
    db->execute(QStringLiteral("CREATE TABLE keepsake (value TEXT)"));
    db->execute(QStringLiteral("INSERT INTO keepsake VALUES ('my maps')"));
    ASSERT_EQ(pragma(*db, QStringLiteral("journal_mode")), QStringLiteral("delete"));
  }
  const QString fresh = dir.filePath(QStringLiteral("fresh.db"));
  for (const QString& path : {earlier, fresh}) {
    SCOPED_TRACE(path.toStdString());
    {
      auto writer = openKeyedDatabase(path, key);
      EXPECT_EQ(pragma(*writer, QStringLiteral("journal_mode")), QStringLiteral("wal"));
      EXPECT_EQ(pragma(*writer, QStringLiteral("synchronous")), QStringLiteral("2"));  // FULL
      writer->execute(QStringLiteral("CREATE TABLE IF NOT EXISTS keepsake (value TEXT)"));
      if (path == fresh) writer->execute(QStringLiteral("INSERT INTO keepsake VALUES ('my maps')"));
      writer->execute(QStringLiteral("INSERT INTO keepsake VALUES ('written last')"));
      // Committed is readable at once by a second connection, while the rows are in the log alone.
      auto reader = openKeyedDatabase(path, key);
      EXPECT_EQ(keepsakes(*reader), kBothRows);
      EXPECT_TRUE(QFileInfo(path + QStringLiteral("-wal")).size() > 0);
    }
    // The last connection's close writes the log into the file and removes it.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-shm")));
    EXPECT_EQ(keepsakesInTheFileAlone(path, key.bytes()), kBothRows);
    // The mode is the file's own: a plain open uses the log too.
    EXPECT_EQ(pragma(*sql::Connection::open(path, key.bytes()), QStringLiteral("journal_mode")), QStringLiteral("wal"));
  }

  {
    auto db = openKeyedDatabase(fresh, key);
    db->execute(QStringLiteral("DELETE FROM keepsake WHERE value = 'my maps'"));
    leaveTheLogAtClose(db->handle());
  }
  ASSERT_TRUE(QFileInfo(fresh + QStringLiteral("-wal")).size() > 0);
  ASSERT_EQ(keepsakesInTheFileAlone(fresh, key.bytes()), kBothRows);
  EXPECT_EQ(keepsakes(*openKeyedDatabase(fresh, key)), QStringList{QStringLiteral("written last")});
  EXPECT_FALSE(QFile::exists(fresh + QStringLiteral("-wal")));
}

// A data directory whose last rows are in "-wal" alone, as a killed process leaves it, and each
// step that renames, copies or deletes the database file.
class WriteAheadLogFileStepsTest : public ::testing::Test {
 protected:
  std::unique_ptr<QTemporaryDir> root = std::make_unique<QTemporaryDir>();
  test::MemorySecureStorage storage;
  std::unique_ptr<StoreApp> app;

  QString dataDir() const { return root->path() + QStringLiteral("/data"); }
  DataFiles files() const { return DataFiles(dataDir()); }
  QByteArray key() const { return app->keys.require({}).bytes(); }

  void startApp() {
    app = std::make_unique<StoreApp>(root->path(), storage);
    app->startAndSettle();
  }
  // Protected and unlocked; "written last" was committed after the protection and is in the log.
  void protectedWithARowInTheLog() {
    QDir().mkpath(dataDir());
    test::writePlaintextDatabase(files().database(), QStringLiteral("my maps"));
    startApp();
    test::awaitTask(app->session.protectWithPassphrase(kPassphrase, std::nullopt, false));
    sql::Connection& db = app->database.connection();
    db.execute(QStringLiteral("INSERT INTO keepsake VALUES ('written last')"));
    leaveTheLogAtClose(db.handle());
    app->database.invalidate();
    ASSERT_EQ(companions(dataDir()).size(), 2);
    ASSERT_EQ(keepsakesInTheFileAlone(files().database(), key()), QStringList{QStringLiteral("my maps")});
  }
};

TEST_F(WriteAheadLogFileStepsTest, RowsInALogLeftBehindSurviveEachStepAndNoLogStaysBehind) {
  struct Case {
    const char* name;
    // Runs the step; returns the database that must hold both rows, or none when none may stay.
    std::function<std::optional<QString>()> step;
  };
  const Case cases[] = {
      {"change passphrase",
       [this]() -> std::optional<QString> {
         test::awaitTask(app->session.changePassphrase(QStringLiteral("logged ahead 2"), std::nullopt));
         return files().database();
       }},
      {"move",
       [this]() -> std::optional<QString> {
         const QString destination = root->filePath(QStringLiteral("moved"));
         const MigrationResult result = test::awaitTask(app->session.moveDataDirectory(destination, QString()));
         EXPECT_TRUE(result.success) << result.text().toStdString();
         EXPECT_FALSE(QFile::exists(files().database()));
         return result.newDbPath;
       }},
      {"reset",
       [this]() -> std::optional<QString> {
         test::awaitTask(app->session.resetAllData());
         EXPECT_FALSE(QFile::exists(files().database()));
         return std::nullopt;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    protectedWithARowInTheLog();
    const QByteArray keyBefore = key();
    const std::optional<QString> database = c.step();
    const QByteArray keyAfter = app->keys.isUnlocked() ? key() : keyBefore;
    app->database.invalidate();
    EXPECT_EQ(companions(dataDir()), QStringList());
    if (database) {
      EXPECT_EQ(companions(QFileInfo(*database).path()), QStringList());
      EXPECT_EQ(keepsakes(*database, keyAfter), kBothRows);
    }
    app.reset();
    root = std::make_unique<QTemporaryDir>();
  }
}

TEST_F(WriteAheadLogFileStepsTest, ProtectingAPlaintextDatabaseKeepsTheRowsOfItsLog) {
  QDir().mkpath(dataDir());
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(files().database()).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode = WAL; CREATE TABLE keepsake (value TEXT); "
                           "INSERT INTO keepsake VALUES ('my maps'); INSERT INTO keepsake VALUES ('written last');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    leaveTheLogAtClose(db);
    sqlite3_close(db);
  }
  ASSERT_EQ(companions(dataDir()).size(), 2);
  startApp();
  ASSERT_EQ(app->session.state().status, EncryptionPhase::needsSetup);
  test::awaitTask(app->session.protectWithPassphrase(kPassphrase, std::nullopt, false));
  app->database.invalidate();
  EXPECT_EQ(companions(dataDir()), QStringList());
  EXPECT_EQ(keepsakes(files().database(), key()), kBothRows);
}

// The steps after an export rename the database aside and delete its log: while another
// connection keeps the log from being written into the file, the export fails before either.
TEST_F(WriteAheadLogFileStepsTest, AReKeyWhileAnotherConnectionHoldsTheLogFailsBeforeAnyRename) {
  protectedWithARowInTheLog();
  auto other = sql::Connection::open(files().database(), key());
  other->execute(QStringLiteral("BEGIN"));
  EXPECT_EQ(keepsakes(*other), kBothRows);  // a read under way
  try {
    rekeyDatabaseFile(files(), QByteArray(MasterKey::kBytes, '\x5E'), key(), {});
    FAIL() << "re-keyed while the log was held";
  } catch (const sql::DatabaseError& error) {
    EXPECT_EQ(error.primaryCode(), SQLITE_BUSY);
  }
  EXPECT_FALSE(QFile::exists(files().databaseRollback()));
  other->execute(QStringLiteral("ROLLBACK"));
  other.reset();
  EXPECT_EQ(keepsakes(files().database(), key()), kBothRows);
  EXPECT_EQ(companions(dataDir()), QStringList());
}

// Commits on the session's connection leave the log's checkpoint to a connection of its own.
class LogCheckpointTest : public WriteAheadLogFileStepsTest {
 protected:
  // Commits about `pages` pages of log in one transaction (a row a page), and `marker` in
  // "keepsake" with them.
  void commitPages(int pages, const QString& marker) {
    sql::Connection& db = app->database.connection();
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS bulk (value BLOB)"));
    db.inTransaction([&] {
      db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                "INSERT INTO bulk SELECT randomblob(3000) FROM n"),
                 {qint64(pages)});
      db.execute(QStringLiteral("INSERT INTO keepsake VALUES (?)"), {marker});
    });
  }
  void checkpoint() {
    app->database.checkpointLogWhenLong();
    app->database.finishLogCheckpoint();
  }
  qint64 logFileSize() const { return QFileInfo(files().database() + QStringLiteral("-wal")).size(); }
};

TEST_F(LogCheckpointTest, ALongLogIsWrittenIntoTheFileOffItsCommitAndAShortOneIsLeft) {
  protectedWithARowInTheLog();
  commitPages(kCheckpointAfterLogPages / 2, QStringLiteral("short log"));
  checkpoint();
  EXPECT_EQ(keepsakesInTheFileAlone(files().database(), key()), QStringList{QStringLiteral("my maps")});

  commitPages(kCheckpointAfterLogPages, QStringLiteral("long log"));
  // The commit itself wrote nothing into the file.
  EXPECT_EQ(keepsakesInTheFileAlone(files().database(), key()), QStringList{QStringLiteral("my maps")});
  checkpoint();
  const QStringList all = kBothRows + QStringList{QStringLiteral("short log"), QStringLiteral("long log")};
  EXPECT_EQ(keepsakesInTheFileAlone(files().database(), key()), all);
}

TEST_F(LogCheckpointTest, ALogThatGrowsOnIsWrittenIntoTheFileByItsCommitAndItsFileShrinksOnceItStartsOver) {
  protectedWithARowInTheLog();
  // Past what the commit checkpoints itself, and larger than the file may stay: no one asks.
  const int pages = std::max<int>(kCheckpointOnCommitAfterLogPages, kLogFileSizeLimit / 4096) + 200;
  commitPages(pages, QStringLiteral("long log"));
  ASSERT_GT(logFileSize(), kLogFileSizeLimit);
  EXPECT_EQ(keepsakesInTheFileAlone(files().database(), key()), kBothRows + QStringList{QStringLiteral("long log")});
  app->database.connection().execute(QStringLiteral("INSERT INTO keepsake VALUES ('started over')"));
  EXPECT_LE(logFileSize(), kLogFileSizeLimit);
}

// Rows committed before a checkpoint that was not asked for, one a reader's snapshot kept from
// the rows committed after it, and one that wrote the whole log into the file, then a close that
// writes nothing of the log into the file, as a killed process leaves it: the next open finds
// every row.
TEST_F(LogCheckpointTest, RowsCommittedAroundEveryCheckpointOutliveAnUncleanClose) {
  struct Case {
    const char* name;
    int pages;
    bool readerBefore;
    bool loggedInTheFileAlone;
  };
  const QStringList all = kBothRows + QStringList{QStringLiteral("logged"), QStringLiteral("after")};
  const Case cases[] = {
      {"not asked for", kCheckpointAfterLogPages / 2, false, false},
      {"kept from the rows by a reader", kCheckpointAfterLogPages, true, false},
      {"whole", kCheckpointAfterLogPages, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    protectedWithARowInTheLog();
    std::unique_ptr<sql::Connection> reader;
    if (c.readerBefore) {
      reader = sql::Connection::open(files().database(), key());
      reader->execute(QStringLiteral("BEGIN"));
      EXPECT_EQ(keepsakes(*reader), kBothRows);  // its snapshot, kept until it ends
    }
    commitPages(c.pages, QStringLiteral("logged"));
    checkpoint();
    const QStringList inTheFile = keepsakesInTheFileAlone(files().database(), key());
    EXPECT_EQ(inTheFile.contains(QStringLiteral("logged")), c.loggedInTheFileAlone);
    reader.reset();
    sql::Connection& db = app->database.connection();
    db.execute(QStringLiteral("INSERT INTO keepsake VALUES ('after')"));
    leaveTheLogAtClose(db.handle());
    app->database.invalidate();
    EXPECT_EQ(keepsakes(*openKeyedDatabase(files().database(), MasterKey{key()})), all);
    app.reset();
    root = std::make_unique<QTemporaryDir>();
  }
}

} // namespace
} // namespace corvane
