/*
 * Measures and paints a one- or two-line button row by hand, since QAbstractButton draws nothing
 * itself. The size hint and the painting share the padding constants and the widget's font, so a
 * change to the line layout must be made in both.
 */
#include "app/frame/list_tile.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane {

namespace {
constexpr int kPadX = 12;
constexpr int kPadY = 8;
constexpr int kGap = 2;
} // namespace

ListTile::ListTile(QString title, QString subtitle, QWidget* parent)
    : QAbstractButton(parent), title_(std::move(title)), subtitle_(std::move(subtitle)) {
  // Reads the member, because the parameter has been moved from by now.
  setText(title_);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);  // repainted as the pointer comes and goes
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAccessibleName(subtitle_.isEmpty() ? title_ : title_ + QStringLiteral(", ") + subtitle_);
}

// The height is binding, as the vertical policy is Fixed: with a 16-pixel font a title alone takes
// 2 * 8 + 16 = 32, and a subtitle makes it 32 + 2 + 16 = 50.
QSize ListTile::sizeHint() const {
  const QFontMetrics metrics(font());
  int height = 2 * kPadY + metrics.height();
  if (!subtitle_.isEmpty()) height += kGap + metrics.height();
  const int width = 2 * kPadX + std::max(metrics.horizontalAdvance(title_), metrics.horizontalAdvance(subtitle_));
  return {width, height};
}

void ListTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (underMouse() || hasFocus()) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    painter.fillPath(shape, palette().color(QPalette::AlternateBase));
  }
  const QFontMetrics metrics(font());
  const int width = this->width() - 2 * kPadX;
  painter.setPen(palette().color(isEnabled() ? QPalette::WindowText : QPalette::PlaceholderText));
  painter.drawText(QRect(kPadX, kPadY, width, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(title_, Qt::ElideRight, width));
  if (!subtitle_.isEmpty()) {
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(QRect(kPadX, kPadY + metrics.height() + kGap, width, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(subtitle_, Qt::ElideRight, width));
  }
}

} // namespace corvane
