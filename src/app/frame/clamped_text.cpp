/*
 * Wraps a string to the widget's width with QTextLayout and paints the resulting lines one below
 * another. The size hint and the painting both take their lines from linesFor, so the reserved
 * height matches what is drawn at the same width. New text and a new width both call
 * updateGeometry, since either can change the number of lines.
 */
#include "app/frame/clamped_text.h"

#include <QPainter>
#include <QTextLayout>

namespace corvane {

ClampedText::ClampedText(int maxLines, QWidget* parent) : QWidget(parent), maxLines_(maxLines) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ClampedText::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  setAccessibleName(text);
  updateGeometry();
  update();
}

void ClampedText::setColor(const QColor& color) {
  color_ = color;
  update();
}

QStringList ClampedText::shownLines() const { return linesFor(width()); }

QStringList ClampedText::linesFor(int width) const {
  if (text_.isEmpty() || width <= 0) return {};
  QTextLayout layout(text_, font());
  layout.beginLayout();
  QStringList lines;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    // With maxLines_ at 3 this holds once two lines are stored. A maxLines_ of 0 or less never
    // matches, so the text is then not limited.
    if (lines.size() + 1 == maxLines_) {
      // The last allowed line takes the rest of the text, cut to fit.
      const QString rest = text_.mid(line.textStart()).simplified();
      // Text that fits comes back unchanged, so the ellipsis shows only when something was cut.
      lines.append(fontMetrics().elidedText(rest, Qt::ElideRight, width));
      break;
    }
    lines.append(text_.mid(line.textStart(), line.textLength()).trimmed());
  }
  layout.endLayout();
  return lines;
}

QSize ClampedText::sizeHint() const {
  // An empty text still counts as one line, so the widget keeps a line's height.
  const qsizetype lines = std::max<qsizetype>(linesFor(width() > 0 ? width() : 400).size(), 1);
  return {fontMetrics().horizontalAdvance(text_.left(40)), int(lines) * fontMetrics().lineSpacing()};
}

// The zero width lets a layout make the widget narrower than its hint; the text then wraps into
// more lines.
QSize ClampedText::minimumSizeHint() const { return {0, sizeHint().height()}; }

void ClampedText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(color_.isValid() ? color_ : palette().color(QPalette::WindowText));
  const int spacing = fontMetrics().lineSpacing();
  int top = 0;
  for (const QString& line : shownLines()) {
    painter.drawText(QRect(0, top, width(), spacing), Qt::AlignLeft | Qt::AlignVCenter, line);
    top += spacing;
  }
}

void ClampedText::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateGeometry();
}

} // namespace corvane
