#pragma once

#include "settings/ai_settings.h"

#include <QList>
#include <QString>

namespace corvane {

// A built-in provider choice.
struct ProviderPreset {
  QString id;
  QString label;
  QString defaultBaseUrl;  // empty for "custom"
  bool requiresKey = false;
  QString icon;         // a theme icon name
  QString pricingPage;  // empty when there is none
};

const QList<ProviderPreset>& providerPresets();
// An unknown or empty id gives the "custom" preset.
const ProviderPreset& providerPresetById(const QString& id);
// The preset whose default base URL equals the trimmed URL, without regard to case; plain
// equality, so a trailing slash or a missing "/v1" makes no match. No match gives "custom".
const ProviderPreset& providerPresetForBaseUrl(const QString& url);

// Hosted providers need the user's consent, are subject to the prompt limit and to redaction,
// and are retried when busy.
bool isHostedProvider(const QString& id);
bool isLocalRuntime(const QString& id);

// The request format a provider speaks.
enum class WireDialect { openAiChat, ollamaNative, anthropicMessages };
QString enumName(WireDialect dialect);
WireDialect wireDialectFor(const AiSettings& settings);

// The purpose of a request: it selects output tokens, extras, the local output cap and the
// temperature.
enum class AiFeature { agent, chat, mapExtend, nodeExtend, research, searchTerms };
QString enumName(AiFeature feature);

bool requiresApiKey(const AiSettings& settings);
bool hasCloudConsent(const AiSettings& settings);
// A base URL, a key unless none is needed, a model and, for hosted providers, consent.
bool isConfigured(const AiSettings& settings);

} // namespace corvane
