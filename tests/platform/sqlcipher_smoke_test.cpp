/*
 * Checks that the linked SQLite is the SQLCipher build and that a keyed database can be read back
 * with its key but not without one.
 */
#include "platform/sqlcipher_library.h"

#include <sqlcipher/sqlite3.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace corvane {
namespace {

// The x'...' form with 64 hex digits hands SQLCipher the 32 key bytes directly, with no passphrase
// derivation.
constexpr char kRawKey[] = "x'000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f'";

// A null key leaves the connection unkeyed. The caller closes the handle.
sqlite3* openWithKey(const std::string& path, const char* key) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  if (key) {
    EXPECT_EQ(sqlite3_key_v2(db, "main", key, int(std::strlen(key))), SQLITE_OK);
  }
  return db;
}

TEST(SqlCipherSmokeTest, LinkedLibraryIsTheCipherBuild) {
  const QString version = SqlCipherLibrary::cipherVersion();
  EXPECT_TRUE(version.startsWith("4.")) << version.toStdString();
  EXPECT_TRUE(SqlCipherLibrary::sqliteVersion().startsWith("3."));
}

TEST(SqlCipherSmokeTest, RawKeyEncryptsTheFile) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("smoke.db").toStdString();
  sqlite3* db = openWithKey(path, kRawKey);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES ('secret row');", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  db = openWithKey(path, kRawKey);
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT x FROM t", -1, &statement, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "secret row");
  sqlite3_finalize(statement);
  sqlite3_close(db);

  // Opening without a key still succeeds, as SQLite reads the file only at the first statement;
  // the encrypted header is then not recognised as a database.
  db = openWithKey(path, nullptr);
  EXPECT_EQ(sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr), SQLITE_NOTADB);
  sqlite3_close(db);
}

} // namespace
} // namespace corvane
