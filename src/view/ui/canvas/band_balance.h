#pragma once

#include <QRect>

#include <vector>

namespace corvane {

// The rows a curve may cover in an image, top and bottom included, and the row of its root end
// (the end at its parent), which may lie outside them by the pen's margin or outside the image.
struct RowSpan {
  int top = 0;
  int bottom = 0;
  int root = 0;
};

// What filling a curve costs a band, in rows of a curve at its root end.
struct BandCost {
  // For reaching the band at all: the walk over its outline that every band it crosses repeats.
  double perCurve = 0;
  // Added to each row the curve covers for every row that row lies from the curve's root end
  // (counted from the area's edge where the root end lies outside it).
  double perRowAway = 0;
};

// Cuts `area`'s rows into at most `bands` bands, top to bottom, each at least a row and every row
// in one, so that the costliest band's fill costs as little as it can under `weights`. Curves that
// bunch on a few rows (a run of connectors all heading up from the root) so share out over every
// band instead of leaving the bands elsewhere with next to nothing to do, and the rows far from
// the root, dearer a row, go to thinner bands.
std::vector<QRect> balancedBands(const QRect& area, int bands, const std::vector<RowSpan>& spans,
                                const BandCost& weights);

} // namespace corvane
