/*
 * Prepares the strings that get embedded. Queries, notes and details pass through the same HTML
 * stripping, so equal words look equal on both sides of a comparison. Node text then takes one of
 * two shapes, picked by the model id, while a query has one shape for both.
 */
#include "articles/embedding/embedding_text.h"

#include <QRegularExpression>

namespace corvane {

namespace {
constexpr int kSentenceBodyLength = 100;

QString collapseSpaces(const QString& text) { return text.simplified(); }
} // namespace

QString stripHtmlForEmbedding(const QString& html) {
  if (html.isEmpty()) return {};
  static const QRegularExpression blockEnds(QStringLiteral(R"(<br\s*/?>|</p>|</div>)"),
                                            QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
  QString text = html;
  text.replace(blockEnds, QStringLiteral(" "));
  text.replace(tags, QStringLiteral(" "));
  // Entities are decoded only after the tags are gone, so "a &lt; b" ends as "a < b". Decoded
  // earlier, that bracket could open a false tag and swallow text up to the next ">".
  text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
  text.replace(QLatin1String("&amp;"), QLatin1String("&"));
  text.replace(QLatin1String("&lt;"), QLatin1String("<"));
  text.replace(QLatin1String("&gt;"), QLatin1String(">"));
  text.replace(QLatin1String("&quot;"), QLatin1String("\""));
  return collapseSpaces(text);
}

QString queryEmbeddingText(const QString& text) { return stripHtmlForEmbedding(text); }

QString nodeTextForEmbedding(const QString& model, const QString& title, const QString& noteHtml,
                             const QString& detailHtml) {
  const QString detail = stripHtmlForEmbedding(detailHtml);
  const QString note = stripHtmlForEmbedding(noteHtml);
  if (model != QLatin1String(kSentenceModelId)) {
    return (title + QLatin1Char('\n') + detail + QLatin1Char('\n') + note).trimmed();
  }
  QString body = collapseSpaces(detail + QLatin1Char(' ') + note);
  if (body.size() > kSentenceBodyLength) {
    // Index 100 is the first character past the limit. A space there means the first 100
    // characters already end in a whole word; otherwise the broken word is dropped back to the
    // space before it. A body with no space in those characters keeps all 100.
    const bool endsAtSpace = body.at(kSentenceBodyLength) == QLatin1Char(' ');
    body.truncate(kSentenceBodyLength);
    if (!endsAtSpace) {
      const qsizetype lastSpace = body.lastIndexOf(QLatin1Char(' '));
      if (lastSpace >= 0) body.truncate(lastSpace);
    }
  }
  const QString trimmedTitle = title.trimmed();
  return (trimmedTitle + QStringLiteral(". ") + trimmedTitle + QStringLiteral(". ") + body).trimmed();
}

} // namespace corvane
