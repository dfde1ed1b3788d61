/*
 * Converts between a small HTML subset and plain text by text replacement, without building a
 * document tree. The order of the replacements carries the meaning in both directions.
 */
#include "model/html_subset_text.h"

#include <QRegularExpression>

namespace corvane {

QString htmlToPlainText(const QString& html, bool singleLine) {
  // Must be applied before the general tag pattern, which would remove these tags and leave no
  // line break in their place.
  static const QRegularExpression lineEnds(QStringLiteral("<br\\s*/?>|</p>|</div>|</li>"),
                                           QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression tags(QStringLiteral("<[^>]+>"));
  static const QRegularExpression manyBreaks(QStringLiteral("\\n{3,}"));
  QString text = html;
  text.replace(lineEnds, singleLine ? QStringLiteral(" ") : QStringLiteral("\n"));
  text.remove(tags);
  // Decoded only after the tags are gone, so an escaped angle bracket that the user typed becomes
  // text and is not removed as part of a tag.
  text = decodeHtmlEntities(std::move(text));
  if (!singleLine) text.replace(manyBreaks, QStringLiteral("\n\n"));
  return text.trimmed();
}

QString decodeHtmlEntities(QString text) {
  text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
  text.replace(QLatin1String("&lt;"), QLatin1String("<"));
  text.replace(QLatin1String("&gt;"), QLatin1String(">"));
  text.replace(QLatin1String("&quot;"), QLatin1String("\""));
  // With "&amp;lt;" the earlier replacements find nothing and this one gives "&lt;". Done first,
  // it would let the next replacement turn that into a bare bracket.
  text.replace(QLatin1String("&amp;"), QLatin1String("&"));
  return text;
}

QString escapeHtmlText(const QString& text) {
  QString escaped = text;
  // Escaped later, the ampersand would also hit the entities just written and turn "&lt;" into
  // "&amp;lt;".
  escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
  escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
  escaped.replace(QLatin1Char('>'), QLatin1String("&gt;"));
  escaped.replace(QLatin1Char('"'), QLatin1String("&quot;"));
  return escaped;
}

QString appendHtmlParagraph(const std::optional<QString>& html, const QString& text) {
  // Only `text` is escaped; `html` is taken as markup and kept as it is.
  return html.value_or(QString()) + QStringLiteral("<p>") + escapeHtmlText(text) + QStringLiteral("</p>");
}

QString escapeHtmlTextContent(const QString& text) {
  QString escaped = text;
  escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
  escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
  escaped.replace(QLatin1Char('>'), QLatin1String("&gt;"));
  return escaped;
}

} // namespace corvane
