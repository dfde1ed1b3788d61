/*
 * Decides which local model to select, how to order the catalogue, and whether a model can and
 * must be downloaded. The functions keep no state and work only from their arguments, so callers
 * look up presence and running downloads themselves.
 */
#include "settings/ai/local_model_choice.h"

#include "ai/providers/reach/endpoint_reach.h"

#include <algorithm>

namespace corvane {

QString modelForProvider(const AiSettings& settings, const QString& providerId, const RecommendedModelsLookup& catalogue) {
  const QList<RecommendedModel> entries = recommendedModelsFor(catalogue, providerId);
  const QString last = settings.modelsByProvider.value(providerId);
  if (entries.isEmpty()) return last.isEmpty() ? QStringLiteral("qwen2.5:7b") : last;
  const bool known = std::any_of(entries.cbegin(), entries.cend(), [&](const RecommendedModel& e) { return e.modelId == last; });
  // This is the first entry in the lookup's own order; sortRecommendedModels is not applied here.
  return known ? last : entries.first().modelId;
}

QList<RecommendedModel> sortRecommendedModels(QList<RecommendedModel> entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const RecommendedModel& a, const RecommendedModel& b) {
    if (a.standing != b.standing) return int(a.standing) > int(b.standing);
    // Negative sizes count as 0, so within one standing the sizes 4, -1, 0, 9 become 9, 4, -1, 0.
    return std::max<qint64>(a.sizeBytes, 0) > std::max<qint64>(b.sizeBytes, 0);
  });
  return entries;
}

bool downloadsAllowedHere(const QString& providerId, const QString& baseUrl) {
  // The address is not looked at, so an Ollama on another machine qualifies too.
  if (providerId == QLatin1String("ollama")) return true;
  // An address that merely mentions "localhost" or "::1" ("[fd00::1]") is another machine.
  return providerId == QLatin1String("lmstudio") && !baseUrl.trimmed().isEmpty() &&
         classifyEndpoint(baseUrl.trimmed()) == EndpointReach::loopback;
}

bool shouldProvisionModel(bool downloadsAllowed, bool downloadActive, bool modelPresent, bool modelInCatalogue,
                          const QString& providerId) {
  // Any other provider id yields false, whatever the flags say.
  const bool local = providerId == QLatin1String("ollama") || providerId == QLatin1String("lmstudio");
  return local && downloadsAllowed && modelInCatalogue && !modelPresent && !downloadActive;
}

} // namespace corvane
