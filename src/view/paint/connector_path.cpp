#include "view/paint/connector_path.h"

#include <QLineF>

#include <algorithm>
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

namespace {

struct Cubic {
  QPointF p0, p1, p2, p3;

  QRectF hull() const {
    const double left = std::min({p0.x(), p1.x(), p2.x(), p3.x()});
    const double right = std::max({p0.x(), p1.x(), p2.x(), p3.x()});
    const double top = std::min({p0.y(), p1.y(), p2.y(), p3.y()});
    const double bottom = std::max({p0.y(), p1.y(), p2.y(), p3.y()});
    return QRectF(QPointF(left, top), QPointF(right, bottom));
  }
  // de Casteljau at t = 1/2.
  std::pair<Cubic, Cubic> halves() const {
    const QPointF a = (p0 + p1) / 2, b = (p1 + p2) / 2, c = (p2 + p3) / 2;
    const QPointF d = (a + b) / 2, e = (b + c) / 2, m = (d + e) / 2;
    return {{p0, a, d, m}, {m, e, c, p3}};
  }
};

void appendVisiblePieces(QPainterPath& out, const Cubic& cubic, const QRectF& area, double pieceLimit, int depth) {
  const QRectF hull = cubic.hull();
  if (!hull.intersects(area)) return;
  if (depth >= 16 || std::max(hull.width(), hull.height()) <= pieceLimit) {
    if (out.isEmpty() || out.currentPosition() != cubic.p0) out.moveTo(cubic.p0);
    out.cubicTo(cubic.p1, cubic.p2, cubic.p3);
    return;
  }
  const auto [first, second] = cubic.halves();
  appendVisiblePieces(out, first, area, pieceLimit, depth + 1);
  appendVisiblePieces(out, second, area, pieceLimit, depth + 1);
}

Cubic connectorCubic(QPointF from, QPointF to) {
  const double g = (to.x() - from.x()) * 0.6;
  return {from, {from.x() + g, from.y()}, {to.x() - g, to.y()}, to};
}

} // namespace

std::vector<QRectF> connectorPiecesWithin(QPointF from, QPointF to, const QRectF& area, double pieceLimit) {
  // Closed intervals: a level curve has a hull without height.
  const auto outside = [&](const QRectF& hull) {
    return hull.left() > area.right() || hull.right() < area.left() || hull.top() > area.bottom() ||
           hull.bottom() < area.top();
  };
  const Cubic whole = connectorCubic(from, to);
  // Most curves a changed layer compares lie far from the view: those are told apart before
  // anything is allocated for cutting them.
  if (outside(whole.hull())) return {};
  std::vector<QRectF> pieces;
  std::vector<std::pair<Cubic, int>> pending{{whole, 0}};
  while (!pending.empty()) {
    const auto [cubic, depth] = pending.back();
    pending.pop_back();
    const QRectF hull = cubic.hull();
    if (outside(hull)) continue;
    if (depth >= 16 || std::max(hull.width(), hull.height()) <= pieceLimit) {
      pieces.push_back(hull);
      continue;
    }
    const auto [first, second] = cubic.halves();
    pending.push_back({first, depth + 1});
    pending.push_back({second, depth + 1});
  }
  return pieces;
}

bool connectorReaches(QPointF from, QPointF to, const QRectF& area) {
  // The curve's control points lie in the box of its ends, so every point of it does, and it runs
  // continuously from the one end's row to the other's. Where that box lies within the area's
  // columns the curve thus comes into the area exactly where its rows meet the area's, which is
  // what the halving below finds too: a band of a frame spans every column, and nearly every curve
  // it is asked about lies within them.
  if (std::min(from.x(), to.x()) >= area.left() && std::max(from.x(), to.x()) <= area.right())
    return std::min(from.y(), to.y()) <= area.bottom() && std::max(from.y(), to.y()) >= area.top();
  const auto inside = [&](QPointF point) {
    return point.x() >= area.left() && point.x() <= area.right() && point.y() >= area.top() && point.y() <= area.bottom();
  };
  std::vector<std::pair<Cubic, int>> pending{{connectorCubic(from, to), 0}};
  while (!pending.empty()) {
    const auto [cubic, depth] = pending.back();
    pending.pop_back();
    // The ends lie on the curve; the hull holds all of it.
    if (inside(cubic.p0) || inside(cubic.p3)) return true;
    const QRectF hull = cubic.hull();
    if (hull.left() > area.right() || hull.right() < area.left() || hull.top() > area.bottom() ||
        hull.bottom() < area.top())
      continue;
    // A piece this small and this close is taken as reaching: the caller's margin covers it.
    if (depth >= 16 || std::max(hull.width(), hull.height()) <= 1) return true;
    const auto [first, second] = cubic.halves();
    pending.push_back({first, depth + 1});
    pending.push_back({second, depth + 1});
  }
  return false;
}

QPainterPath connectorPathWithin(QPointF from, QPointF to, const QRectF& visible) {
  const QPainterPath whole = connectorPath(from, to);
  if (visible.isEmpty()) return whole;
  const double pieceLimit = 2 * std::max(visible.width(), visible.height());
  const QRectF bounds = QRectF(from, to).normalized();
  if (std::max(bounds.width(), bounds.height()) <= pieceLimit) return whole;
  const double g = (to.x() - from.x()) * 0.6;
  QPainterPath pieces;
  // A margin keeps round caps of pieces that end just outside from showing at the edge.
  appendVisiblePieces(pieces, {from, {from.x() + g, from.y()}, {to.x() - g, to.y()}, to},
                      visible.adjusted(-4, -4, 4, 4), pieceLimit, 0);
  return pieces;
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
