/*
 * Converts between a research reply in plain text and the HTML of a note. Going to HTML, texts are
 * escaped before they are put between tags; going back, tags are removed before entities are
 * decoded, so an escaped "<" is not taken for markup.
 */
#include "ai/map/research/research_note_html.h"

#include "model/html_subset_text.h"
#include "model/node_links.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace corvane {

QString researchNoteHtml(const QString& reply, const QList<PaperSource>& sources) {
  static const QRegularExpression blocks(QStringLiteral("\n\n+"));
  QStringList pieces;
  for (const QString& block : reply.split(blocks)) {
    const QString text = block.trimmed();
    // Blocks of white space alone give no paragraph; a single line break inside a block stays in
    // its text.
    if (!text.isEmpty()) pieces << QStringLiteral("<p>") + escapeHtmlTextContent(text) + QStringLiteral("</p>");
  }
  if (!sources.isEmpty()) {
    pieces << QStringLiteral("<p><b>Sources</b></p>");
    for (const PaperSource& source : sources) {
      const QString title = escapeHtmlTextContent(source.title);
      const QString id = QStringLiteral(" (arXiv:") + escapeHtmlTextContent(source.arxivId) + u')';
      const QUrl link(source.url);
      // A paper whose link fails either test is still listed, with its title and id but no anchor.
      if (link.isValid() && isAllowedLinkScheme(link))
        pieces << QStringLiteral("<p><a href=\"") + escapeHtmlText(source.url) + QStringLiteral("\">") + title +
                      QStringLiteral("</a>") + id + QStringLiteral("</p>");
      else
        pieces << QStringLiteral("<p>") + title + id + QStringLiteral("</p>");
    }
  }
  return pieces.join(u'\n');
}

QString researchNoteText(const QString& html) {
  static const QRegularExpression breaks(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression blockEnds(QStringLiteral("</p>|</div>"), QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
  static const QRegularExpression manyBreaks(QStringLiteral("\n{3,}"));
  QString text = html;
  text.replace(breaks, QStringLiteral("\n"));
  text.replace(blockEnds, QStringLiteral("\n\n"));
  text.remove(tags);
  text = decodeHtmlEntities(std::move(text));
  // Paragraphs joined by a line break give three in a row here: "<p>a</p>", a break and "<p>b</p>"
  // end as "a", one blank line, "b".
  text.replace(manyBreaks, QStringLiteral("\n\n"));
  return text.trimmed();
}

} // namespace corvane
