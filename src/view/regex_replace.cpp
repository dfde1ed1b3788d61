/*
 * Walks the matches from left to right, copying the text between them and the callback's result
 * for each.
 */
#include "view/regex_replace.h"

namespace corvane {

QString replaceMatches(const QString& text, const QRegularExpression& pattern,
                       const std::function<QString(const QRegularExpressionMatch&)>& replacement) {
  QString result;
  qsizetype position = 0;
  auto it = pattern.globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    result += QStringView(text).mid(position, match.capturedStart() - position);
    result += replacement(match);
    position = match.capturedEnd();
  }
  // Copies the tail after the last match, or the whole text when nothing matched.
  result += QStringView(text).mid(position);
  return result;
}

} // namespace corvane
