#pragma once

#include <QPalette>
#include <QRectF>

class QPainter;

namespace corvane {

// A surface that floats over the map (the find bar, the node action bar): a soft shadow of
// `shadowDepth` pixels, a little deeper below than above as light falls from above, then the
// rounded surface in the palette's base colour with a thin outline.
void paintFloatingSurface(QPainter& painter, const QRectF& surface, double radius, const QPalette& palette,
                          int shadowDepth);

} // namespace corvane
