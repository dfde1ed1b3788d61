/*
 * Draws the editor's small pictures in code as icons in a given size and colour. Each one passes a
 * paint function to a shared helper that prepares a transparent, high-resolution pixmap and runs
 * the function at once, which is why the lambdas may capture their arguments by reference. Node
 * icons and badges use the painting functions of the view code, while the ring pictures are drawn
 * here on a scalable grid.
 */
#include "editor/editors/ui/editor_pictures.h"

#include "view/canvas/node_content_layout.h"
#include "view/paint/node_pictures.h"
#include "view/paint/node_shape_path.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

#include <functional>

namespace corvane {

namespace {

QIcon drawn(int size, const std::function<void(QPainter&, const QRectF&)>& paint) {
  // Falls back to 1 when no application object exists.
  const double ratio = qApp ? qApp->devicePixelRatio() : 1.0;
  QPixmap pixmap(QSize(size, size) * ratio);
  // Set before the painter is opened, so paint functions work in logical units: size 16 at ratio 2
  // has 32 by 32 pixels but is still painted as 16 by 16.
  pixmap.setDevicePixelRatio(ratio);
  // A new pixmap has undefined contents, so it must be cleared before anything is drawn on it.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  paint(painter, QRectF(0, 0, size, size));
  return QIcon(pixmap);
}

} // namespace

void paintIconGlyph(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color, int digitPixels) {
  QFont digit = QGuiApplication::font();
  digit.setPixelSize(digitPixels);
  digit.setWeight(QFont::Bold);
  paintNodeIcon(painter, name, rect, color, digit);
}

QIcon nodeIconPicture(const QString& name, int size, const QColor& color) {
  return drawn(size, [&](QPainter& painter, const QRectF& rect) {
    // The digit is half the icon's size but at least 6 pixels: 16 gives 8, while 10 would give 5
    // and is raised to 6.
    paintIconGlyph(painter, name, rect, color, std::max(6, size / 2));
  });
}

QIcon shapePicture(NodeShape shape, int size, const QColor& color) {
  return drawn(size, [&](QPainter& painter, const QRectF& rect) {
    painter.setPen(QPen(color, 1.5));
    painter.setBrush(Qt::NoBrush);
    // The larger vertical inset makes the shape wider than tall, like a node: size 24 leaves a box
    // of 21 by 17.
    const QRectF box = rect.adjusted(1.5, 3.5, -1.5, -3.5);
    if (shape == NodeShape::fork) {
      painter.drawRect(box);
    } else if (shape == NodeShape::roundRect) {
      painter.drawRoundedRect(box, 3, 3);
    } else {
      // The path function receives only a size and no position, so the painter is moved to the
      // box's corner first.
      painter.translate(box.topLeft());
      painter.drawPath(nodeShapePath(shape, box.size()));
    }
  });
}

QIcon blockedPicture(int size, const QColor& color) { return nodeIconPicture(QStringLiteral("stop"), size, color); }

QIcon sparklePicture(int size, const QColor& color) {
  return drawn(size,
               [&](QPainter& painter, const QRectF& rect) { paintBadgePicture(painter, NodeBadge::ai, rect, color); });
}

QIcon linkPicture(int size, const QColor& color) {
  return drawn(
      size, [&](QPainter& painter, const QRectF& rect) { paintBadgePicture(painter, NodeBadge::link, rect, color); });
}

namespace {

// A ring on a 24-unit grid with `stroke` drawing its lines inside in the ring's pen, then `dots` as
// filled circles (centre and radius in units).
QIcon ringPicture(int size, const QColor& color, const std::function<void(QPainter&, double unit)>& stroke,
                  std::initializer_list<std::pair<QPointF, double>> dots) {
  return drawn(size, [&](QPainter& painter, const QRectF& rect) {
    // Scales the whole drawing together: at size 48 a unit is 2, so the ring's pen is 4 wide.
    const double unit = rect.width() / 24;
    painter.setPen(QPen(color, 2 * unit, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(rect.adjusted(2 * unit, 2 * unit, -2 * unit, -2 * unit));
    // Runs while the ring's pen and empty brush are still set; the switch to filled dots has to
    // come after it.
    stroke(painter, unit);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (const auto& [centre, radius] : dots) painter.drawEllipse(centre * unit, radius * unit, radius * unit);
  });
}

} // namespace

QIcon smileyPicture(int size, const QColor& color) {
  return ringPicture(
      size, color,
      [](QPainter& painter, double unit) {
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at -20 and sweeping -140 runs through the bottom to -160, which gives the
        // smile.
        painter.drawArc(QRectF(7 * unit, 8 * unit, 10 * unit, 9 * unit), -20 * 16, -140 * 16);
      },
      {{QPointF(9, 10), 1.4}, {QPointF(15, 10), 1.4}});
}

QIcon infoPicture(int size, const QColor& color) {
  return ringPicture(
      size, color,
      [](QPainter& painter, double unit) {
        // The round caps add one unit at each end, so the stem covers 10 to 18, clear of the dot
        // that ends at 8.8.
        painter.drawLine(QPointF(12 * unit, 11 * unit), QPointF(12 * unit, 17 * unit));
      },
      {{QPointF(12, 7.5), 1.3}});
}

} // namespace corvane
