#pragma once

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTimer>

namespace corvane {

class ScrollEdgeNotifier;

// A model's reply as it streams, shown as plain text (markup in it reads as written): each piece
// is added at the end, and after the next frame the view jumps to the end. The extend dialogs and
// the research panel show their reply here; its scroll edges go to the owner's notifier.
class ReplyTextView : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit ReplyTextView(ScrollEdgeNotifier* edges = nullptr, QWidget* parent = nullptr);

  // Adds a piece at the end. Pieces that come faster than frames are shown together, at most one
  // frame apart, so a fast stream costs one layout and paint per frame, not per piece.
  void appendPiece(const QString& text);
  // Shows `text` whole; when it only continues what is shown, just the rest is added.
  void showReply(const QString& text);
  // The reply with the pieces not yet shown.
  QString reply() const { return shown_ + pending_; }
  // Adds the pieces that wait for the next frame now.
  void flush();

  static constexpr int frameMs = 16;

 private:
  void jumpToEndAfterFrame();

  QString shown_;
  QString pending_;
  QElapsedTimer sinceFlush_;
  QTimer flushTimer_;
  bool jumpPending_ = false;
};

} // namespace corvane
