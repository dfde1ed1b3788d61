#pragma once

#include <QPainterPath>

namespace corvane {

// `outline` with every run of its pieces that lies wholly above `top` or wholly below `bottom`
// (scene coordinates; a curve piece by its control points) put as one straight line between the
// run's ends, which lies on the same side. Filled by the raster engine under a clip to rows within
// that range, it covers exactly the pixels the whole outline covers there: each row's coverage
// comes only from the edges that cross that row, the pieces kept are flattened from the same points
// as before, and what stands for a run never reaches the rows. A band of a frame so skips the walk
// over the parts of a long curve's outline that lie in the other bands.
QPainterPath outlineNearRows(const QPainterPath& outline, double top, double bottom);

} // namespace corvane
