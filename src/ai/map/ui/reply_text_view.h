#pragma once

#include <QPlainTextEdit>

namespace corvane {

class ScrollEdgeNotifier;

// A model's reply as it streams, shown as plain text (markup in it reads as written): each piece
// is added at the end, and after the next frame the view jumps to the end. The extend dialogs and
// the research panel show their reply here; its scroll edges go to the owner's notifier.
class ReplyTextView : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit ReplyTextView(ScrollEdgeNotifier* edges = nullptr, QWidget* parent = nullptr);

  void appendPiece(const QString& text);
  void showReply(const QString& text);
  QString reply() const { return toPlainText(); }

 private:
  void jumpToEndAfterFrame();

  bool jumpPending_ = false;
};

} // namespace corvane
