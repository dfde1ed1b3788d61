#include "settings/ai/ai_form_checks.h"

#include <QUrl>

namespace corvane {

namespace {

std::optional<QString> required(const QString& text) {
  if (text.trimmed().isEmpty()) return QStringLiteral("Required");
  return std::nullopt;
}

} // namespace

std::optional<QString> baseUrlError(const QString& text) {
  if (auto blank = required(text)) return blank;
  const QUrl url(text.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return QStringLiteral("Enter a valid URL");
  return std::nullopt;
}

std::optional<QString> apiKeyError(const ProviderPreset& preset, const QString& text) {
  if (preset.requiresKey && text.trimmed().isEmpty()) return QStringLiteral("API key is required for ") + preset.label;
  return std::nullopt;
}

std::optional<QString> modelError(const QString& text) { return required(text); }

QString apiKeyHint(const QString& providerId) {
  if (providerId == QLatin1String("anthropic")) return QStringLiteral("sk-ant-…");
  if (providerId == QLatin1String("openai")) return QStringLiteral("sk-…");
  return {};
}

} // namespace corvane
