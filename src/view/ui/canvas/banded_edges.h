#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QTransform>

#include <atomic>
#include <functional>
#include <vector>

namespace corvane {

class EdgePainter;

// The scene areas a band of rows may touch (rows in the image's coordinates); none leaves the band
// unpainted.
using BandReach = std::function<std::vector<QRectF>(const QRect& rows)>;

// Paints the page over `frame` (widget coordinates, the image's pixel (0, 0) at its top left) and
// `edges` seen through `shown` into `image` in `bands` bands of rows (`paintInBands`) over `within`
// (image coordinates, all of it when null). Each band strokes what a paint of the whole frame
// strokes where it may touch the areas `reachOf` gives for its rows, in that paint's order, so its
// pixels are that paint's. Where the engine strokes the connectors' pens by filling outlines and
// more than one band paints, each curve's outline is built once, on the bands' threads, and filled
// by every band it crosses; the curves are taken in runs of a few thousand in drawing order,
// each band of a run painted once the earlier runs' bands over its rows are, not waiting for the
// rest of the run before (`paintRunsInBands`), so a frame of a hundred thousand curves holds the
// outlines of two runs at most.
// Once `stop` (when given) is set, the bands give up between curves and the image is left part
// painted: for a paint nobody will show.
void paintEdgesInBands(QImage& image, const QRect& frame, const QRect& within, int bands, const QColor& page,
                       const QTransform& shown, const EdgePainter& edges, const BandReach& reachOf,
                       const std::atomic<bool>* stop = nullptr);

} // namespace corvane
