/*
 * Paints a colour as a clickable rounded square in layers: checkerboard, colour with outline, the
 * picture for no colour, and the ring. The order matters, as each layer covers the one before.
 * Clicks and the checked state come from the button base class.
 */
#include "editor/editors/ui/color_swatch.h"

#include "editor/editors/ui/editor_pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane {

ColorSwatch::ColorSwatch(std::optional<QColor> color, int size, int radius, QWidget* parent)
    : QAbstractButton(parent), color_(std::move(color)), size_(size), radius_(radius) {
  setFixedSize(size, size);
  setCursor(Qt::PointingHandCursor);
}

void ColorSwatch::setColor(std::optional<QColor> color) {
  color_ = std::move(color);
  update();
}

void ColorSwatch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset puts the one-pixel outline on whole pixels and inside the widget: a size
  // of 32 gives edges at 0.5 and 31.5.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // A checkerboard under the colour, so that a half-transparent one reads as
  // such.
  if (color_ && color_->alpha() < 255) {
    // Save and restore confine the clip to the checkerboard; otherwise it would also cut the
    // outline and ring drawn later.
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(box, radius_, radius_);
    painter.setClipPath(clip);
    const int cell = 6;
    for (int y = 0; y < height(); y += cell)
      for (int x = 0; x < width(); x += cell)
        painter.fillRect(x, y, cell, cell, ((x + y) / cell) % 2 ? QColor(0xDD, 0xDD, 0xDD) : QColor(Qt::white));
    painter.restore();
  }
  painter.setPen(QPen(palette().color(QPalette::Mid), 1));
  painter.setBrush(color_ ? QBrush(*color_) : QBrush(Qt::transparent));
  painter.drawRoundedRect(box, radius_, radius_);
  if (!color_) {
    const int picture = 16;
    blockedPicture(picture, palette().color(QPalette::PlaceholderText))
        .paint(&painter, QRect((width() - picture) / 2, (height() - picture) / 2, picture, picture));
  }
  if (isChecked() || hasFocus()) {
    painter.setBrush(Qt::NoBrush);
    // The checked look wins when the swatch has focus too. The ring's centre line runs 2 inside
    // the widget, so even at 3 wide it spans 0.5 to 3.5 and is not cut off.
    painter.setPen(QPen(palette().color(QPalette::Highlight), isChecked() ? 3 : 1.5));
    painter.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), radius_ - 1, radius_ - 1);
  }
}

} // namespace corvane
