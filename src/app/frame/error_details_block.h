#pragma once

#include <QPlainTextEdit>

namespace corvane {

// The raw text behind a failure, under "Show details": selectable monospace at 11 px, shown as
// written (a server's body is never read as markup). Its height is 30% of the screen's, kept
// between 96 and 220 px, and a longer text scrolls inside it, so a 64 KiB error body cannot push
// the rest of the screen away.
class ErrorDetailsBlock : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit ErrorDetailsBlock(const QString& details, QWidget* parent = nullptr);

  // 30% of `screenHeight`, kept between 96 and 220.
  static int heightFor(int screenHeight);

 protected:
  void showEvent(QShowEvent* event) override;
};

} // namespace corvane
