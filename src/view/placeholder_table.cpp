/*
 * Swaps pieces of a text for numbered tokens and later puts back what the caller makes of each
 * piece. A token's number is its piece's index in the list, so pieces are appended and not removed
 * or reordered.
 */
#include "view/placeholder_table.h"

#include "view/regex_replace.h"

namespace corvane {

// The pattern is built from the member, since the parameter has been moved from by then; prefix_
// must therefore stay declared before tokenPattern_.
PlaceholderTable::PlaceholderTable(QString prefix)
    : prefix_(std::move(prefix)), tokenPattern_(prefix_ + QStringLiteral("(\\d+)ENDCVX")) {}

QString PlaceholderTable::keep(const QString& piece) {
  pieces_.append(piece);
  return prefix_ + QString::number(pieces_.size() - 1) + QStringLiteral("ENDCVX");
}

QString PlaceholderTable::guardExistingTokens(const QString& text) {
  return replaceMatches(text, tokenPattern_, [this](const QRegularExpressionMatch& match) { return keep(match.captured()); });
}

QString PlaceholderTable::protect(const QString& text, const QRegularExpression& pattern,
                                  const std::function<void(int, const QRegularExpressionMatch&)>& onKept) {
  return replaceMatches(text, pattern, [&](const QRegularExpressionMatch& match) {
    const QString token = keep(match.captured());
    // keep has just appended, so size() - 1 is this token's number.
    if (onKept) onKept(size() - 1, match);
    return token;
  });
}

QString PlaceholderTable::restore(const QString& text, const std::function<QString(const QString&)>& restoreFn) const {
  return replaceMatches(text, tokenPattern_, [&](const QRegularExpressionMatch& match) {
    const int index = match.captured(1).toInt();
    // A token the text happened to contain by itself is not ours and stays.
    return index < pieces_.size() ? restoreFn(pieces_[index]) : match.captured();
  });
}

} // namespace corvane
