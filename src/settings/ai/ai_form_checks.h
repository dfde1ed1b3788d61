#pragma once

#include "ai/providers/provider_catalogue.h"

#include <QString>

#include <optional>

namespace corvane {

// The checks the AI tab runs on Save and before a connection test; none means the text passes.

// Blank gives "Required"; text that does not read as a URL with a scheme and a host gives
// "Enter a valid URL" ("localhost:11434" reads as scheme "localhost" with no host).
std::optional<QString> baseUrlError(const QString& text);
// Only a provider that requires a key refuses a blank one.
std::optional<QString> apiKeyError(const ProviderPreset& preset, const QString& text);
std::optional<QString> modelError(const QString& text);

// What the provider's keys begin with, followed by an ellipsis; empty for one with no known form.
QString apiKeyHint(const QString& providerId);

} // namespace corvane
