#pragma once

#include "model/map_enums.h"

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

class QPainter;

namespace corvane {

// The pictures of the node editors, drawn with the same painters as the canvas
// so that an icon looks the same in the editor as on the node.
QIcon nodeIconPicture(const QString& name, int size, const QColor& color);
QIcon shapePicture(NodeShape shape, int size, const QColor& color);
// A circle with a bar: no colour, or "blocked".
QIcon blockedPicture(int size, const QColor& color);
// The four-pointed star of everything AI.
QIcon sparklePicture(int size, const QColor& color);
QIcon linkPicture(int size, const QColor& color);
QIcon smileyPicture(int size, const QColor& color);
// An "i" in a ring.
QIcon infoPicture(int size, const QColor& color);
// Paints an icon glyph into `rect`, the priority marks with their digit at `digitPixels`.
void paintIconGlyph(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color, int digitPixels);

} // namespace corvane
