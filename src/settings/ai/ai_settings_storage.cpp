/*
 * Converts the AI settings between the JSON-like settings map and an AiSettings record. Reading
 * starts from the defaults and overlays what the map holds; the typed readers share one lookup, so
 * a bad value costs only its own setting. Writing goes the other way in two steps: the values are
 * first gathered into a separate object, and the returned edit later copies them into whatever map
 * it is given.
 */
#include "settings/ai/ai_settings_storage.h"

#include "ai/providers/provider_catalogue.h"
#include "app/log/log.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane {

namespace {

// The stored value of `key`, or null when it is absent, null or of another kind than `matches`.
const SettingsMap* typedValue(const SettingsMap& map, const char* key, bool (SettingsMap::*matches)() const noexcept) {
  const auto it = map.find(key);
  // A stored null is treated like a missing key and is not logged; only a present value of the
  // wrong kind is.
  if (it == map.end() || it->is_null()) return nullptr;
  if (!((*it).*matches)()) {
    Log::warn(QStringLiteral("[settings] stored value has the wrong kind"), {IdLogField(QStringLiteral("key"), QString::fromLatin1(key))});
    return nullptr;
  }
  // Points into `map`, so it holds only while the map lives and that entry stays in place.
  return &*it;
}

std::optional<QString> textValue(const SettingsMap& map, const char* key) {
  const SettingsMap* value = typedValue(map, key, &SettingsMap::is_string);
  if (!value) return std::nullopt;
  // A stored empty string counts as present, so the fallbacks in readStoredAiSettings do not
  // replace it.
  return QString::fromStdString(value->get<std::string>());
}

bool flagValue(const SettingsMap& map, const char* key, bool absent) {
  const SettingsMap* value = typedValue(map, key, &SettingsMap::is_boolean);
  return value ? value->get<bool>() : absent;
}

QMap<QString, QString> textMap(const SettingsMap& map, const char* key) {
  QMap<QString, QString> result;
  const SettingsMap* value = typedValue(map, key, &SettingsMap::is_object);
  if (!value) return result;
  for (auto it = value->begin(); it != value->end(); ++it) {
    // Entries that are not strings are dropped without a log line, and the rest of the object is
    // kept.
    if (it->is_string()) result.insert(QString::fromStdString(it.key()), QString::fromStdString(it->get<std::string>()));
  }
  return result;
}

QSet<QString> idSet(const SettingsMap& map, const char* key) {
  QSet<QString> result;
  const SettingsMap* value = typedValue(map, key, &SettingsMap::is_array);
  if (!value) return result;
  for (const auto& element : *value) {
    // Empty ids are dropped, and the set folds repeated ones together.
    if (element.is_string() && !element.get<std::string>().empty()) result.insert(QString::fromStdString(element.get<std::string>()));
  }
  return result;
}

// Accepts integers and fractions: 12.9 reads as 12, -3.7 as -3, and 1e12 as the largest int.
int wholeNumber(const SettingsMap& map, const char* key, int absent) {
  const SettingsMap* value = typedValue(map, key, &SettingsMap::is_number);
  if (!value) return absent;
  const double number = value->get<double>();
  if (!std::isfinite(number)) return absent;
  // Clamping has to come before the cast, because converting an out-of-range double to int is
  // undefined.
  return int(std::clamp<double>(std::trunc(number), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

SettingsMap textObject(const QMap<QString, QString>& map) {
  // Starting from an explicit object makes an empty map store as {} and not as null.
  SettingsMap object = SettingsMap::object();
  for (auto it = map.cbegin(); it != map.cend(); ++it) object[it.key().toStdString()] = it.value().toStdString();
  return object;
}

} // namespace

AiSettings readStoredAiSettings(const SettingsMap& map) {
  const AiSettings defaults = AiSettings::defaults();
  AiSettings record = defaults;
  record.baseUrl = textValue(map, "ai_base_url").value_or(defaults.baseUrl);
  // The address must be read first, because a map without a provider id gets the provider whose
  // preset matches that address.
  record.providerId = textValue(map, "ai_provider_id").value_or(providerPresetForBaseUrl(record.baseUrl).id);
  record.apiKey = textValue(map, "ai_api_key").value_or(QString());
  record.model = textValue(map, "ai_model").value_or(defaults.model);
  record.useMapContext = flagValue(map, "ai_use_map_context", defaults.useMapContext);
  record.customRequiresKey = flagValue(map, "ai_custom_requires_key", defaults.customRequiresKey);
  record.embeddingModel = textValue(map, "ai_embedding_model").value_or(defaults.embeddingModel);
  record.cloudConsent = idSet(map, "ai_cloud_consent");
  record.cloudPromptLimit = wholeNumber(map, "ai_cloud_prompt_limit", defaults.cloudPromptLimit);
  record.redactBeforeCloud = flagValue(map, "ai_redact_before_cloud", defaults.redactBeforeCloud);
  record.baseUrls = textMap(map, "ai_base_urls");
  // The single stored address wins over the per-provider entry. It has to be inserted after the
  // map is read, or the read would overwrite it; a blank address leaves the entry alone.
  if (!record.baseUrl.trimmed().isEmpty()) record.baseUrls.insert(record.providerId, record.baseUrl);
  record.modelsByProvider = textMap(map, "ai_models_by_provider");
  // With provider "ollama", model "b" and a stored entry ollama=a, the entry becomes ollama=b.
  if (!record.model.trimmed().isEmpty()) record.modelsByProvider.insert(record.providerId, record.model);
  // Set even when the map held none of the keys and the record consists of defaults.
  record.loaded = true;
  return record;
}

SettingsEdit aiSettingsKeysEdit(const AiSettings& record, const QString& storedApiKey) {
  QStringList consent(record.cloudConsent.cbegin(), record.cloudConsent.cend());
  // A QSet has no fixed order; sorting makes the same consents produce the same stored array.
  std::sort(consent.begin(), consent.end());
  SettingsMap consentList = SettingsMap::array();
  for (const QString& id : consent) consentList.push_back(id.toStdString());
  SettingsMap keys = {
      {"ai_base_url", record.baseUrl.toStdString()},
      {"ai_api_key", storedApiKey.toStdString()},
      {"ai_model", record.model.toStdString()},
      {"ai_use_map_context", record.useMapContext},
      {"ai_provider_id", record.providerId.toStdString()},
      {"ai_custom_requires_key", record.customRequiresKey},
      {"ai_embedding_model", record.embeddingModel.toStdString()},
      {"ai_base_urls", textObject(record.baseUrls)},
      {"ai_models_by_provider", textObject(record.modelsByProvider)},
      {"ai_cloud_consent", consentList},
      {"ai_cloud_prompt_limit", record.cloudPromptLimit},
      {"ai_redact_before_cloud", record.redactBeforeCloud},
  };
  // The edit owns its values, so it may run after `record` is gone, and more than once. Each key
  // is replaced whole: a provider missing from the record's maps also disappears from the stored
  // ones.
  return [keys = std::move(keys)](SettingsMap& map) {
    for (auto it = keys.begin(); it != keys.end(); ++it) map[it.key()] = *it;
  };
}

} // namespace corvane
