/*
 * Shows a streamed reply while limiting how often the text is laid out. Pieces gather in pending_
 * until flush() moves them to the document and to shown_, so the two strings together are the
 * whole reply. Each change also schedules one jump to the end.
 */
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
  flushTimer_.setSingleShot(true);
  connect(&flushTimer_, &QTimer::timeout, this, &ReplyTextView::flush);
}

void ReplyTextView::appendPiece(const QString& text) {
  if (text.isEmpty()) return;
  pending_ += text;
  // The first piece shows at once, as the timer is not valid yet. A piece 5 ms after a flush waits
  // the remaining 11 ms, and later ones join it.
  if (!sinceFlush_.isValid() || sinceFlush_.elapsed() >= frameMs) {
    flush();
  } else if (!flushTimer_.isActive()) {
    flushTimer_.start(int(frameMs - sinceFlush_.elapsed()));
  }
}

void ReplyTextView::flush() {
  flushTimer_.stop();
  sinceFlush_.start();
  if (pending_.isEmpty()) return;
  // Inserting at the end keeps the layout of what is already there: each flush costs only what
  // it adds.
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  end.insertText(pending_);
  shown_ += pending_;
  pending_.clear();
  jumpToEndAfterFrame();
}

void ReplyTextView::showReply(const QString& text) {
  const QString current = reply();
  if (text == current) {
    flush();
    return;
  }
  // Every string starts with an empty one, so an empty view is left to the full replacement below.
  if (text.startsWith(current) && !current.isEmpty()) {
    pending_ += text.mid(current.size());
    flush();
    return;
  }
  // Waiting pieces belong to the old reply and would otherwise be added after the new one.
  flushTimer_.stop();
  pending_.clear();
  shown_ = text;
  setPlainText(text);
  sinceFlush_.start();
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
