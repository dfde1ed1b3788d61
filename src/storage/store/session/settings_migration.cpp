/*
 * Brings stored settings to their present form in two steps: sealing a plain file, and moving an
 * API key into the credential store. Both write through SettingsFile, so they wait their turn in
 * its queue, and both log a failure instead of throwing. The API key is stored and read back
 * before the settings copy is emptied, so a move that fails midway can run again.
 */
#include "storage/store/session/settings_migration.h"

#include "app/log/errors.h"
#include "app/log/log.h"
#include "storage/store/file_writes.h"
#include "storage/store/session/credential_store.h"
#include "storage/store/session/data_files.h"
#include "storage/store/session/session_key_slot.h"
#include "storage/store/session/settings_file.h"

#include <QFile>

namespace corvane {

namespace {

// A missing entry, a value that is not a string and a string of spaces all give empty text, which
// the caller takes as nothing to move.
QString trimmedText(const SettingsMap& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end() || !it->is_string()) return {};
  return QString::fromStdString(it->get<std::string>()).trimmed();
}

} // namespace

int settingsSchemaVersion(const SettingsMap& map) {
  const auto it = map.find("settings_schema_version");
  if (it == map.end() || !it->is_number_integer() || it->get<qint64>() < 0) return 0;
  // The cap comes before the narrowing, so 5000000000 gives 2147483647 and not a wrapped number.
  return int(std::min<qint64>(it->get<qint64>(), std::numeric_limits<int>::max()));
}

SettingsMap moveApiKeyToCredentials(const SettingsMap& map, const std::function<CredentialStore&()>& credentials) {
  const QString apiKey = trimmedText(map, "ai_api_key");
  const QString provider = trimmedText(map, "ai_provider_id");
  if (apiKey.isEmpty() || provider.isEmpty()) return map;
  CredentialStore& store = credentials();
  store.put(provider, QStringLiteral("apiKey"), apiKey);
  // Throwing here leaves the caller's map with its key, since only the copy made below is emptied.
  if (store.get(provider, QStringLiteral("apiKey")) != apiKey)
    throw StateError(QStringLiteral("credential for ") + provider + QStringLiteral(" did not read back after the write"));
  SettingsMap moved = map;
  moved["ai_api_key"] = "";
  return moved;
}

QCoro::Task<> migrateLegacySettingsFile(SettingsFile& settings, const SessionKeySlot& slot, QString dataDirectory) {
  const DataFiles files(dataDirectory);
  // An existing sealed file wins over a plain one beside it, whose older values would otherwise
  // replace the sealed ones.
  if (!slot.isUnlocked() || fileExists(files.settings()) || !fileExists(files.legacySettings())) co_return;
  try {
    QFile legacy(files.legacySettings());
    if (!legacy.open(QIODevice::ReadOnly))
      throw FileSystemException(ErrorKind::FileSystem, QStringLiteral("legacy settings could not be opened"));
    // Parsed before the write is queued, so a damaged plain file ends the migration with nothing
    // written.
    SettingsMap map = parseSettingsObject(legacy.readAll());
    QCoro::Task<> write = settings.writeSettings(std::move(map));
    co_await write;
    Log::write(QStringLiteral("[settings] migrated settings.json to the encrypted store"));
  } catch (...) {
    Log::error(QStringLiteral("[settings] could not encrypt legacy settings.json"), {}, std::current_exception());
  }
}

QCoro::Task<> migrateSettingsSchema(SettingsFile& settings, std::function<CredentialStore&()> credentials) {
  int from = 0;
  try {
    const SettingsMap read = settings.readSettings();
    from = settingsSchemaVersion(read);
    // The one step up to version 1 moves the API key; it runs for a map already at version 1
    // too, so a key written back by an older build moves as well.
    SettingsMap result = moveApiKeyToCredentials(read, credentials);
    result["settings_schema_version"] = kSettingsSchemaVersion;
    // A map at version 1 with no key to move compares equal, so a repeated run writes nothing.
    if (result == read) co_return;
    // Only the two keys this migration owns are applied, to the map as it is when the write runs.
    const SettingsMap apiKey = result.value("ai_api_key", SettingsMap());
    QCoro::Task<> write = settings.updateSettings([apiKey](SettingsMap& stored) {
      // Null stands for a map without this entry, and none is added then; after a move the value
      // is the empty string.
      if (!apiKey.is_null()) stored["ai_api_key"] = apiKey;
      stored["settings_schema_version"] = kSettingsSchemaVersion;
    });
    co_await write;
    Log::write(QStringLiteral("[settings] migrated schema"),
               {CountLogField(QStringLiteral("from"), from), CountLogField(QStringLiteral("to"), kSettingsSchemaVersion)});
  } catch (...) {
    Log::error(QStringLiteral("[settings] schema migration failed"), {CountLogField(QStringLiteral("from"), from)},
               std::current_exception());
  }
}

} // namespace corvane
