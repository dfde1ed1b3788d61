/*
 * Holds the small text rules by which proposed edits are cleaned, checked and shortened. The
 * functions keep no state between calls apart from constant tables and patterns built on first
 * use.
 */
#include "ai/map/apply/edit_vocabulary.h"

#include <QRegularExpression>

namespace corvane {

QStringList cleanedEntries(const QStringList& entries) {
  QStringList cleaned;
  QSet<QString> seen;
  for (const QString& entry : entries) {
    const QString trimmed = entry.trimmed();
    // Repeats are compared after trimming: " a", "a" and "" give just "a".
    if (trimmed.isEmpty() || seen.contains(trimmed)) continue;
    seen.insert(trimmed);
    cleaned << trimmed;
  }
  return cleaned;
}

bool isCanvasIcon(const QString& icon) {
  static const QSet<QString> fixed{
      QStringLiteral("checkmark"), QStringLiteral("warning"),   QStringLiteral("help"),     QStringLiteral("idea"),
      QStringLiteral("important"), QStringLiteral("flag"),      QStringLiteral("link"),     QStringLiteral("star"),
      QStringLiteral("thumbs_up"), QStringLiteral("thumbs_down"), QStringLiteral("stop"), QStringLiteral("bookmark"),
      QStringLiteral("coffee")};
  static const QRegularExpression priority(QStringLiteral("^priority_[1-9]$"));
  // The anchors and the single digit refuse "priority_0" and "priority_10".
  return fixed.contains(icon) || priority.match(icon).hasMatch();
}

QStringList prefixedArxivIds(const QString& text) {
  // The captured group keeps the version: "arXiv:2101.00001v2" gives "2101.00001v2". At most one
  // space may follow the colon.
  static const QRegularExpression pattern(
      QStringLiteral(R"(arXiv:\s?(\d{4}\.\d{4,5}(?:v\d+)?|[a-z-]+(?:\.[A-Z]{2})?/\d{7}))"));
  QStringList ids;
  for (const QRegularExpressionMatch& match : pattern.globalMatch(text))
    if (!ids.contains(match.captured(1))) ids << match.captured(1);
  return ids;
}

QSet<QString> mentionedArxivIds(const QString& text) {
  // The lookbehind stops a match from starting inside a longer word or number, and the version
  // stays outside the group, so "2101.00001v2" gives "2101.00001".
  static const QRegularExpression pattern(
      QStringLiteral(R"((?<![\w.])(\d{4}\.\d{4,5}|[a-z][a-z\-]*(?:\.[A-Z]{2})?/\d{7})(?:v\d+)?)"));
  QSet<QString> ids;
  for (const QRegularExpressionMatch& match : pattern.globalMatch(text)) ids.insert(match.captured(1));
  return ids;
}

QSet<QString> arxivIdsNamedBy(const MapEdit& edit) {
  // The space keeps the end of the text and the start of the link from running together into one
  // id.
  return mentionedArxivIds(edit.text.value_or(QString()) + QLatin1Char(' ') + edit.url.value_or(QString()));
}

QString contributionPreview(const QString& text) {
  constexpr qsizetype kPreviewLength = 100;
  if (text.size() <= kPreviewLength) return text;
  // A character outside the basic plane is two units: the cut goes before it, never through it.
  const qsizetype cut = text[kPreviewLength - 1].isHighSurrogate() ? kPreviewLength - 1 : kPreviewLength;
  return text.left(cut) + QStringLiteral("…");
}

} // namespace corvane
