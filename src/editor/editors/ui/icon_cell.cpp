#include "editor/editors/ui/icon_cell.h"

#include "editor/editors/node_icons.h"
#include "editor/editors/ui/editor_pictures.h"

#include <QPainter>

namespace corvane {

IconCell::IconCell(QString name, QWidget* parent) : QAbstractButton(parent), name_(std::move(name)) {
  setObjectName(QStringLiteral("icon_cell_") + name_);
  setCheckable(true);
  setFixedSize(sizeHint());
  setToolTip(iconLabel(name_));
  setCursor(Qt::PointingHandCursor);
}

void IconCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPalette& colors = palette();
  const QColor primary = colors.color(QPalette::Highlight);
  QColor fill = colors.color(QPalette::AlternateBase);
  QColor ink = colors.color(QPalette::WindowText);
  QPen border(Qt::NoPen);
  if (isChecked()) {
    fill = primary;
    fill.setAlphaF(0.22);
    border = QPen(primary, 2);
  } else if (!isEnabled()) {
    fill = colors.color(QPalette::Window).darker(104);
    ink.setAlphaF(0.3);
  }
  painter.setPen(border);
  painter.setBrush(fill);
  painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);

  const double glyph = 22;
  const QRectF glyphBox((width() - glyph) / 2, 8, glyph, glyph);
  paintIconGlyph(painter, name_, glyphBox, ink, 11);
  QFont caption = font();
  caption.setPointSizeF(8);
  painter.setFont(caption);
  painter.setPen(ink);
  const QRectF captionBox(2, glyphBox.bottom() + 2, width() - 4, QFontMetricsF(caption).height());
  painter.drawText(captionBox, Qt::AlignCenter,
                   QFontMetricsF(caption).elidedText(iconCaption(name_), Qt::ElideRight, captionBox.width()));
}

} // namespace corvane
