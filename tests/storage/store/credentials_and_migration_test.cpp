/*
 * Tests storing provider credentials in the database and moving older settings into their present
 * places. The fixture shares one key slot between a database and a settings file in the same
 * temporary folder, so both work under the same key. The migration tests write old data, run the
 * migration to its end with awaitTask, then read the stores back to see what moved.
 */
#include "app/log/errors.h"
#include "storage/sql/connection.h"
#include "storage/store/session/credential_store.h"
#include "storage/store/session/data_files.h"
#include "storage/store/session/database_instance.h"
#include "storage/store/session/session_key_slot.h"
#include "storage/store/session/settings_file.h"
#include "storage/store/session/settings_migration.h"
#include "support/await_task.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// keys stands before database and settings because both are built with a reference to it. Their
// lambdas ask for dir.path() when called, not at construction.
class CredentialsTest : public ::testing::Test {
 protected:
  CredentialsTest() { keys.set(MasterKey(QByteArray(32, '\x03'))); }

  QTemporaryDir dir;
  SessionKeySlot keys;
  DatabaseInstance database{keys, [this] { return dir.path(); }};
  SettingsFile settings{keys, [this] { return dir.path(); }};
  // Handed to the migration in place of a store, so that database.credentials() runs when the
  // migration calls it and not before.
  std::function<CredentialStore&()> credentials = [this]() -> CredentialStore& { return database.credentials(); };
};

TEST_F(CredentialsTest, PutReplacesGetReadsAllAndDeleteCounts) {
  CredentialStore& store = database.credentials();
  EXPECT_EQ(store.get(QStringLiteral("openai"), QStringLiteral("apiKey")), std::nullopt);
  store.put(QStringLiteral("openai"), QStringLiteral("apiKey"), QStringLiteral("sk-1"));
  // A known old time lets the check below tell that the second put renewed updated_at, however
  // quickly it follows the first.
  database.connection().execute(QStringLiteral("UPDATE provider_credentials SET updated_at = 5"));
  store.put(QStringLiteral("openai"), QStringLiteral("apiKey"), QStringLiteral("sk-2"));
  store.put(QStringLiteral("openai"), QStringLiteral("workspaceId"), QStringLiteral("ws"));
  store.put(QStringLiteral("other"), QStringLiteral("apiKey"), QStringLiteral("x"));
  EXPECT_EQ(store.get(QStringLiteral("openai"), QStringLiteral("apiKey")), std::optional<QString>(QStringLiteral("sk-2")));
  const auto rows = database.connection().selectRows(
      QStringLiteral("SELECT updated_at FROM provider_credentials WHERE provider_id = 'openai' AND credential_key = 'apiKey'"));
  ASSERT_EQ(rows.size(), 1);
  EXPECT_GT(std::get<qint64>(rows.first().value(QStringLiteral("updated_at"))), 5);
  EXPECT_EQ(store.readAll(QStringLiteral("openai")),
            (QMap<QString, QString>{{QStringLiteral("apiKey"), QStringLiteral("sk-2")}, {QStringLiteral("workspaceId"), QStringLiteral("ws")}}));
  // remove gives the number of rows deleted: 1 while the key is there, 0 on the repeat.
  EXPECT_EQ(store.remove(QStringLiteral("openai"), QStringLiteral("apiKey")), 1);
  EXPECT_EQ(store.remove(QStringLiteral("openai"), QStringLiteral("apiKey")), 0);
}

TEST_F(CredentialsTest, SchemaMigrationMovesTheApiKeyAtEveryVersion) {
  struct Case {
    const char* name;
    SettingsMap stored;
  };
  // Version 0 has no version entry and a key padded with spaces, which must arrive trimmed.
  // Version 1 is already the current number, yet its leftover key must move too.
  for (const Case& c : {Case{"version 0", {{"ai_api_key", " sk-legacy "}, {"ai_provider_id", "openai"}, {"theme_mode", "dark"}}},
                        Case{"version 1", {{"settings_schema_version", 1}, {"ai_api_key", "sk-legacy"}, {"ai_provider_id", "openai"}, {"theme_mode", "dark"}}}}) {
    // Both cases use the same database, so a row left by the first would let the second pass
    // without moving anything.
    database.credentials().remove(QStringLiteral("openai"), QStringLiteral("apiKey"));
    test::awaitTask(settings.writeSettings(c.stored));
    test::awaitTask(migrateSettingsSchema(settings, credentials));
    const SettingsMap map = settings.readSettings();
    EXPECT_EQ(map["ai_api_key"], "") << c.name;
    EXPECT_EQ(map["settings_schema_version"], 1) << c.name;
    EXPECT_EQ(map["theme_mode"], "dark") << c.name;
    EXPECT_EQ(database.credentials().get(QStringLiteral("openai"), QStringLiteral("apiKey")),
              std::optional<QString>(QStringLiteral("sk-legacy")))
        << c.name;
  }
}

TEST_F(CredentialsTest, NothingToMoveTouchesNoDatabase) {
  test::awaitTask(settings.writeSettings({{"settings_schema_version", 1}, {"theme_mode", "dark"}}));
  test::awaitTask(migrateSettingsSchema(settings, credentials));
  EXPECT_FALSE(database.isOpen());
  // A negative number and a number held as text both count as version 0.
  EXPECT_EQ(settingsSchemaVersion({{"settings_schema_version", -2}}), 0);
  EXPECT_EQ(settingsSchemaVersion({{"settings_schema_version", "1"}}), 0);
}

TEST_F(CredentialsTest, LegacyPlainSettingsAreSealedOnce) {
  const DataFiles files(dir.path());
  QFile legacy(files.legacySettings());
  ASSERT_TRUE(legacy.open(QIODevice::WriteOnly));
  legacy.write(R"({"theme_mode":"light"})");
  legacy.close();
  test::awaitTask(migrateLegacySettingsFile(settings, keys, dir.path()));
  EXPECT_FALSE(QFile::exists(files.legacySettings()));
  EXPECT_TRUE(QFile::exists(files.settings()));
  EXPECT_EQ(settings.readSettings()["theme_mode"], "light");
}

} // namespace
} // namespace corvane
