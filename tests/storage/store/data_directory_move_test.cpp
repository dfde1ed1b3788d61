/*
 * Tests moving the data directory of a running application, through the session and through
 * moveDatabaseFiles directly. Each fixture test starts with an unlocked, encrypted database in
 * root/data, and most compare folder listings from before and after the move. A move copies the
 * files and empties the old folder, switches to a database already at the destination, or fails
 * and leaves the source in place. The last test needs no files: it checks the texts for sizes,
 * errors and results.
 */
#include "app/log/errors.h"
#include "storage/sql/connection.h"
#include "storage/store/session/data_directory_move.h"
#include "support/await_task.h"
#include "support/memory_secure_storage.h"
#include "support/store_app.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::StoreApp;

const QString kPassphrase = QStringLiteral("move me carefully 1");

// Hidden files and folders are listed too, so a leftover staging folder would show; sorting by
// name lets two lists be compared directly.
QStringList entries(const QString& directory) {
  return QDir(directory).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Without the open database's "-wal" and "-shm": the move closes the database first, which writes
// its log into the file and removes both.
QStringList entriesAtRest(const QString& directory) {
  QStringList found = entries(directory);
  found.removeAll(QStringLiteral("corvane.db-wal"));
  found.removeAll(QStringLiteral("corvane.db-shm"));
  return found;
}

class DataDirectoryMoveTest : public ::testing::Test {
 protected:
  QTemporaryDir root;
  test::MemorySecureStorage storage;
  // Held by pointer so that a test can destroy the application and start another on the same root
  // and storage.
  std::unique_ptr<StoreApp> app;

  QString dataDir() const { return root.path() + QStringLiteral("/data"); }
  DataFiles files() const { return DataFiles(dataDir()); }

  // Unlocked, protected from a plaintext database: database, header, settings and the backup.
  void SetUp() override {
    QDir().mkpath(dataDir());
    test::writePlaintextDatabase(files().database(), QStringLiteral("my maps"));
    app = std::make_unique<StoreApp>(root.path(), storage);
    app->startAndSettle();
    test::awaitTask(app->session.protectWithPassphrase(kPassphrase, std::nullopt, false));
    app->database.connection();  // open, as it is while the application runs
  }
  MigrationResult move(const QString& destination) {
    return test::awaitTask(app->session.moveDataDirectory(destination, QString()));
  }
  QByteArray key() const { return app->keys.require({}).bytes(); }
};

TEST_F(DataDirectoryMoveTest, EverythingMovesIsVerifiedAndTheNewDirectoryIsUsed) {
  const QStringList before = entriesAtRest(dataDir());
  ASSERT_TRUE(before.contains("corvane.db.plain.bak"));
  QSignalSpy chosen(&app->session, &DatabaseSession::dataDirectoryChosen);
  const QString destination = root.filePath("synced/corvane");

  const MigrationResult result = move(destination);
  ASSERT_TRUE(result.success) << result.text().toStdString();
  EXPECT_FALSE(result.switched);
  EXPECT_FALSE(result.rollbackPerformed);
  EXPECT_EQ(result.newDbPath, destination + "/corvane.db");
  EXPECT_EQ(entries(destination), before);  // the backup too, and no staging folder left
  EXPECT_TRUE(entries(dataDir()).isEmpty());
  // The choice is saved as a preference, which is how the restarted application below finds the
  // folder.
  EXPECT_EQ(app->preferences.readString("data_dir"), std::optional<QString>(destination));
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(app->session.dataDirectory(), destination);
  EXPECT_EQ(app->session.state().status, EncryptionPhase::unlocked);
  EXPECT_TRUE(app->session.hasPlaintextBackup());
  EXPECT_EQ(test::readKeepsake(destination + "/corvane.db", key()), "my maps");
  EXPECT_NO_THROW(app->database.connection().selectRows("SELECT count(*) FROM maps"));

  // The first application must be gone before the next is built: assigning directly would
  // construct the new one while the old one still had the files open.
  app.reset();
  app = std::make_unique<StoreApp>(root.path(), storage);
  EXPECT_EQ(app->startAndSettle(), EncryptionPhase::needsUnlock);
  EXPECT_EQ(app->session.dataDirectory(), destination);
  EXPECT_EQ(test::awaitTask(app->session.unlockWithPassphrase(kPassphrase, std::nullopt, false)), UnlockStatus::success);
}

TEST_F(DataDirectoryMoveTest, RefusedMovesLeaveEverythingAsItWas) {
  const QString aFile = root.filePath("a-file");
  // Opening for writing creates an empty file, and the temporary QFile closes it at once. A folder
  // cannot be made beneath a regular file, so the last case is refused.
  QFile(aFile).open(QIODevice::WriteOnly);
  struct Case {
    QString destination;
    QString message;
  };
  for (const Case& c : {Case{dataDir(), "Source and destination paths are identical"},
                        // Another spelling of the same folder would copy the files onto themselves.
                        Case{dataDir() + "/", "Source and destination paths are identical"},
                        Case{root.filePath("data/../data"), "Source and destination paths are identical"},
                        Case{aFile + "/inside", "Permission denied: Cannot access " + aFile + "/inside"}}) {
    // Compared at rest on both sides, because the connection() call at the end of each round opens
    // the database again for the next.
    const QStringList before = entriesAtRest(dataDir());
    const MigrationResult result = move(c.destination);
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(result.rollbackPerformed);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->userMessage(), c.message) << c.destination.toStdString();
    EXPECT_EQ(entriesAtRest(dataDir()), before);
    EXPECT_EQ(app->preferences.readString("data_dir"), std::nullopt);
    EXPECT_NO_THROW(app->database.connection());
  }
  // The source is checked before the destination is created, so a missing database leaves no empty
  // folder at the target.
  QFile::remove(files().database());
  const MigrationResult missing = move(root.filePath("elsewhere"));
  EXPECT_EQ(missing.error->message(), "Source database not found at " + dataDir());
  EXPECT_FALSE(QDir(root.filePath("elsewhere")).exists());
}

TEST_F(DataDirectoryMoveTest, ACopyThatDoesNotOpenIsNeverPlacedOrSwitchedTo) {
  const QString destination = root.filePath("target");
  // The plain listing fits here: moveDatabaseFiles gets paths and a key, so the application's
  // connection stays open and its log files stay in both listings.
  const QStringList before = entries(dataDir());
  // Called directly with a key that is not the session's. The copy itself succeeds, but opening it
  // with this key fails, which is reported as corruption and aborts the move.
  const MigrationResult result = moveDatabaseFiles(dataDir(), destination, QByteArray(32, '\x07'));
  ASSERT_FALSE(result.success);
  EXPECT_EQ(result.error->code(), MigrationErrorCode::databaseCorruption);
  EXPECT_EQ(result.error->userMessage(), "Database may be corrupted after copy. Migration aborted.");
  EXPECT_TRUE(entries(destination).isEmpty());
  EXPECT_EQ(entries(dataDir()), before);
}

TEST_F(DataDirectoryMoveTest, ADestinationWithADatabaseIsSwitchedToWithoutCopying) {
  const QString other = root.filePath("other");
  {
    // A second application with its own root and storage makes a complete foreign database, which
    // is then copied file by file to the destination. The scope ends before the move, so the
    // temporary original is gone by then.
    QTemporaryDir otherRoot;
    test::MemorySecureStorage otherStorage;
    StoreApp elsewhere(otherRoot.path(), otherStorage);
    elsewhere.startAndSettle();
    test::awaitTask(elsewhere.session.protectWithPassphrase(QStringLiteral("another passphrase 2"), std::nullopt, false));
    // Protecting an empty directory writes just the header; this first use creates the database
    // file.
    elsewhere.database.connection();
    elsewhere.database.invalidate();
    QDir().mkpath(other);
    for (const QString& name : entries(otherRoot.path() + "/data"))
      QFile::copy(otherRoot.path() + "/data/" + name, other + "/" + name);
  }
  const QStringList before = entriesAtRest(dataDir());
  const MigrationResult result = move(other);
  ASSERT_TRUE(result.success);
  EXPECT_TRUE(result.switched);
  EXPECT_EQ(entries(dataDir()), before);
  // The other database has its own passphrase: the session decides afresh.
  EXPECT_EQ(app->session.state(), DatabaseOpenState::needsUnlock(false));
  EXPECT_EQ(app->session.dataDirectory(), other);
  EXPECT_EQ(test::awaitTask(app->session.unlockWithPassphrase(QStringLiteral("another passphrase 2"), std::nullopt, false)),
            UnlockStatus::success);
}

TEST_F(DataDirectoryMoveTest, TheDatabaseStaysClosedWhileHeldAndAMoveNeedsTheKey) {
  app->database.holdClosed(true);
  EXPECT_THROW(app->database.connection(), StateError);
  app->database.holdClosed(false);
  EXPECT_NO_THROW(app->database.connection());

  // The move verifies its copy with the session key, so without one it is refused and the source
  // stays.
  app->keys.forget();
  const MigrationResult result = move(root.filePath("target"));
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.error->message(), "Unlock the database before moving it");
  EXPECT_TRUE(QFile::exists(files().database()));
}

TEST(MigrationTextTest, SizesAndMessages) {
  // The unit is chosen before rounding: 1048575 bytes is below one megabyte, so it is divided by
  // 1024 to 1023.999 and shown as 1024.0 KB. Whole bytes carry no decimal.
  for (const auto& [bytes, text] : std::initializer_list<std::pair<qint64, const char*>>{
           {0, "0 B"}, {1023, "1023 B"}, {1024, "1.0 KB"}, {1048575, "1024.0 KB"}, {1048576, "1.0 MB"},
           {1073741823, "1024.0 MB"}, {1073741824, "1.0 GB"}, {5368709120, "5.0 GB"}})
    EXPECT_EQ(formatByteSize(bytes), text) << bytes;

  EXPECT_EQ(DatabaseMigrationException::diskFull(2048, 0).userMessage(), "Not enough disk space. Required: 2.0 KB, Available: 0 B");
  EXPECT_EQ(DatabaseMigrationException::sizeMismatch("corvane.db", 2048, 100).userMessage(),
            "File size mismatch after copy. Source: 2.0 KB, Copied: 100 B");
  EXPECT_EQ(DatabaseMigrationException::sizeMismatch("corvane.db", 2048, 100).message(), "File size mismatch for corvane.db after copy");
  EXPECT_EQ(DatabaseMigrationException::sourceLocked().userMessage(), "Database is currently in use. Please close the app and try again.");
  // The codes from here on have fixed user texts, so "x" does not show; unknown has none and falls
  // back to its own message.
  EXPECT_EQ(DatabaseMigrationException(MigrationErrorCode::permissionDenied, "x").userMessage(),
            "Permission denied. Check directory access rights.");
  EXPECT_EQ(DatabaseMigrationException(MigrationErrorCode::destinationExists, "x").userMessage(), "Database already exists at destination.");
  EXPECT_EQ(DatabaseMigrationException(MigrationErrorCode::networkPathUnavailable, "x").userMessage(),
            "Network path is unavailable. Check your connection.");
  EXPECT_EQ(DatabaseMigrationException(MigrationErrorCode::unknown, "its own words").userMessage(), "its own words");
  EXPECT_EQ(migrationUserMessage(std::nullopt), "Unknown error");
  EXPECT_EQ(DatabaseMigrationException(MigrationErrorCode::unknown, "m").text(), "DatabaseMigrationException: m");
  EXPECT_EQ(enumName(MigrationErrorCode::sourceDatabaseLocked), "MigrationErrorCode.sourceDatabaseLocked");
  // A failed move has no new path, so the text is empty between newDbPath: and the comma.
  EXPECT_EQ(failedMove(DatabaseMigrationException(MigrationErrorCode::unknown, "m")).text(),
            "MigrationResult(success: false, switched: false, error: DatabaseMigrationException: m, newDbPath: , "
            "rollbackPerformed: true)");
}

} // namespace
} // namespace corvane
