#pragma once

#include "platform/qsettings_plain_preferences.h"
#include "settings/ai/ai_settings_notifier.h"
#include "settings/ai/ai_settings_storage.h"
#include "settings/tracked_settings.h"
#include "storage/sql/connection.h"
#include "storage/store/session/credential_store.h"
#include "support/await_task.h"
#include "support/memory_secure_storage.h"
#include "support/store_app.h"
#include "support/wait_until.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane::test {

// An unlocked data directory (real database and settings.enc) with the AI settings notifier
// wired as the application wires it, a catalogue the test sets, and a recording unload hook.
class AiSettingsStoreFixture : public ::testing::Test {
 protected:
  struct Unload {
    AiSettings old;
    AiSettings saved;
    SettingsMap storedAtCall;
  };

  AiSettingsStoreFixture() {
    app->startAndSettle();
    awaitTask(app->session.protectWithPassphrase(QStringLiteral("ai settings 42"), std::nullopt, false));
  }

  AiSettingsNotifier& makeNotifier() {
    notifier = std::make_unique<AiSettingsNotifier>(
        AiSettingsStorage{tracked, app->preferences, app->keys,
                          [this]() -> CredentialStore& {
                            if (credentialsFail) throw StateError(QStringLiteral("the credential table did not open"));
                            return app->database.credentials();
                          },
                          [this]() -> sql::Connection& { return app->database.connection(); },
                          [this](const QString& runtime) { return catalogue.value(runtime); },
                          [this](const AiSettings& old, const AiSettings& saved) {
                            unloads.append({old, saved, app->settings.readSettings()});
                          }},
        source);
    return *notifier;
  }

  // A fresh notifier's load of what is stored now.
  AiSettings loadStored() {
    awaitTask(makeNotifier().load());
    return source.value();
  }

  void store(SettingsMap map) { awaitTask(app->settings.writeSettings(std::move(map))); }
  SettingsMap stored() const { return app->settings.readSettings(); }
  CredentialStore& credentials() { return app->database.credentials(); }
  // The plain preferences as the file on disk holds them, read by a second reader.
  std::optional<QString> preferenceOnDisk(const QString& key) const {
    return QSettingsPlainPreferences(root.filePath(QStringLiteral("preferences.ini"))).readString(key);
  }

  QTemporaryDir root;
  MemorySecureStorage secureStorage;
  std::unique_ptr<StoreApp> app = std::make_unique<StoreApp>(root.path(), secureStorage);
  TrackedSettings tracked{app->settings};
  AiSettingsSource source;
  QHash<QString, QList<RecommendedModel>> catalogue;
  bool credentialsFail = false;
  QList<Unload> unloads;
  std::unique_ptr<AiSettingsNotifier> notifier;
};

} // namespace corvane::test
