#include "editor/editors/ui/clamped_note_view.h"

#include <QAbstractTextDocumentLayout>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

namespace corvane {

namespace {

int lineCount(const QTextDocument& document) {
  int lines = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) lines += block.layout()->lineCount();
  return lines;
}

// The document position just after the last character of line `wanted` (counted from 1), or -1
// when the document has no more lines than that.
int endOfLine(const QTextDocument& document, int wanted) {
  int lines = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    if (lines + layout->lineCount() < wanted) {
      lines += layout->lineCount();
      continue;
    }
    if (!block.next().isValid() && lines + layout->lineCount() == wanted) return -1;
    const QTextLine line = layout->lineAt(wanted - lines - 1);
    return block.position() + line.textStart() + line.textLength();
  }
  return -1;
}

} // namespace

ClampedNoteView::ClampedNoteView(UrlLauncher& launcher, int maxLines, QWidget* parent)
    : RichNoteView(launcher, parent), maxLines_(maxLines) {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void ClampedNoteView::setClampedHtml(const QString& html, double width) {
  setNoteHtml(html);
  clampToWidth(width);
}

void ClampedNoteView::rebuild() {
  RichNoteView::rebuild();
  clampToWidth(clampedWidth_);
}

void ClampedNoteView::resizeEvent(QResizeEvent* event) {
  RichNoteView::resizeEvent(event);
  if (viewport()->width() == clampedWidth_) return;
  // The cut depends on the width: lay the whole note out again at the new one.
  RichNoteView::rebuild();
  clampToWidth(viewport()->width());
}

void ClampedNoteView::clampToWidth(double width) {
  if (width <= 0) return;
  clampedWidth_ = width;
  QTextDocument* text = document();
  text->setTextWidth(width);
  const int end = endOfLine(*text, maxLines_);
  clamped_ = end >= 0;
  if (clamped_) {
    QTextCursor cursor(text);
    cursor.setPosition(end);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    while (cursor.position() > 0 && text->characterAt(cursor.position() - 1) == QLatin1Char(' ')) cursor.deletePreviousChar();
    // The last shown line takes the ellipsis; characters give way until it fits on that line.
    cursor.movePosition(QTextCursor::End);
    const QTextCharFormat format = cursor.charFormat();
    cursor.insertText(QStringLiteral("\u2026"), format);
    while (lineCount(*text) > maxLines_ && cursor.position() > 1) {
      cursor.movePosition(QTextCursor::End);
      cursor.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, 1);
      cursor.deletePreviousChar();
    }
  }
  setFixedHeight(int(text->size().height()) + frameWidth() * 2);
}

} // namespace corvane
