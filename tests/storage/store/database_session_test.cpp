/*
 * Tests the life of an encrypted data directory: what a start decides from the files it finds,
 * then protecting, unlocking, locking, changing the passphrase, resetting and switching folders. A
 * StoreApp stands for one run of the application; destroying it and building another on the same
 * root and storage stands for a restart. The fixture's storage outlives these runs, so a
 * remembered key can open the next one. The last tests hold back the storage's answers to force a
 * timeout and see whether a late answer still counts.
 */
#include "app/log/errors.h"
#include "app/log/log.h"
#include "platform/keychain_secure_storage.h"
#include "storage/sql/connection.h"
#include "storage/store/file_writes.h"
#include "storage/store/session/cipher_database.h"
#include "storage/store/session/crypto_header.h"
#include "storage/store/session/master_key_cache.h"
#include "support/await_task.h"
#include "support/memory_secure_storage.h"
#include "support/store_app.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::StoreApp;

const QString kOld = QStringLiteral("old passphrase one");
const QString kNew = QStringLiteral("new passphrase two");

class DatabaseSessionTest : public ::testing::Test {
 protected:
  QTemporaryDir root;
  test::MemorySecureStorage storage;
  QString dataDir() const { return root.path() + QStringLiteral("/data"); }
  DataFiles files() const { return DataFiles(dataDir()); }

  std::unique_ptr<StoreApp> start() {
    auto app = std::make_unique<StoreApp>(root.path(), storage);
    app->startAndSettle();
    return app;
  }
  // Protects a directory that holds a plaintext database with one keepsake row.
  std::unique_ptr<StoreApp> protectedDirectory(bool remember = false) {
    // The plaintext file has to be there before the start, so that protecting converts it instead
    // of merely writing a header.
    QDir().mkpath(dataDir());
    test::writePlaintextDatabase(files().database(), QStringLiteral("my maps"));
    auto app = start();
    test::awaitTask(app->session.protectWithPassphrase(kOld, std::nullopt, remember));
    return app;
  }
  QByteArray sessionKey(StoreApp& app) const { return app.keys.require({}).bytes(); }
};

TEST_F(DatabaseSessionTest, PlaintextIsTheFullSignatureOnly) {
  QDir().mkpath(dataDir());
  // The length is given because the signature ends in a zero byte: without it QByteArray would
  // stop there and hold 15 bytes, the very case that must not count as plaintext.
  const QByteArray signature("SQLite format 3\0", 16);
  struct Case {
    const char* name;
    std::optional<QByteArray> bytes;
    bool plaintext;
  };
  for (const Case& c : {Case{"absent", std::nullopt, false}, Case{"empty", QByteArray(), false},
                        Case{"15 bytes", signature.first(15), false}, Case{"signature", signature, true},
                        Case{"signature and more", signature + QByteArray(100, 'x'), true},
                        Case{"no zero byte", QByteArray("SQLite format 3x"), false}}) {
    const QString path = root.filePath(QString::fromLatin1(c.name));
    // The absent case writes no file at all, unlike the empty one. The file closes at the end of
    // this block, so its bytes are on disk before the check reads them.
    if (c.bytes) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(*c.bytes);
    }
    EXPECT_EQ(isPlaintextDatabaseFile(path), c.plaintext) << c.name;
  }
  EXPECT_TRUE(isCipherAvailable());
  EXPECT_EQ(DatabaseSession::explainOpenFailure(QStringLiteral("text")), QStringLiteral("text"));
}

TEST_F(DatabaseSessionTest, DecisionTableOfTheDirectory) {
  // The application made by start() lives for this statement alone, so it is gone before the next
  // lines change the directory.
  EXPECT_EQ(start()->session.state().status, EncryptionPhase::needsSetup);  // empty

  test::writePlaintextDatabase(files().database(), QStringLiteral("x"));
  EXPECT_EQ(start()->session.state().status, EncryptionPhase::needsSetup);  // plaintext, no header

  QFile::remove(files().database());
  // Encrypted but without a header: nothing on disk tells how a passphrase leads to its key, so
  // the state is neither setup nor unlock.
  sql::Connection::open(files().database(), QByteArray(32, '\x01'))->execute(QStringLiteral("CREATE TABLE t (x)"));
  EXPECT_EQ(start()->session.state().status, EncryptionPhase::orphanedDatabase);

  CryptoHeader header;
  header.salt = QByteArray(16, '\0');
  header.verifyNonce = QByteArray(12, '\0');
  header.verifyCipher = QByteArray(16, '\0');
  // No passphrase is tried against this header, so the filler above need not verify. This flag
  // comes back as the true in needsUnlock(true).
  header.usesKeyFile = true;
  writeCryptoHeader(files().header(), header);
  auto locked = start();
  EXPECT_EQ(locked->session.state(), DatabaseOpenState::needsUnlock(true));

  QFile::remove(files().database());
  // A header promises an encrypted database, so plaintext beside it is a contradiction and gives
  // an error that names the folder.
  test::writePlaintextDatabase(files().database(), QStringLiteral("x"));
  auto failed = start();
  EXPECT_EQ(failed->session.state().status, EncryptionPhase::loadError);
  EXPECT_TRUE(failed->session.state().errorMessage->startsWith(QStringLiteral("The database in this directory is not encrypted")));
  EXPECT_EQ(failed->session.state().dataDirectoryPath, std::optional<QString>(dataDir()));
}

TEST_F(DatabaseSessionTest, ProtectThenUnlockOnlyWithTheRightCredentials) {
  auto app = protectedDirectory();
  EXPECT_EQ(app->session.state().status, EncryptionPhase::unlocked);
  EXPECT_TRUE(app->session.hasPlaintextBackup());
  EXPECT_FALSE(isPlaintextDatabaseFile(files().database()));
  // The raw session key opens the converted file and finds the row written before protection, so
  // the data was carried over.
  EXPECT_EQ(test::readKeepsake(files().database(), sessionKey(*app)), QStringLiteral("my maps"));
  const QByteArray key = sessionKey(*app);
  app.reset();

  auto restarted = start();
  EXPECT_EQ(restarted->session.state(), DatabaseOpenState::needsUnlock(false));
  // Taken before the wrong attempts, to show further down that a failed unlock does not rewrite
  // the header.
  const QByteArray headerBefore = [&] { QFile f(files().header()); f.open(QIODevice::ReadOnly); return f.readAll(); }();
  EXPECT_EQ(test::awaitTask(restarted->session.unlockWithPassphrase(QStringLiteral("wrong"), std::nullopt, false)),
            UnlockStatus::wrongCredentials);
  // The right passphrase with a key file that was not used at setup is refused just like a bad
  // passphrase.
  EXPECT_EQ(test::awaitTask(restarted->session.unlockWithPassphrase(kOld, QByteArray("a key file"), false)),
            UnlockStatus::wrongCredentials);
  EXPECT_EQ(restarted->session.state(), DatabaseOpenState::needsUnlock(false));
  EXPECT_FALSE(restarted->keys.isUnlocked());
  EXPECT_EQ([&] { QFile f(files().header()); f.open(QIODevice::ReadOnly); return f.readAll(); }(), headerBefore);

  EXPECT_EQ(test::awaitTask(restarted->session.unlockWithPassphrase(kOld, std::nullopt, false)), UnlockStatus::success);
  EXPECT_EQ(restarted->session.state().status, EncryptionPhase::unlocked);
  EXPECT_EQ(sessionKey(*restarted), key);
  restarted->session.deletePlaintextBackup();
  EXPECT_FALSE(restarted->session.hasPlaintextBackup());
}

TEST_F(DatabaseSessionTest, ProtectingAnEmptyDirectoryWritesOnlyTheHeader) {
  auto app = start();
  test::awaitTask(app->session.protectWithPassphrase(kOld, QByteArray("key file"), false));
  EXPECT_TRUE(QFile::exists(files().header()));
  EXPECT_FALSE(QFile::exists(files().database()));
  EXPECT_TRUE(headerUsesKeyFile(files().header()));
  // The database is created encrypted on first use.
  app->database.connection();
  EXPECT_FALSE(isPlaintextDatabaseFile(files().database()));
}

TEST_F(DatabaseSessionTest, TheCommandLineToolOpensTheFileOnlyWithTheRawKey) {
  auto app = protectedDirectory();
  const QByteArray hex = sessionKey(*app).toHex();
  auto runTool = [&](const QByteArray& script) {
    QProcess tool;
    tool.start(QStringLiteral("sqlcipher"), {files().database()});
    tool.write(script);
    // Closing the input ends the script; without it the tool would keep waiting for more and
    // waitForFinished would run into its time limit.
    tool.closeWriteChannel();
    tool.waitForFinished();
    return tool.readAllStandardOutput() + tool.readAllStandardError();
  };
  // The x'...' form hands the tool the key itself, so it skips deriving one from a passphrase.
  EXPECT_TRUE(runTool("PRAGMA key = \"x'" + hex + "'\";\nSELECT value FROM keepsake;\n").contains("my maps"));
  const QByteArray without = runTool("SELECT value FROM keepsake;\n");
  EXPECT_FALSE(without.contains("my maps"));
  EXPECT_TRUE(without.contains("file is not a database"));
}

TEST_F(DatabaseSessionTest, ACachedKeyOpensAtStartAndLockForgetsIt) {
  auto app = protectedDirectory(true);
  // The true above asked to remember the key, so protecting has placed it in the storage; the
  // restart below opens with it and no passphrase.
  EXPECT_TRUE(storage.entries.contains(QString::fromLatin1(MasterKeyCache::kEntry)));
  app.reset();
  auto restarted = start();
  EXPECT_EQ(restarted->session.state().status, EncryptionPhase::unlocked);
  test::awaitTask(restarted->session.lock());
  EXPECT_EQ(restarted->session.state(), DatabaseOpenState::needsUnlock(false));
  EXPECT_FALSE(restarted->keys.isUnlocked());
  // Locking clears the stored key as well as the one in memory, otherwise the next start would
  // unlock by itself.
  EXPECT_TRUE(storage.entries.isEmpty());
  try {
    restarted->database.connection();
    FAIL() << "opened while locked";
  } catch (const StateError& error) {
    EXPECT_EQ(error.message(), QStringLiteral("Database opened while locked: no master key in the session"));
  }
}

TEST_F(DatabaseSessionTest, RememberedKeyInTheSecretServiceOpensAtTheNextStart) {
  // Real keychain entries go under a random name, so that repeated or parallel runs do not meet
  // each other's keys.
  KeychainSecureStorage keychain(QStringLiteral("corvane-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
  QDir().mkpath(dataDir());
  test::writePlaintextDatabase(files().database(), QStringLiteral("my maps"));
  {
    StoreApp app(root.path(), keychain);
    app.startAndSettle();
    // Without a working secret service the rest could not hold, so the test stops here.
    ASSERT_TRUE(test::awaitTask(app.session.keyCache().isRememberAvailable()));
    test::awaitTask(app.session.protectWithPassphrase(kOld, std::nullopt, true));
    EXPECT_TRUE(test::awaitTask(app.session.keyCache().hasCachedMasterKey()));
  }
  StoreApp restarted(root.path(), keychain);
  EXPECT_EQ(restarted.startAndSettle(), EncryptionPhase::unlocked);
  EXPECT_EQ(test::readKeepsake(files().database(), sessionKey(restarted)), QStringLiteral("my maps"));
  // Turning remembering off deletes the stored entry, which also leaves no key of this test in the
  // keychain.
  test::awaitTask(restarted.session.keyCache().setRememberKey(false));
  EXPECT_FALSE(test::awaitTask(restarted.session.keyCache().hasCachedMasterKey()));
}

TEST_F(DatabaseSessionTest, NoSecretReachesTheLog) {
  const QString logPath = root.filePath(QStringLiteral("corvane.log"));
  ASSERT_TRUE(Log::openSink(logPath));
  auto app = protectedDirectory(true);
  QList<QByteArray> secrets{kOld.toUtf8(), kNew.toUtf8(), QByteArray("sk-secret-123")};
  // Raw key bytes could reach a text log in either encoding, so both are searched for.
  secrets << sessionKey(*app).toHex() << sessionKey(*app).toBase64();
  test::awaitTask(app->settings.updateSettings([](SettingsMap& map) {
    map["ai_api_key"] = "sk-secret-123";
    map["ai_provider_id"] = "openai";
    map["settings_schema_version"] = 1;
  }));
  test::awaitTask(app->session.lock());
  EXPECT_EQ(test::awaitTask(app->session.unlockWithPassphrase(QStringLiteral("wrong"), std::nullopt, false)),
            UnlockStatus::wrongCredentials);
  EXPECT_EQ(test::awaitTask(app->session.unlockWithPassphrase(kOld, std::nullopt, false)), UnlockStatus::success);
  test::awaitTask(app->session.changePassphrase(kNew, std::nullopt));
  // The change gives a new key, which must stay out of the log as well as the old one.
  secrets << sessionKey(*app).toHex() << sessionKey(*app).toBase64();
  // Damaged settings and key header are logged as errors.
  QFile settings(files().settings());
  ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
  settings.write(QByteArray(40, 'x'));
  settings.close();
  // The result is ignored; the read is made for the error it logs about the forty bytes just
  // written.
  app->settings.readSettings();
  Log::flush();
  QFile log(logPath);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray text = log.readAll();
  // Shows that the log was really written: an empty file would pass the search for secrets below.
  EXPECT_TRUE(text.contains("[settings] encrypted settings unreadable"));
  for (const QByteArray& secret : secrets) EXPECT_FALSE(text.contains(secret)) << secret.constData();
}

TEST_F(DatabaseSessionTest, AStoreThatRefusesTheKeyDoesNotStopTheUnlock) {
  // Remembering the key is optional: when the storage refuses the write, protecting still
  // completes and the key is simply not kept.
  storage.refuseWrites = true;
  auto app = protectedDirectory(true);
  EXPECT_EQ(app->session.state().status, EncryptionPhase::unlocked);
  EXPECT_TRUE(storage.entries.isEmpty());
}

TEST_F(DatabaseSessionTest, ACachedKeyThatNoLongerFitsIsDroppedWithANotice) {
  auto app = protectedDirectory(true);
  app.reset();
  // Another database under another key takes the file's place: the cached key still passes the
  // header's token but cannot open the file.
  QFile::remove(files().database());
  sql::Connection::open(files().database(), QByteArray(32, '\x09'))->execute(QStringLiteral("CREATE TABLE t (x)"));
  auto restarted = start();
  EXPECT_EQ(restarted->session.state().status, EncryptionPhase::needsUnlock);
  EXPECT_EQ(restarted->session.state().notice,
            std::optional<QString>(QStringLiteral("Your saved credentials could not open the database. Please re-enter your passphrase.")));
  EXPECT_TRUE(storage.entries.isEmpty());
  EXPECT_FALSE(restarted->keys.isUnlocked());
}

TEST_F(DatabaseSessionTest, AfterAPassphraseChangeOnlyTheNewOneOpensAndSettingsSurvive) {
  auto app = protectedDirectory(true);
  // This entry is sealed under the old key, so reading it at the end proves the change sealed it
  // again under the new one.
  test::awaitTask(app->settings.updateSettings([](SettingsMap& map) { map["theme_mode"] = "dark"; }));
  test::awaitTask(app->session.changePassphrase(kNew, std::nullopt));
  EXPECT_EQ(app->session.state().status, EncryptionPhase::unlocked);
  EXPECT_TRUE(storage.entries.isEmpty());  // the cached key went with the old passphrase
  // The copies kept for undoing the change must go once it succeeds; they could still be opened
  // with the old passphrase.
  for (const QString& backup : {files().databaseRollback(), files().headerRollback(), files().settingsRollback()})
    EXPECT_FALSE(QFile::exists(backup)) << backup.toStdString();
  app.reset();

  auto restarted = start();
  EXPECT_EQ(test::awaitTask(restarted->session.unlockWithPassphrase(kOld, std::nullopt, false)), UnlockStatus::wrongCredentials);
  EXPECT_EQ(test::awaitTask(restarted->session.unlockWithPassphrase(kNew, std::nullopt, false)), UnlockStatus::success);
  EXPECT_EQ(test::readKeepsake(files().database(), sessionKey(*restarted)), QStringLiteral("my maps"));
  EXPECT_EQ(restarted->settings.readSettings()["theme_mode"], "dark");
}

TEST_F(DatabaseSessionTest, ResetDeletesTheDataFilesAndStartsOver) {
  auto app = protectedDirectory();
  test::awaitTask(app->settings.updateSettings([](SettingsMap& map) { map["theme_mode"] = "dark"; }));
  app->database.connection();
  test::awaitTask(app->session.resetAllData());
  EXPECT_EQ(app->session.state().status, EncryptionPhase::needsSetup);
  EXPECT_FALSE(QFile::exists(files().database()));
  EXPECT_FALSE(QFile::exists(files().settings()));
  // A header file is still present afterwards, so its existence alone does not mean there is data
  // to unlock.
  EXPECT_TRUE(QFile::exists(files().header()));
  EXPECT_FALSE(app->keys.isUnlocked());
}

TEST_F(DatabaseSessionTest, SwitchingTheDirectoryDecidesForTheNewOne) {
  auto app = protectedDirectory();
  const QString other = root.path() + QStringLiteral("/elsewhere/nested");
  // Spaces around the path are trimmed, and the missing folders are created on the way.
  test::awaitTask(app->session.switchDataDirectory(QStringLiteral("  ") + other + QStringLiteral(" ")));
  EXPECT_EQ(app->session.state().status, EncryptionPhase::needsSetup);
  EXPECT_EQ(app->session.dataDirectory(), other);
  EXPECT_TRUE(QDir(other).exists());
  // No path means the default folder. Its key was not remembered, so it needs unlocking again.
  test::awaitTask(app->session.switchDataDirectory(std::nullopt));
  EXPECT_EQ(app->session.dataDirectory(), dataDir());
  EXPECT_EQ(app->session.state(), DatabaseOpenState::needsUnlock(false));
}

TEST_F(DatabaseSessionTest, AnOpenPastItsLimitFailsAndPublishesOnlyWhileStillCurrent) {
  auto app = protectedDirectory(true);
  app.reset();
  storage.holdReads = true;
  // The storage holds back its answer, so the 50 ms limit passes while the start still waits for
  // the key.
  StoreApp slow(root.path(), storage, std::chrono::milliseconds(50));
  EXPECT_EQ(slow.startAndSettle(), EncryptionPhase::loadError);
  EXPECT_TRUE(slow.session.state().errorMessage->startsWith(QStringLiteral("Opening the database timed out.")));
  // The same decision finishes later and nothing newer has started: its state replaces the error.
  storage.releaseReads();
  while (slow.session.state().status == EncryptionPhase::loadError) QCoreApplication::processEvents();
  EXPECT_EQ(slow.session.state().status, EncryptionPhase::unlocked);

  // A decision overtaken by a directory switch never publishes over the newer state.
  storage.holdReads = true;
  StoreApp overtaken(root.path(), storage, std::chrono::milliseconds(50));
  EXPECT_EQ(overtaken.startAndSettle(), EncryptionPhase::loadError);
  test::awaitTask(overtaken.session.switchDataDirectory(root.path() + QStringLiteral("/empty")));
  EXPECT_EQ(overtaken.session.state().status, EncryptionPhase::needsSetup);
  storage.releaseReads();
  // Nothing is expected to happen, so there is no event to wait for; twenty turns of the event
  // loop give a late answer the chance to arrive.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(overtaken.session.state().status, EncryptionPhase::needsSetup);
  // The late key must not slip into the session either, as it belongs to the directory left
  // behind.
  EXPECT_FALSE(overtaken.keys.isUnlocked());
}

TEST_F(DatabaseSessionTest, ASessionClosedWhileTheStoreHoldsTheKeyIgnoresTheLateAnswer) {
  auto app = protectedDirectory(true);
  app.reset();
  storage.holdReads = true;
  auto closing = std::make_unique<StoreApp>(root.path(), storage, std::chrono::milliseconds(50));
  EXPECT_EQ(closing->startAndSettle(), EncryptionPhase::loadError);
  closing.reset();
  // The start-up decision still waits on the store; its answer must not reach the closed session.
  storage.releaseReads();
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  // The stored key was neither used up nor dropped, so an ordinary start still opens with it.
  EXPECT_EQ(start()->session.state().status, EncryptionPhase::unlocked);
}

} // namespace
} // namespace corvane
