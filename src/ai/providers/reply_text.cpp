/*
 * Cleans reasoning markup out of finished reply text and collects the text of a non-streamed
 * Anthropic reply.
 */
#include "ai/providers/reply_text.h"

#include <QRegularExpression>

namespace corvane {

QString stripReasoningTags(const QString& text) {
  using R = QRegularExpression;
  const auto options = R::CaseInsensitiveOption | R::DotMatchesEverythingOption;
  static const R closedBlock(QStringLiteral("<think>.*?</think>"), options);
  static const R unclosed(QStringLiteral("<think>.*$"), options);
  static const R strayClose(QStringLiteral("^.*?</think>"), options);
  QString result = text;
  // The order matters. For "a<think>b</think>c" the closed block goes first, leaving "ac"; run
  // earlier, the unclosed pattern would also take "c", and the stray-close pattern would take "a".
  result.remove(closedBlock);
  result.remove(unclosed);
  result.remove(strayClose);
  return result.trimmed();
}

QString anthropicReplyText(const nlohmann::json& reply) {
  QString text;
  const auto content = reply.find("content");
  if (!reply.is_object() || content == reply.end() || !content->is_array()) return text;
  for (const auto& block : *content) {
    // A block without a "type" compares as null and is skipped.
    if (!block.is_object() || block.value("type", nlohmann::json()) != "text") continue;
    if (const auto piece = block.find("text"); piece != block.end() && piece->is_string())
      text += QString::fromStdString(piece->get<std::string>());
  }
  return text;
}

} // namespace corvane
