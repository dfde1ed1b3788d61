/*
 * Turns node ids, stored HTML and long texts into short plain text for prompts.
 */
#include "ai/map/prompts/prompt_text.h"

#include <QRegularExpression>

namespace corvane {

namespace {
constexpr qsizetype summaryLimit = 220;
} // namespace

QString shortNodeId(const QString& id) { return id.left(8); }

QString htmlToPromptText(const QString& html) {
  static const QRegularExpression breaks(QStringLiteral(R"(<br\s*/?>|</p>|</div>)"),
                                         QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression tags(QStringLiteral("<[^>]+>"));
  // Most notes of a large map are plain words; they need no pattern matching.
  if (!html.contains(u'<') && !html.contains(u'&')) return html.simplified();
  QString text = html;
  // Breaks become spaces before the other tags go; otherwise "a<br>b" would read "ab".
  text.replace(breaks, QStringLiteral(" "));
  text.remove(tags);
  // Entities are decoded after the tags are removed, so "&lt;b&gt;" stays as the text "<b>". This
  // one comes before the ampersand, so "&amp;nbsp;" ends as "&nbsp;".
  text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
  text.replace(QLatin1String("&amp;"), QLatin1String("&"));
  text.replace(QLatin1String("&lt;"), QLatin1String("<"));
  text.replace(QLatin1String("&gt;"), QLatin1String(">"));
  text.replace(QLatin1String("&quot;"), QLatin1String("\""));
  return text.simplified();
}

QString clipSummary(const QString& text) {
  const QString collapsed = text.simplified();
  if (collapsed.size() <= summaryLimit) return collapsed;
  // The mark is added to the 220 characters, so a clipped text has 221.
  return collapsed.left(summaryLimit) + QChar(0x2026);
}

QString withoutTrailingSpace(QString text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).isSpace()) --end;
  text.truncate(end);
  return text;
}

} // namespace corvane
