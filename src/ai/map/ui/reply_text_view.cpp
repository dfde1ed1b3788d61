#include "ai/map/ui/reply_text_view.h"

#include "app/frame/scroll_edge_tracker.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>

namespace corvane {

ReplyTextView::ReplyTextView(ScrollEdgeNotifier* edges, QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName(QStringLiteral("reply_text_view"));
  setReadOnly(true);
  setUndoRedoEnabled(false);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFrameShape(QFrame::NoFrame);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  QFont mono = font();
  mono.setFamily(QStringLiteral("monospace"));
  mono.setStyleHint(QFont::Monospace);
  mono.setPointSizeF(font().pointSizeF() * 0.9);
  setFont(mono);
  if (edges) new ScrollEdgeTracker(edges, this);
}

void ReplyTextView::appendPiece(const QString& text) {
  if (text.isEmpty()) return;
  // Inserting at the end keeps the layout of what is already there: a long reply costs each piece
  // only its own length.
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  end.insertText(text);
  jumpToEndAfterFrame();
}

void ReplyTextView::showReply(const QString& text) {
  if (text == toPlainText()) return;
  setPlainText(text);
  jumpToEndAfterFrame();
}

void ReplyTextView::jumpToEndAfterFrame() {
  // Many pieces in one frame make one jump.
  if (jumpPending_) return;
  jumpPending_ = true;
  QTimer::singleShot(0, this, [this] {
    jumpPending_ = false;
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  });
}

} // namespace corvane
