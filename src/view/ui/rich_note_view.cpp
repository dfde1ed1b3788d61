/*
 * Splits a note's HTML at its display formulas and writes text pieces and formulas in turn into
 * the document. Line spacing is laid over the finished blocks at the end, and `rebuild` repeats
 * the whole process from the stored HTML.
 */
#include "view/ui/rich_note_view.h"

#include "view/html_entities.h"
#include "view/inline_spans.h"
#include "view/latex_cleanup.h"

#include <QRegularExpression>
#include <QTextBlockFormat>
#include <QTextCursor>

namespace corvane {

RichNoteView::RichNoteView(UrlLauncher& launcher, QWidget* parent) : StyledTextView(launcher, parent) {
  setObjectName(QStringLiteral("rich-note-view"));
}

void RichNoteView::setNoteHtml(const QString& html) {
  html_ = html;
  static const QRegularExpression display(QStringLiteral("\\\\\\[(.*?)\\\\\\]|\\$\\$(.*?)\\$\\$"),
                                          QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression tags(QStringLiteral("<[^>]+>"));
  beginBuild();
  QTextCursor cursor(document());
  const QString text = normaliseLatex(html);
  bool first = true;
  const auto writeText = [&](const QString& piece) {
    const StyledSpans spans = htmlToStyledText(piece);
    // A piece without visible text adds no block and leaves `first` as it was.
    if (spans.isEmpty()) return;
    if (!first) cursor.insertBlock();
    writeSpans(cursor, spans, baseFormat());
    first = false;
  };
  qsizetype position = 0;
  auto it = display.globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    writeText(text.mid(position, match.capturedStart() - position));
    // An alternative that did not match starts at -1, which tells `\[...\]` from `$$...$$` even
    // when the formula is empty.
    QString formula = match.capturedStart(1) >= 0 ? match.captured(1) : match.captured(2);
    // Tags go before entities are decoded: in "a &lt; b &gt; c", decoding first would make "< b >"
    // look like a tag.
    formula = decodeHtmlEntities(formula.remove(tags)).trimmed();
    if (!formula.isEmpty()) {
      writeDisplayMath(cursor, {ContentSpanKind::displayMath, formula, match.captured()}, first);
      first = false;
    }
    // Moves on even past an empty formula, so its delimiters are not shown as text.
    position = match.capturedEnd();
  }
  writeText(text.mid(position));
  if (lineHeight_ != 1.0) {
    QTextBlockFormat spacing;
    spacing.setLineHeight(lineHeight_ * 100, QTextBlockFormat::ProportionalHeight);
    cursor.select(QTextCursor::Document);
    // Merging changes only the line height and keeps each block's other properties.
    cursor.mergeBlockFormat(spacing);
  }
  endBuild();
}

} // namespace corvane
