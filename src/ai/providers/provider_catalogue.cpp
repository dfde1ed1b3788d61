/*
 * Holds the table of built-in providers and answers questions about the chosen one: its preset,
 * its request format, whether it needs a key or consent, and whether the settings suffice to send
 * a request. The lookups return references into one static list, so they stay valid while the
 * program runs. isConfigured combines the key and consent rules with checks for blank fields.
 */
#include "ai/providers/provider_catalogue.h"

#include "settings/default_base_urls.h"

namespace corvane {

const QList<ProviderPreset>& providerPresets() {
  // The custom entry must stay last, because both lookups below return the last entry when nothing
  // matches. Appending a preset after it would change what unknown ids and addresses resolve to.
  static const QList<ProviderPreset> presets = {
      {QStringLiteral("ollama"), QStringLiteral("Ollama"), QString::fromLatin1(kOllamaDefaultBaseUrl), false,
       QStringLiteral("memory-chip"), {}},
      {QStringLiteral("lmstudio"), QStringLiteral("LM Studio"), QString::fromLatin1(kLmStudioDefaultBaseUrl), false,
       QStringLiteral("laboratory-flask"), {}},
      {QStringLiteral("anthropic"), QStringLiteral("Claude (Anthropic)"), QString::fromLatin1(kAnthropicDefaultBaseUrl), true,
       QStringLiteral("sparkles"), QStringLiteral("https://www.anthropic.com/pricing#api")},
      {QStringLiteral("openai"), QStringLiteral("OpenAI"), QString::fromLatin1(kOpenAiDefaultBaseUrl), true, QStringLiteral("cloud"),
       QStringLiteral("https://openai.com/api/pricing/")},
      {QStringLiteral("custom"), QStringLiteral("Custom"), {}, false, QStringLiteral("tuning-sliders"), {}},
  };
  return presets;
}

const ProviderPreset& providerPresetById(const QString& id) {
  for (const auto& preset : providerPresets())
    if (preset.id == id) return preset;
  return providerPresets().last();
}

const ProviderPreset& providerPresetForBaseUrl(const QString& url) {
  const QString wanted = url.trimmed().toLower();
  // The custom preset has an empty default address and is skipped, so a blank URL reaches it
  // through the fallback and not through a match.
  for (const auto& preset : providerPresets())
    if (!preset.defaultBaseUrl.isEmpty() && preset.defaultBaseUrl.toLower() == wanted) return preset;
  return providerPresets().last();
}

bool isHostedProvider(const QString& id) { return id == QLatin1String("anthropic") || id == QLatin1String("openai"); }

bool isLocalRuntime(const QString& id) { return id == QLatin1String("ollama") || id == QLatin1String("lmstudio"); }

QString enumName(WireDialect dialect) {
  switch (dialect) {
    case WireDialect::openAiChat: return QStringLiteral("openAiChat");
    case WireDialect::ollamaNative: return QStringLiteral("ollamaNative");
    case WireDialect::anthropicMessages: return QStringLiteral("anthropicMessages");
  }
  return {};
}

WireDialect wireDialectFor(const AiSettings& settings) {
  // The native Ollama and Anthropic formats are picked out first; everything else, LM Studio and
  // custom endpoints included, is spoken to in the OpenAI chat format.
  if (settings.isOllama()) return WireDialect::ollamaNative;
  if (settings.isAnthropic()) return WireDialect::anthropicMessages;
  return WireDialect::openAiChat;
}

QString enumName(AiFeature feature) {
  switch (feature) {
    case AiFeature::agent: return QStringLiteral("agent");
    case AiFeature::chat: return QStringLiteral("chat");
    case AiFeature::mapExtend: return QStringLiteral("mapExtend");
    case AiFeature::nodeExtend: return QStringLiteral("nodeExtend");
    case AiFeature::research: return QStringLiteral("research");
    case AiFeature::searchTerms: return QStringLiteral("searchTerms");
  }
  return {};
}

bool requiresApiKey(const AiSettings& settings) {
  // For a custom endpoint the user's own setting decides, as the preset's flag is a fixed false.
  // An unknown id also resolves to that preset and so needs no key.
  if (settings.providerId == QLatin1String("custom")) return settings.customRequiresKey;
  return providerPresetById(settings.providerId).requiresKey;
}

bool hasCloudConsent(const AiSettings& settings) {
  // Consent is kept per provider id: agreeing to "openai" does not cover "anthropic". Providers
  // that are not hosted pass without it.
  return !isHostedProvider(settings.providerId) || settings.cloudConsent.contains(settings.providerId);
}

bool isConfigured(const AiSettings& settings) {
  // Blank text counts as missing. An Ollama setup with an address and a model passes with no key,
  // while an OpenAI one also needs a key and its id in the consent list.
  return !settings.baseUrl.trimmed().isEmpty() && (!settings.apiKey.trimmed().isEmpty() || !requiresApiKey(settings)) &&
         !settings.model.trimmed().isEmpty() && hasCloudConsent(settings);
}

} // namespace corvane
