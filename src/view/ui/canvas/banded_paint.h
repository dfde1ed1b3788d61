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

// Paints `image` in runs, each in bands of rows of its own (`runs[run]`, rectangles of the image,
// none empty, none overlapping another of its run), as painting each run's bands with
// `paintInBands` one run after the other would: a band is painted only after every band of an
// earlier run that overlaps it, so each pixel sees its paints in the runs' order, but it need not
// wait for the rest of the run before it, and a band that ends early goes on with the next run's
// instead of idling until its run's slowest band ends. At most two runs are painted at once (a
// band waits for every band two runs before its own), so what a run holds for its bands is held
// for two runs at a time; `runPainted(run)` is called, on whichever thread painted its last band,
// once every band of `run` is painted.
using RunBandPaint = std::function<void(QPainter& painter, size_t run, size_t band, const QRect& rows)>;
void paintRunsInBands(QImage& image, const std::vector<std::vector<QRect>>& runs, const RunBandPaint& paintBand,
                      const std::function<void(size_t run)>& runPainted = {});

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
