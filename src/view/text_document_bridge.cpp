/*
 * Converts between the editor's list of attributed inserts and a QTextDocument, in which each line
 * is a block. Writing splits the inserts at line breaks and reading puts a break after each block,
 * so "a\nb\n" becomes the blocks "a" and "b" and reads back as the same text.
 */
#include "view/text_document_bridge.h"

#include "view/link_scheme.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace corvane {

QTextCharFormat charFormatFor(const TextAttributes& a) {
  QTextCharFormat format;
  format.setFontWeight(a.bold ? QFont::Bold : QFont::Normal);
  format.setFontItalic(a.italic);
  format.setFontUnderline(a.underline);
  format.setFontStrikeOut(a.strike);
  if (!a.background.isEmpty()) format.setBackground(QColor(a.background));
  if (!a.link.isEmpty()) {
    format.setAnchor(true);
    format.setAnchorHref(a.link);
    format.setForeground(QColor(QStringLiteral("#1565C0")));
  }
  return format;
}

TextAttributes attributesOf(const QTextCharFormat& format) {
  TextAttributes a;
  // Any weight from DemiBold up counts as bold, not just the Bold that charFormatFor sets.
  a.bold = format.fontWeight() >= QFont::DemiBold;
  a.italic = format.fontItalic();
  a.underline = format.fontUnderline();
  a.strike = format.fontStrikeOut();
  // name() gives lower-case hex, so upper-casing makes #fff176 equal to the stored highlight
  // colour when attributes are compared.
  if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
    a.background = format.background().color().name().toUpper();
  // An anchor whose scheme is not allowed keeps its text and other attributes but loses its link.
  if (format.isAnchor() && isAllowedLinkScheme(format.anchorHref())) a.link = format.anchorHref().trimmed();
  return a;
}

void writeEditorDocument(QTextDocument& target, const EditorDocument& document) {
  target.clear();
  QTextCursor cursor(&target);
  QList<EditorInsert> operations = document.operations;
  // Without this the final break would open an extra empty block, and reading would then return
  // one line too many.
  if (!operations.isEmpty() && operations.last().text.endsWith(QLatin1Char('\n'))) operations.last().text.chop(1);
  for (const EditorInsert& op : operations) {
    const QTextCharFormat format = charFormatFor(op.attributes);
    const QStringList lines = op.text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
      // The break comes before every piece but the first, so an insert without breaks continues
      // the current block.
      if (i > 0) cursor.insertBlock(QTextBlockFormat(), format);
      if (!lines[i].isEmpty()) cursor.insertText(lines[i], format);
    }
  }
}

EditorDocument readEditorDocument(const QTextDocument& source) {
  EditorDocument document;
  for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
    if (block != source.begin()) document.append(QStringLiteral("\n"));
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      QString text = fragment.text();
      text.remove(QChar::ObjectReplacementCharacter);
      // A line separator inside a block becomes an ordinary break, so writing the result back
      // makes two blocks of it.
      text.replace(QChar::LineSeparator, QLatin1Char('\n'));
      document.append(text, attributesOf(fragment.charFormat()));
    }
  }
  document.append(QStringLiteral("\n"));
  return document;
}

} // namespace corvane
