/*
 * Builds a link's character format and carries such a format over to a QLabel, which has only a
 * font and a palette to hold it.
 */
#include "articles/ui/link_text_style.h"

#include <QLabel>

namespace corvane {

QTextCharFormat linkTextStyle(const QPalette& palette, const QTextCharFormat& base) {
  QTextCharFormat style = base;
  const QColor link = palette.color(QPalette::Link);
  style.setForeground(link);
  style.setFontUnderline(true);
  style.setUnderlineColor(link);
  return style;
}

void applyTextStyle(QLabel& label, const QTextCharFormat& style) {
  QFont font = label.font();
  // Only properties the format sets are applied. A link style made from the default base has no
  // point size, so the label keeps its own.
  if (style.hasProperty(QTextFormat::FontPointSize)) font.setPointSizeF(style.fontPointSize());
  if (style.hasProperty(QTextFormat::TextUnderlineStyle)) font.setUnderline(style.fontUnderline());
  label.setFont(font);
  if (style.hasProperty(QTextFormat::ForegroundBrush)) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, style.foreground().color());
    label.setPalette(palette);
  }
}

} // namespace corvane
