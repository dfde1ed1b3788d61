#pragma once

#include "settings/ai_settings.h"

#include <QString>

namespace corvane {

// The trimmed base URL without trailing slashes.
QString apiRoot(const QString& baseUrl);
// apiRoot without a trailing "/v1" (any case): the runtime's own root.
QString normalizeBaseUrl(const QString& baseUrl);
// Whether the base URL's path already names the "/v1" version.
bool baseUrlNamesV1(const QString& baseUrl);
// The chat completions path below apiRoot.
QString chatCompletionsPath(const QString& baseUrl);
QString anthropicMessagesUrl(const QString& baseUrl);
QString ollamaChatUrl(const QString& baseUrl);

} // namespace corvane
