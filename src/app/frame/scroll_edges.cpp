/*
 * Turns scroll positions into edge flags and reports only real changes of them.
 */
#include "app/frame/scroll_edges.h"

#include <cmath>

namespace corvane {

namespace {

constexpr double edgeTolerance = 0.5;

bool withinTolerance(double distance) {
  if (std::isnan(distance)) return false;
  return std::max(distance, 0.0) <= edgeTolerance;
}

} // namespace

ScrollEdges scrollEdgesAt(double offset, double minimum, double maximum) {
  return {withinTolerance(offset - minimum), withinTolerance(maximum - offset)};
}

void ScrollEdgeNotifier::setValue(ScrollEdges value) {
  if (disposed_ || value == value_) return;
  // Stored before the signal, so a listener that reads `value()` gets the new one.
  value_ = value;
  emit changed(value_);
}

} // namespace corvane
