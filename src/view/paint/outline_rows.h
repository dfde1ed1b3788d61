#pragma once

#include <QPainterPath>

#include <vector>

namespace corvane {

// A stroke's fill outline read out once, for the bands of a frame that each fill the part of it
// near their rows: every band walks its pieces, which through the path's own element calls cost
// about as much as cutting them, once per band the curve crosses.
class OutlineRows {
 public:
  OutlineRows() = default;
  explicit OutlineRows(const QPainterPath& outline);

  bool isEmpty() const { return elements_.empty(); }
  // The outline as it was read.
  QPainterPath whole() const;
  // The outline with every run of its pieces that lies wholly above `top` or wholly below `bottom`
  // (scene coordinates; a curve piece by its control points) put as one straight line between the
  // run's ends, which lies on the same side. Filled by the raster engine under a clip to rows
  // within that range, it covers exactly the pixels the whole outline covers there: each row's
  // coverage comes only from the edges that cross that row, the pieces kept are flattened from the
  // same points as before, and what stands for a run never reaches the rows. A band of a frame so
  // skips the walk over the parts of a long curve's outline that lie in the other bands.
  QPainterPath near(double top, double bottom) const;

 private:
  std::vector<QPainterPath::Element> elements_;
  Qt::FillRule fillRule_ = Qt::OddEvenFill;
};

} // namespace corvane
