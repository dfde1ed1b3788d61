#include "view/ui/canvas/band_balance.h"

#include <algorithm>

namespace corvane {

std::vector<QRect> balancedBands(const QRect& area, int bands, const std::vector<RowSpan>& spans,
                                const BandCost& weights) {
  const int height = area.height();
  if (height <= 0) return {};
  bands = std::clamp(bands, 1, height);
  // Each row's fill summed over the curves that cover it, as a level and a slope per row that
  // change only where a span (or one side of its root end) starts or stops, so a span costs four
  // entries whatever its length; and running counts of the curves that start and end above row r.
  std::vector<double> levelChange(size_t(height) + 1);
  std::vector<double> slopeChange(size_t(height) + 1);
  std::vector<int> startedAbove(size_t(height) + 1);
  std::vector<int> endedAbove(size_t(height) + 1);
  // Rows [from, to] of the area cost `level + slope * row` each for this curve.
  const auto addRows = [&](int from, int to, double level, double slope) {
    if (from > to) return;
    levelChange[size_t(from)] += level;
    levelChange[size_t(to) + 1] -= level;
    slopeChange[size_t(from)] += slope;
    slopeChange[size_t(to) + 1] -= slope;
  };
  const double away = weights.perRowAway;
  for (const RowSpan& span : spans) {
    const int top = std::max(span.top - area.top(), 0);
    const int bottom = std::min(span.bottom - area.top(), height - 1);
    if (top > bottom) continue;
    // A root end outside the area counts as lying just beyond its edge.
    const int root = std::clamp(span.root - area.top(), -1, height);
    addRows(top, std::min(bottom, root), 1 + away * root, -away);
    addRows(std::max(top, root + 1), bottom, 1 - away * root, away);
    ++startedAbove[size_t(top) + 1];
    ++endedAbove[size_t(bottom) + 1];
  }
  // What the rows above row r cost, so that a band's cost is a few subtractions.
  std::vector<double> costAbove(size_t(height) + 1);
  double level = 0;
  double slope = 0;
  for (int row = 0; row < height; ++row) {
    level += levelChange[size_t(row)];
    slope += slopeChange[size_t(row)];
    costAbove[size_t(row) + 1] = costAbove[size_t(row)] + level + slope * row;
  }
  for (int row = 1; row <= height; ++row) {
    startedAbove[size_t(row)] += startedAbove[size_t(row) - 1];
    endedAbove[size_t(row)] += endedAbove[size_t(row) - 1];
  }
  // The cost of rows [from, to): the rows covered there, each curve that reaches them (it starts
  // above `to` and does not end above `from`), and a little for every row, so that rows no curve
  // covers are shared out evenly too.
  const auto cost = [&](int from, int to) {
    return costAbove[size_t(to)] - costAbove[size_t(from)] +
           weights.perCurve * (startedAbove[size_t(to)] - endedAbove[size_t(from)]) + (to - from);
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
