/*
 * Paints a rounded ground behind the rows added to its column, reading the palette at each paint
 * so that a new theme leaves no stored colour to update.
 */
#include "analysis/runs/setup/ui/setup_card.h"

#include "app/frame/buttons.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace corvane {

SetupCard::SetupCard(Look look, double radius, const QString& objectName, QWidget* parent)
    : QWidget(parent), look_(look), radius_(radius) {
  setObjectName(objectName);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(14, 12, 14, 12);
  column_->setSpacing(6);
}

void SetupCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPalette& colours = palette();
  const QColor window = colours.color(QPalette::Window);
  const QColor text = colours.color(QPalette::WindowText);
  if (look_ == Look::outlined) {
    painter.setPen(QPen(mixColors(window, text, 0.22), 1));
    painter.setBrush(Qt::NoBrush);
    // A 1 px pen is centred on its path, so the half-pixel inset keeps the whole stroke inside the
    // widget: at 100 px wide it runs from 0.5 to 99.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
    return;
  }
  // Raised: a faint shadow one pixel below the tinted surface.
  const QRectF surface = QRectF(rect()).adjusted(0, 0, 0, -1);
  QColor shadow = text;
  shadow.setAlphaF(0.12f);
  painter.setPen(Qt::NoPen);
  painter.setBrush(shadow);
  // The shadow must come first: the surface then covers all of it but a sliver along the bottom.
  painter.drawRoundedRect(surface.translated(0, 1), radius_, radius_);
  painter.setBrush(mixColors(window, colours.color(QPalette::Highlight), window.lightness() < 128 ? 0.22 : 0.12));
  painter.drawRoundedRect(surface, radius_, radius_);
}

} // namespace corvane
