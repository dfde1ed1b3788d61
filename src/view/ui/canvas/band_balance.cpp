#include "view/ui/canvas/band_balance.h"

#include <algorithm>

namespace corvane {

std::vector<QRect> balancedBands(const QRect& area, int bands, const std::vector<RowSpan>& spans, double perCurve) {
  const int height = area.height();
  if (height <= 0) return {};
  bands = std::clamp(bands, 1, height);
  // Running totals over the area's rows, so that a band's cost is a few subtractions: the rows the
  // curves cover above row r, the curves that start above it and those that end above it.
  std::vector<double> coveredAbove(size_t(height) + 1);
  std::vector<int> startedAbove(size_t(height) + 1);
  std::vector<int> endedAbove(size_t(height) + 1);
  for (const RowSpan& span : spans) {
    const int top = std::max(span.top - area.top(), 0);
    const int bottom = std::min(span.bottom - area.top(), height - 1);
    if (top > bottom) continue;
    // Shifted by a row: summed once it gives the curves over the row above.
    coveredAbove[size_t(top) + 1] += 1;
    if (bottom + 2 <= height) coveredAbove[size_t(bottom) + 2] -= 1;
    ++startedAbove[size_t(top) + 1];
    ++endedAbove[size_t(bottom) + 1];
  }
  for (int pass = 0; pass < 2; ++pass)
    for (int row = 1; row <= height; ++row) coveredAbove[size_t(row)] += coveredAbove[size_t(row) - 1];
  for (int row = 1; row <= height; ++row) {
    startedAbove[size_t(row)] += startedAbove[size_t(row) - 1];
    endedAbove[size_t(row)] += endedAbove[size_t(row) - 1];
  }
  // The cost of rows [from, to): the rows covered there, each curve that reaches them (it starts
  // above `to` and does not end above `from`), and a little for every row, so that rows no curve
  // covers are shared out evenly too.
  const auto cost = [&](int from, int to) {
    return coveredAbove[size_t(to)] - coveredAbove[size_t(from)] +
           perCurve * (startedAbove[size_t(to)] - endedAbove[size_t(from)]) + (to - from);
  };
  // Where a band from row `from` that costs at most `most` ends: as far down as it can, and at least
  // a row down.
  const auto longest = [&](int from, double most) {
    int low = from + 1;
    int high = height;
    while (low < high) {
      const int mid = high - (high - low) / 2;
      if (cost(from, mid) <= most)
        low = mid;
      else
        high = mid - 1;
    }
    return low;
  };
  const auto bandsAtMost = [&](double most) {
    int taken = 0;
    for (int from = 0; from < height; from = longest(from, most)) ++taken;
    return taken;
  };
  // The least cost of the costliest band at which no more than `bands` bands cover the rows.
  double fits = cost(0, height);
  double fails = 0;
  for (int step = 0; step < 48 && fits - fails > 0.5; ++step) {
    const double most = (fits + fails) / 2;
    (bandsAtMost(most) <= bands ? fits : fails) = most;
  }
  std::vector<QRect> cut;
  for (int from = 0; from < height;) {
    const int to = longest(from, fits);
    cut.push_back(QRect(area.left(), area.top() + from, area.width(), to - from));
    from = to;
  }
  return cut;
}

} // namespace corvane
