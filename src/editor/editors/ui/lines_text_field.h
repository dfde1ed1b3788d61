#pragma once

#include <QPlainTextEdit>

namespace corvane {

// A plain multi-line text field with an outlined border that grows with its
// text between a least and a most number of lines and scrolls beyond that.
class LinesTextField : public QPlainTextEdit {
  Q_OBJECT
 public:
  struct Options {
    int minimumLines = 1;
    int maximumLines = 5;
    // Enter submits the field instead of breaking the line; Shift+Enter still
    // breaks it.
    bool enterSubmits = false;
  };
  LinesTextField(const QString& text, Options options, QWidget* parent = nullptr);

 signals:
  void submitted();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void fitHeight();

  Options options_;
};

// The outlined look of the dialogs' one-line and multi-line plain fields.
void outlineTextField(QWidget* field);

} // namespace corvane
