#pragma once

#include <QImage>
#include <QRect>

#include <functional>
#include <vector>

class QPainter;

namespace corvane {

// Paints one band of an image's rows: `painter` works at the image's own coordinates and reaches
// only the pixels of `band` (the whole image when it is painted in one band). Called on several
// threads at once, so it may only read what it shares with the other bands.
using BandPaint = std::function<void(QPainter& painter, const QRect& band)>;

// Paints `image` in `bands` bands of its rows at once, the calling thread taking the first and a
// pool kept for this the others, and returns when every band is painted. Each band's painter draws
// on the image's own pixels at the image's own size and coordinates, held to its rows by the paint
// engine's system clip, as a widget's backing store holds a repaint to its region: the raster
// engine then maps, rounds and covers every outline point exactly as one painter over the whole
// image does (a band painted as an image of its own, translated, rounds some points the other way),
// so the pixels a band's painter leaves equal that one painter's, and its rasteriser skips the rows
// outside the band instead of covering them. One band (or an image of one row) is painted by one
// plain painter on the calling thread.
// With `within`, only that part of the image is painted: its rows are split into the bands and each
// band is held to its part of `within`.
void paintInBands(QImage& image, int bands, const BandPaint& paintBand, const QRect& within = {});
// The same over bands of rows chosen by the caller (rectangles of the image, none empty, none
// overlapping another), each band held to its own rectangle.
void paintInBands(QImage& image, const std::vector<QRect>& bands, const BandPaint& paintBand);

// The rows of band `band` when `area` is painted in `bands` bands (as many as it has rows at most).
QRect bandRows(const QRect& area, int bands, int band);

// Runs `work` for each of `parts` parts at once, the calling thread taking the first and the bands'
// pool the others, and returns when every part is done.
void runInParts(int parts, const std::function<void(int part)>& work);

// How many bands an image of `height` rows is painted in: a band per pool thread and the calling
// thread, none thinner than a few tens of rows, where the strokes every band repeats for the
// curves that cross it would cost more than the rows it spares.
int bandsFor(int height);

} // namespace corvane
