#pragma once

#include <QWidget>

namespace corvane {

// A text wrapped to at most `maxLines` lines, the last one cut with an ellipsis when it does not
// fit; as tall as the lines it needs at its width.
class ClampedText : public QWidget {
  Q_OBJECT
 public:
  explicit ClampedText(int maxLines, QWidget* parent = nullptr);

  const QString& text() const { return text_; }
  void setText(const QString& text);
  void setColor(const QColor& color);
  // The lines as painted, for tests and accessibility.
  QStringList shownLines() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QStringList linesFor(int width) const;

  int maxLines_;
  QString text_;
  QColor color_;
};

} // namespace corvane
