#pragma once

#include <QRect>

#include <vector>

namespace corvane {

// The rows a curve may cover in an image, top and bottom included.
struct RowSpan {
  int top = 0;
  int bottom = 0;
};

// Cuts `area`'s rows into at most `bands` bands, top to bottom, each at least a row and every row
// in one, so that the costliest band's fill costs as little as it can: a band costs each curve the
// rows of it that the curve's span covers, and `perCurve` rows more for reaching the band at all
// (the walk over its outline that every band it crosses repeats). Curves that bunch on a few rows
// (a run of connectors all heading up from the root) so share out over every band instead of
// leaving the bands elsewhere with next to nothing to do.
std::vector<QRect> balancedBands(const QRect& area, int bands, const std::vector<RowSpan>& spans, double perCurve);

} // namespace corvane
