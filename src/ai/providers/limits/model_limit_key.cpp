/*
 * Builds the key that files a model's learned limits, with the endpoint's letter case ignored.
 */
#include "ai/providers/limits/model_limit_key.h"

#include "ai/providers/request_paths.h"
#include "settings/ai_settings.h"

namespace corvane {

QString modelLimitKey(const QString& baseUrl, const QString& model, const QString& providerId) {
  // The model's case is kept: " Llama" and "Llama" share a key, "llama" gets another.
  return providerId + u'|' + normalizeBaseUrl(baseUrl).toLower() + u'|' + model.trimmed();
}

QString modelLimitKey(const AiSettings& settings) {
  return modelLimitKey(settings.baseUrl, settings.model, settings.providerId);
}

} // namespace corvane
