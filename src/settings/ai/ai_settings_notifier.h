#pragma once

#include "ai/providers/local_model_state.h"
#include "ai/providers/model_profile.h"
#include "settings/ai_settings_source.h"
#include "storage/store/session/settings_codec.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>

namespace corvane::sql {
class Connection;
}

namespace corvane {

class CredentialStore;
class PlainPreferences;
class SessionKeySlot;
class TrackedSettings;

// Frees a local model that a saved change left unused; called once per save, after the record
// was stored. The local-runtime subsystem fills it; empty does nothing.
using UnloadAfterSettingsSave = std::function<void(const AiSettings& old, const AiSettings& saved)>;

// What the AI settings are stored in and what a save sets in motion.
struct AiSettingsStorage {
  TrackedSettings& settings;
  PlainPreferences& preferences;
  const SessionKeySlot& keys;
  std::function<CredentialStore&()> credentials;
  std::function<sql::Connection&()> database;
  RecommendedModelsLookup catalogue;
  UnloadAfterSettingsSave unloadAfterSettingsSave;
};

// Holds the application's current AI settings record: the defaults (loaded false) from its build
// until the stored record is read, then every saved record, each published through the source
// the AI client is built from. Built at each unlock and disposed when the session leaves it;
// a disposed notifier publishes and stores nothing more.
class AiSettingsNotifier : public QObject {
  Q_OBJECT

 public:
  AiSettingsNotifier(AiSettingsStorage storage, AiSettingsSource& published);

  const AiSettings& value() const { return published_.value(); }
  AiSettingsSource& source() { return published_; }

  // Publishes the defaults at once and starts the load without waiting for it.
  void build();
  void dispose() { disposed_ = true; }
  bool isDisposed() const { return disposed_; }

  // Reads the stored record and publishes it, always as loaded: a value of the wrong kind counts
  // as absent and unreadable credentials as none. A provider that is no longer offered is
  // replaced by Ollama through a save, and remembered for the one-time notice.
  QCoro::Task<> load();
  // Merges the per-provider addresses and models, publishes, stores the credentials and the
  // twelve `ai_` keys, then runs the follow-ups. A failure republishes the record held before,
  // runs no follow-up and reaches the caller.
  QCoro::Task<> save(AiSettings next);

  // The provider the load replaced, once; then none.
  std::optional<QString> takeMigratedFrom();

  // Whether reading the stored credentials of `providerId` failed. Until a key is typed for it,
  // a save keeps that provider's credential rows as they are.
  bool credentialsUnreadable(const QString& providerId) const { return unreadable_.contains(providerId); }
  void markCredentialsUnreadable(const QString& providerId) { unreadable_.insert(providerId); }

  // The model a local runtime was last told to unload; a save that uses it again forgets it.
  const std::optional<StaleLoadedModel>& staleLoadedModel() const { return stale_; }
  void setStaleLoadedModel(std::optional<StaleLoadedModel> model) { stale_ = std::move(model); }

 private:
  bool credentialStoreAvailable() const;
  void publish(AiSettings record);
  QCoro::Task<SettingsMap> moveLegacyPreferences(SettingsMap map);
  QCoro::Task<> saveFrom(AiSettings old, AiSettings next);
  void storeCredentials(const AiSettings& record);

  AiSettingsStorage storage_;
  AiSettingsSource& published_;
  bool disposed_ = false;
  std::optional<QString> migratedFrom_;
  QSet<QString> unreadable_;
  std::optional<StaleLoadedModel> stale_;
};

} // namespace corvane
