/*
 * Turns the JSON body of an error reply into readable text, and squeezes error text of any length
 * into one short line.
 */
#include "ai/providers/error_body.h"

#include <QRegularExpression>

namespace corvane {

std::optional<QString> errorBodyMessage(const nlohmann::json& object) {
  if (!object.is_object()) return std::nullopt;
  const auto found = object.find("error");
  if (found == object.end()) return std::nullopt;
  const nlohmann::json& error = *found;
  if (error.is_string()) {
    const QString text = QString::fromStdString(error.get<std::string>());
    return text.trimmed().isEmpty() ? QStringLiteral("unknown error") : text;
  }
  if (error.is_object()) {
    const auto message = error.find("message");
    if (message != error.end() && message->is_string()) {
      const QString text = QString::fromStdString(message->get<std::string>());
      if (!text.trimmed().isEmpty()) return text;
    }
  }
  // Reached by a blank or missing "message" and by numbers, arrays and null. The replace handler
  // puts U+FFFD where a string holds invalid UTF-8, on which dump would otherwise throw.
  return QString::fromStdString(error.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

QString compactErrorText(const QString& text) {
  static const QRegularExpression space(QStringLiteral("\\s+"));
  QString compact = text.trimmed();
  compact.replace(space, QStringLiteral(" "));
  // The mark comes on top of the limit: 450 characters become 301.
  if (compact.size() > 300) compact = compact.left(300) + QStringLiteral("…");
  return compact;
}

} // namespace corvane
