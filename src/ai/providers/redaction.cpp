/*
 * Replaces sensitive-looking parts of a text by placeholders through an ordered list of patterns,
 * and applies this to the chat messages bound for a hosted provider. The messages passed in are
 * left unmodified; the caller gets a new list, or the same content when redaction does not apply.
 */
#include "ai/providers/redaction.h"

#include "ai/providers/provider_catalogue.h"

#include <QRegularExpression>

#include <array>

namespace corvane {

namespace {

struct Rule {
  QRegularExpression pattern;
  QString placeholder;
};

// In this order: a URL's credentials go before the address rule can take their host, and a
// key word goes with its value.
const std::array<Rule, 10>& rules() {
  using R = QRegularExpression;
  static const std::array<Rule, 10> list = {{
      {R(QStringLiteral(R"(\b[a-zA-Z][a-zA-Z0-9+.\-]*://[^\s:/@]+:[^\s:/@]+@[^\s]+)")), QStringLiteral("<URL_CRED>")},
      {R(QStringLiteral(R"(\b[A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,}\b)")), QStringLiteral("<EMAIL>")},
      {R(QStringLiteral(R"(\b(?:bearer\s+|(?:api[_\-]?key|token|secret|password|passwd|pwd)\s*[=:]\s*)[A-Za-z0-9._\-]{12,})"),
         R::CaseInsensitiveOption),
       QStringLiteral("<SECRET>")},
      {R(QStringLiteral(R"(\b(?:[0-9A-Fa-f]{2}:){5}[0-9A-Fa-f]{2}\b)")), QStringLiteral("<MAC>")},
      {R(QStringLiteral(R"(\b[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}\b)")),
       QStringLiteral("<GUID>")},
      {R(QStringLiteral(R"(\b(?:\d{1,3}\.){3}\d{1,3}\b)")), QStringLiteral("<IP>")},
      {R(QStringLiteral(R"(\b(?:[0-9A-Fa-f]{1,4}:){2,7}[0-9A-Fa-f]{0,4}\b)")), QStringLiteral("<IPV6>")},
      {R(QStringLiteral(R"((?:[A-Za-z]:\\|\\\\)[^\s"<>|]+)")), QStringLiteral("<PATH>")},
      {R(QStringLiteral(R"((?:/[\w.\-]+){2,}/?)")), QStringLiteral("<PATH>")},
      {R(QStringLiteral(R"(\b[A-Za-z0-9+/]{32,}={0,2}\b)")), QStringLiteral("<SECRET>")},
  }};
  return list;
}

} // namespace

QString redactText(const QString& text) {
  QString result = text;
  // Each rule works on the output of the one before, so "api_key=abcdef1234567890" becomes
  // "<SECRET>" as a whole, key word included.
  for (const auto& rule : rules()) result.replace(rule.pattern, rule.placeholder);
  return result;
}

QList<RequestMessage> redactForCloud(const QList<RequestMessage>& messages, const AiSettings& settings) {
  // Both conditions are needed: the user's setting is on and the provider is hosted. Local and
  // custom endpoints receive the text as written.
  if (!settings.redactBeforeCloud || !isHostedProvider(settings.providerId)) return messages;
  QList<RequestMessage> redacted;
  redacted.reserve(messages.size());
  for (const auto& message : messages) {
    if (const auto* chat = std::get_if<ChatMessage>(&message); chat && !chat->text.isEmpty()) {
      // Copying the message first keeps its other fields, so only the text differs.
      ChatMessage copy = *chat;
      copy.text = redactText(copy.text);
      redacted << copy;
    } else {
      redacted << message;
    }
  }
  return redacted;
}

} // namespace corvane
