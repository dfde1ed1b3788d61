#include "view/paint/connector_path.h"

#include <QLineF>

#include <cmath>

namespace corvane {

namespace {

// Appends the part of the polyline between the lengths `from` and `to` as a new contour.
void appendPiece(QPainterPath& out, const QPolygonF& line, const std::vector<double>& starts, double from, double to) {
  bool started = false;
  for (qsizetype i = 0; i + 1 < line.size(); ++i) {
    const double segStart = starts[size_t(i)];
    const double segEnd = starts[size_t(i) + 1];
    if (segEnd < from || segStart > to || segEnd <= segStart) continue;
    const QLineF segment(line[i], line[i + 1]);
    const double length = segEnd - segStart;
    const QPointF a = segment.pointAt(std::max(0.0, (from - segStart) / length));
    const QPointF b = segment.pointAt(std::min(1.0, (to - segStart) / length));
    if (!started) {
      out.moveTo(a);
      started = true;
    }
    out.lineTo(b);
  }
}

} // namespace

QPainterPath connectorPath(QPointF from, QPointF to) {
  QPainterPath path(from);
  const double g = (to.x() - from.x()) * 0.6;
  path.cubicTo(QPointF(from.x() + g, from.y()), QPointF(to.x() - g, to.y()), to);
  return path;
}

std::optional<std::pair<double, double>> dashIntervals(DashPattern pattern) {
  switch (pattern) {
    case DashPattern::solid: return std::nullopt;
    case DashPattern::dashed: return std::pair{8.0, 5.0};
    case DashPattern::dotted: return std::pair{2.0, 4.0};
    case DashPattern::closeDots: return std::pair{2.0, 2.0};
  }
  return std::nullopt;
}

QPainterPath dashPath(const QPainterPath& path, DashPattern pattern) {
  const auto intervals = dashIntervals(pattern);
  if (!intervals) return path;
  QPainterPath out;
  for (const QPolygonF& contour : path.toSubpathPolygons()) {
    std::vector<double> starts{0.0};
    for (qsizetype i = 0; i + 1 < contour.size(); ++i)
      starts.push_back(starts.back() + QLineF(contour[i], contour[i + 1]).length());
    const double total = starts.back();
    double distance = 0;
    bool on = true;
    while (distance < total) {
      const double next = std::min(distance + (on ? intervals->first : intervals->second), total);
      if (on) appendPiece(out, contour, starts, distance, next);
      distance = next;
      on = !on;
    }
  }
  return out;
}

} // namespace corvane
