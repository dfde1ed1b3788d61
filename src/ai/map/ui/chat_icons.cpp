/*
 * Draws the chat screen's line icons with small painter routines and puts them on flat tool
 * buttons. chatIcon picks the routine for a ChatIcon and hands it to lineIcon with the palette and
 * colour; chatIconButton builds on that. The routines here set no pen or brush, so those must be
 * set on the painter before they run.
 */
#include "ai/map/ui/chat_icons.h"

#include "app/frame/line_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <cmath>

namespace corvane {

namespace {

void drawCloud(QPainter& p) {
  QPainterPath path;
  // Runs from the lower left over the top to (17, 18); closeSubpath then draws the flat base back
  // to (7, 18).
  path.moveTo(7, 18);
  path.cubicTo(2.5, 18, 2.5, 11.5, 7, 11.5);
  path.cubicTo(7.5, 6, 15.5, 5, 17, 10.5);
  path.cubicTo(22, 10.5, 22, 18, 17, 18);
  path.closeSubpath();
  p.drawPath(path);
}

void drawGear(QPainter& p) {
  p.drawEllipse(QPointF(12, 12), 3, 3);
  for (int i = 0; i < 8; ++i) {
    // Eight teeth 45 degrees apart, each from radius 6 to radius 9. For i = 2 the angle is 90
    // degrees and the line goes from (12, 18) to (12, 21), downward because y grows down.
    const double angle = i * M_PI / 4;
    p.drawLine(QPointF(12 + 6 * std::cos(angle), 12 + 6 * std::sin(angle)), QPointF(12 + 9 * std::cos(angle), 12 + 9 * std::sin(angle)));
  }
  p.drawEllipse(QPointF(12, 12), 6, 6);
}

void drawSend(QPainter& p) {
  p.drawPolygon(QPolygonF{QPointF(3, 4), QPointF(21, 12), QPointF(3, 20), QPointF(6, 12)});
  p.drawLine(QPointF(6, 12), QPointF(13, 12));
}

void drawStop(QPainter& p) { p.drawRoundedRect(QRectF(6, 6, 12, 12), 2, 2); }

void drawStyle(QPainter& p) {
  // A capital A over a line: the text's look.
  p.drawPolyline(QPolygonF{QPointF(5, 17), QPointF(12, 3), QPointF(19, 17)});
  p.drawLine(QPointF(8, 11.5), QPointF(16, 11.5));
  p.drawLine(QPointF(4, 21), QPointF(20, 21));
}

void drawResend(QPainter& p) {
  // QPainter takes angles in sixteenths of a degree, counter-clockwise from three o'clock. The arc
  // starts at 60 degrees and sweeps 300, which leaves the upper right open for the arrowhead.
  p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 300 * 16);
  p.drawPolyline(QPolygonF{QPointF(15, 2.5), QPointF(16.5, 5.5), QPointF(13, 6.5)});
}

void drawCopy(QPainter& p) {
  p.drawRoundedRect(QRectF(8, 8, 12, 13), 2, 2);
  // The sheet behind starts and ends on the front sheet's edges, so no line crosses the front one.
  p.drawPolyline(QPolygonF{QPointF(16, 8), QPointF(16, 3), QPointF(4, 3), QPointF(4, 16), QPointF(8, 16)});
}

} // namespace

QToolButton* chatIconButton(ChatIcon icon, const QString& label, const char* name, const QWidget* owner, int iconSize) {
  // Made without a parent: the caller must put it into a layout or give it one. That is also why
  // the icon takes its colours from `owner`.
  auto* button = new QToolButton;
  button->setObjectName(QLatin1String(name));
  button->setAutoRaise(true);
  button->setToolTip(label);
  button->setAccessibleName(label);
  button->setIcon(chatIcon(icon, owner->palette()));
  button->setIconSize(QSize(iconSize, iconSize));
  return button;
}

QIcon chatIcon(ChatIcon icon, const QPalette& palette, QColor color) {
  switch (icon) {
    case ChatIcon::sparkle: return lineIcon(drawSparkle, palette, color);
    case ChatIcon::cloud: return lineIcon(drawCloud, palette, color);
    case ChatIcon::clear: return lineIcon(drawTrashOutline, palette, color);
    case ChatIcon::settings: return lineIcon(drawGear, palette, color);
    case ChatIcon::send: return lineIcon(drawSend, palette, color);
    case ChatIcon::stop: return lineIcon(drawStop, palette, color);
    case ChatIcon::style: return lineIcon(drawStyle, palette, color);
    case ChatIcon::resend: return lineIcon(drawResend, palette, color);
    case ChatIcon::copy: return lineIcon(drawCopy, palette, color);
    case ChatIcon::remove: return lineIcon(drawTrashOutline, palette, color);
  }
  return {};
}

} // namespace corvane
