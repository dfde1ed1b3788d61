/*
 * Supplies the default AI settings, makes changed copies of a record and turns one into text for
 * display or diagnostics. Copies leave the source record untouched, and the text form shows only
 * whether the API key and workspace id are set, not their values.
 */
#include "settings/ai_settings.h"

#include "settings/default_base_urls.h"

#include <QStringList>

#include <algorithm>

namespace corvane {

namespace {

// A secret of nothing but spaces is reported as absent.
QString secretState(const QString& secret) {
  return secret.trimmed().isEmpty() ? QStringLiteral("<none>") : QStringLiteral("<set>");
}

QString mapText(const QMap<QString, QString>& map) {
  QStringList entries;
  // QMap iterates in key order, so equal maps give equal text, such as {a=1, b=2}.
  for (auto it = map.cbegin(); it != map.cend(); ++it) entries << it.key() + u'=' + it.value();
  return u'{' + entries.join(QStringLiteral(", ")) + u'}';
}

} // namespace

// Provider, address and model belong together here: change one and the others must still fit it.
// Fields not assigned keep their member initialisers.
AiSettings AiSettings::defaults() {
  AiSettings settings;
  settings.baseUrl = QString::fromLatin1(kOllamaDefaultBaseUrl);
  settings.model = QStringLiteral("qwen2.5:7b");
  settings.providerId = QStringLiteral("ollama");
  settings.embeddingModel = QStringLiteral("local-hash-384");
  return settings;
}

// An unset change keeps the current value, while one set to an empty string replaces it, which is
// how a key is cleared. Fields without a line here, such as cloudConsent and workspaceId, are
// carried over as they are.
AiSettings AiSettings::copyWith(const Changes& changes) const {
  AiSettings copy = *this;
  if (changes.baseUrl) copy.baseUrl = *changes.baseUrl;
  if (changes.apiKey) copy.apiKey = *changes.apiKey;
  if (changes.model) copy.model = *changes.model;
  if (changes.loaded) copy.loaded = *changes.loaded;
  if (changes.providerId) copy.providerId = *changes.providerId;
  if (changes.customRequiresKey) copy.customRequiresKey = *changes.customRequiresKey;
  // Both maps are replaced whole, not merged, so a caller changing one provider must pass the
  // other entries too.
  if (changes.baseUrls) copy.baseUrls = *changes.baseUrls;
  if (changes.modelsByProvider) copy.modelsByProvider = *changes.modelsByProvider;
  return copy;
}

QString AiSettings::modelLabel() const {
  const QString trimmed = model.trimmed();
  // A model of only spaces also reads "unknown"; the field itself is not changed.
  return trimmed.isEmpty() ? QStringLiteral("unknown") : trimmed;
}

// Apart from the two values passed through secretState, fields are written out in full, so a new
// field holding a secret must go through it as well.
QString AiSettings::toString() const {
  QStringList consent(cloudConsent.cbegin(), cloudConsent.cend());
  // The set has no fixed order; sorting gives equal records the same text.
  std::sort(consent.begin(), consent.end());
  const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
  return QStringLiteral("AiSettings(baseUrl: ") + baseUrl + QStringLiteral(", apiKey: ") + secretState(apiKey) +
         QStringLiteral(", workspaceId: ") + secretState(workspaceId) + QStringLiteral(", model: ") + model +
         QStringLiteral(", useMapContext: ") + flag(useMapContext) + QStringLiteral(", loaded: ") + flag(loaded) +
         QStringLiteral(", providerId: ") + providerId + QStringLiteral(", customRequiresKey: ") + flag(customRequiresKey) +
         QStringLiteral(", embeddingModel: ") + embeddingModel + QStringLiteral(", cloudConsent: [") +
         consent.join(QStringLiteral(", ")) + QStringLiteral("], redactBeforeCloud: ") + flag(redactBeforeCloud) +
         QStringLiteral(", cloudPromptLimit: ") + QString::number(cloudPromptLimit) + QStringLiteral(", baseUrls: ") +
         mapText(baseUrls) + QStringLiteral(", modelsByProvider: ") + mapText(modelsByProvider) + u')';
}

} // namespace corvane
