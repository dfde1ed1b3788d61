#pragma once

#include "platform/qsettings_plain_preferences.h"
#include "platform/secure_storage.h"
#include "storage/store/session/data_files.h"
#include "storage/store/session/database_instance.h"
#include "storage/store/session/database_session.h"
#include "storage/store/session/session_key_slot.h"
#include "storage/store/session/settings_file.h"

#include <QString>

#include <chrono>

namespace corvane::test {

// The store's services wired as the application wires them, over a data directory that outlives
// the object: making a second one over the same folder is a restart.
class StoreApp {
 public:
  StoreApp(const QString& root, SecureStorage& storage, std::chrono::milliseconds openTimeLimit = std::chrono::seconds(20));

  // Starts the open decision and waits until it has published a state other than loading.
  EncryptionPhase startAndSettle();
  DataFiles files() const { return DataFiles(session.dataDirectory()); }

  QSettingsPlainPreferences preferences;
  SessionKeySlot keys;
  DatabaseInstance database;
  SettingsFile settings;
  DatabaseSession session;
};

// Writes a plaintext SQLite database with one table `keepsake` holding `value`.
void writePlaintextDatabase(const QString& path, const QString& value);
// The `keepsake` value of a plaintext database, or of an encrypted one with `key`.
QString readKeepsake(const QString& path, const QByteArray& key);
QString readPlaintextKeepsake(const QString& path);

} // namespace corvane::test
