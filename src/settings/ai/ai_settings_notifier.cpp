#include "settings/ai/ai_settings_notifier.h"

#include "ai/providers/provider_catalogue.h"
#include "app/log/errors.h"
#include "app/log/fire_and_forget.h"
#include "app/log/log.h"
#include "platform/plain_preferences.h"
#include "settings/ai/ai_settings_storage.h"
#include "settings/ai/local_model_choice.h"
#include "settings/ai/node_embeddings.h"
#include "settings/default_base_urls.h"
#include "settings/tracked_settings.h"
#include "storage/sql/connection.h"
#include "storage/store/session/credential_store.h"
#include "storage/store/session/session_key_slot.h"

#include <QPointer>

#include <array>

namespace corvane {

namespace {

const QString kApiKey = QStringLiteral("apiKey");
const QString kWorkspaceId = QStringLiteral("workspaceId");

// The keys earlier versions kept in the plain preferences, in the order they are removed.
constexpr std::array<const char*, 4> kLegacyKeys{"ai_base_url", "ai_api_key", "ai_model", "ai_use_map_context"};

bool isOfferedProvider(const QString& id) {
  return id == QLatin1String("ollama") || id == QLatin1String("lmstudio") || id == QLatin1String("anthropic") ||
         id == QLatin1String("openai");
}

QMap<QString, QString> overlaid(QMap<QString, QString> base, const QMap<QString, QString>& over) {
  for (auto it = over.cbegin(); it != over.cend(); ++it) base.insert(it.key(), it.value());
  return base;
}

void putOrRemove(CredentialStore& store, const QString& providerId, const QString& name, const QString& value) {
  if (value.isEmpty()) store.remove(providerId, name);
  else store.put(providerId, name, value);
}

} // namespace

AiSettingsNotifier::AiSettingsNotifier(AiSettingsStorage storage, AiSettingsSource& published)
    : storage_(std::move(storage)), published_(published) {}

void AiSettingsNotifier::build() {
  disposed_ = false;
  publish(AiSettings::defaults());
  fireAndForget(load());
}

bool AiSettingsNotifier::credentialStoreAvailable() const {
  return !disposed_ && storage_.keys.isUnlocked() && storage_.credentials;
}

void AiSettingsNotifier::publish(AiSettings record) {
  if (!disposed_) published_.set(std::move(record));
}

std::optional<QString> AiSettingsNotifier::takeMigratedFrom() { return std::exchange(migratedFrom_, std::nullopt); }

QCoro::Task<SettingsMap> AiSettingsNotifier::moveLegacyPreferences(SettingsMap map) {
  PlainPreferences& preferences = storage_.preferences;
  std::array<std::optional<QString>, 4> legacy;
  bool any = false;
  for (size_t i = 0; i < kLegacyKeys.size(); ++i) {
    legacy[i] = preferences.readString(QString::fromLatin1(kLegacyKeys[i]));
    any = any || legacy[i].has_value();
  }
  if (!any) co_return map;
  const auto& [url, apiKey, model, useMapContext] = legacy;
  try {
    SettingsMap moved = SettingsMap::object();
    // The address, model and map-context choice come over only into a map that has no address
    // yet; the settings map is the truth once it has one.
    if (!map.contains("ai_base_url") && url) {
      const AiSettings defaults = AiSettings::defaults();
      moved["ai_base_url"] = url->toStdString();
      moved["ai_model"] = model.value_or(defaults.model).toStdString();
      // The plain store kept truth values as text; anything but its two words is the default.
      const bool mapContext = useMapContext == QStringLiteral("true")    ? true
                              : useMapContext == QStringLiteral("false") ? false
                                                                         : defaults.useMapContext;
      moved["ai_use_map_context"] = mapContext;
    }
    // The key leaves the clear-text file at every load, whatever the map holds.
    const QString key = apiKey.value_or(QString()).trimmed();
    if (!key.isEmpty()) {
      SettingsMap withAddress = map;
      withAddress.update(moved);
      const QString providerId = readStoredAiSettings(withAddress).providerId;
      if (credentialStoreAvailable()) {
        CredentialStore& store = storage_.credentials();
        // A key stored since then is newer than the one left behind in the plain file.
        if (store.get(providerId, kApiKey).value_or(QString()).isEmpty()) {
          store.put(providerId, kApiKey, key);
          if (store.get(providerId, kApiKey) != key)
            throw StateError(QStringLiteral("the moved key did not read back from the credential store"));
        }
      } else if (readStoredAiSettings(map).apiKey.trimmed().isEmpty()) {
        moved["ai_api_key"] = key.toStdString();
      }
    }
    if (!moved.empty()) {
      QPointer<AiSettingsNotifier> self(this);
      QCoro::Task<> write = storage_.settings.writeSettingsTracked([moved](SettingsMap& stored) { stored.update(moved); });
      co_await write;
      if (!self) co_return map;
      map.update(moved);
    }
    for (const char* legacyKey : kLegacyKeys) {
      if (!preferences.remove(QString::fromLatin1(legacyKey)))
        Log::warn(QStringLiteral("[settings] legacy preference not removed"), {IdLogField(QStringLiteral("key"), QString::fromLatin1(legacyKey))});
    }
    Log::write(QStringLiteral("[settings] moved legacy AI preferences"));
  } catch (...) {
    // The plain file keeps them, so the next load tries again; nothing is lost.
    Log::error(QStringLiteral("[settings] legacy AI preferences not moved"), {}, std::current_exception());
  }
  co_return map;
}

QCoro::Task<> AiSettingsNotifier::load() {
  QPointer<AiSettingsNotifier> self(this);
  QCoro::Task<SettingsMap> reading = storage_.settings.readSettingsTracked();
  SettingsMap map = co_await reading;
  if (!self) co_return;
  QCoro::Task<SettingsMap> moving = moveLegacyPreferences(std::move(map));
  map = co_await moving;
  if (!self) co_return;

  AiSettings record = readStoredAiSettings(map);
  const QString storedKey = record.apiKey;
  QMap<QString, QString> credentials;
  if (credentialStoreAvailable()) {
    try {
      credentials = storage_.credentials().readAll(record.providerId);
      unreadable_.remove(record.providerId);
    } catch (...) {
      Log::error(QStringLiteral("[settings] credentials unreadable"), {IdLogField(QStringLiteral("provider"), record.providerId)},
                 std::current_exception());
      unreadable_.insert(record.providerId);
    }
  }
  record.apiKey = credentials.value(kApiKey);
  if (record.apiKey.isEmpty()) record.apiKey = storedKey;
  record.workspaceId = credentials.value(kWorkspaceId);

  if (isOfferedProvider(record.providerId)) {
    if (isLocalRuntime(record.providerId) && record.baseUrl.trimmed().isEmpty())
      record.baseUrl = providerPresetById(record.providerId).defaultBaseUrl;
    publish(std::move(record));
    co_return;
  }
  migratedFrom_ = record.providerId;
  Log::write(QStringLiteral("[settings] provider no longer offered, switched to Ollama"),
             {IdLogField(QStringLiteral("from"), record.providerId)});
  AiSettings replacement = record.copyWith({.baseUrl = QString::fromLatin1(kOllamaDefaultBaseUrl),
                                            .apiKey = QString(),
                                            .model = modelForProvider(record, QStringLiteral("ollama"), storage_.catalogue),
                                            .providerId = QStringLiteral("ollama"),
                                            .customRequiresKey = false});
  // The record just read is what is stored, so an embedding model kept as it was clears nothing.
  QCoro::Task<> saving = saveFrom(std::move(record), std::move(replacement));
  co_await saving;
}

QCoro::Task<> AiSettingsNotifier::save(AiSettings next) {
  QCoro::Task<> saving = saveFrom(value(), std::move(next));
  co_await saving;
}

void AiSettingsNotifier::storeCredentials(const AiSettings& record) {
  const QString key = record.apiKey.trimmed();
  // Rows that could not be read may still hold the user's key: only a typed key replaces them.
  if (unreadable_.contains(record.providerId) && key.isEmpty()) return;
  CredentialStore& store = storage_.credentials();
  // Both rows change together or not at all.
  storage_.database().inTransaction([&] {
    putOrRemove(store, record.providerId, kApiKey, key);
    putOrRemove(store, record.providerId, kWorkspaceId, record.workspaceId.trimmed());
  });
  unreadable_.remove(record.providerId);
}

QCoro::Task<> AiSettingsNotifier::saveFrom(AiSettings old, AiSettings next) {
  if (disposed_) co_return;
  QPointer<AiSettingsNotifier> self(this);
  next.baseUrls = overlaid(old.baseUrls, next.baseUrls);
  if (!next.baseUrl.trimmed().isEmpty()) next.baseUrls.insert(next.providerId, next.baseUrl);
  next.modelsByProvider = overlaid(old.modelsByProvider, next.modelsByProvider);
  if (!next.model.trimmed().isEmpty()) next.modelsByProvider.insert(next.providerId, next.model);
  next.loaded = true;
  publish(next);
  // A watcher of the publish may have ended the session: without its credential store the key
  // would go into the settings map.
  if (!self || disposed_) co_return;
  try {
    QString storedKey = next.apiKey;
    if (credentialStoreAvailable()) {
      storeCredentials(next);
      storedKey.clear();
    }
    QCoro::Task<> write = storage_.settings.writeSettingsTracked(aiSettingsKeysEdit(next, storedKey));
    co_await write;
  } catch (...) {
    if (self) publish(old);
    throw;
  }
  if (!self || disposed_) co_return;
  if (stale_ && stale_->runtimeId == next.providerId && stale_->model == next.model.trimmed()) stale_.reset();
  if (old.embeddingModel != next.embeddingModel) clearNodeEmbeddings(storage_.database());
  if (storage_.unloadAfterSettingsSave) storage_.unloadAfterSettingsSave(old, next);
}

} // namespace corvane
