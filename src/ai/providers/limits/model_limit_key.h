#pragma once

#include <QString>

namespace corvane {

struct AiSettings;

// One key per provider, endpoint and model: "provider|normalised lower-cased base URL|trimmed model".
QString modelLimitKey(const QString& baseUrl, const QString& model, const QString& providerId);
QString modelLimitKey(const AiSettings& settings);

} // namespace corvane
