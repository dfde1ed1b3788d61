#include "view/paint/outline_rows.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

namespace corvane {

OutlineRows::OutlineRows(const QPainterPath& outline) : fillRule_(outline.fillRule()) {
  const int count = outline.elementCount();
  elements_.reserve(size_t(count));
  for (int i = 0; i < count; ++i) elements_.push_back(outline.elementAt(i));
}

QPainterPath OutlineRows::whole() const {
  constexpr double far = std::numeric_limits<double>::infinity();
  return near(-far, far);
}

QPainterPath OutlineRows::near(double top, double bottom) const {
  QPainterPath near;
  near.setFillRule(fillRule_);
  const auto aside = [&](std::initializer_list<double> ys) {
    return std::all_of(ys.begin(), ys.end(), [&](double y) { return y < top; }) ||
           std::all_of(ys.begin(), ys.end(), [&](double y) { return y > bottom; });
  };
  QPointF at;           // where the pieces walked so far end
  bool passing = false; // whether the pieces since the last one kept all lie aside
  // A run of pieces left out ends where the next piece kept (or the contour's end) takes over.
  const auto endRun = [&] {
    if (passing) near.lineTo(at);
    passing = false;
  };
  const size_t count = elements_.size();
  for (size_t i = 0; i < count;) {
    const QPainterPath::Element& element = elements_[i];
    if (element.isMoveTo()) {
      endRun();
      near.moveTo(element);
      at = element;
      ++i;
    } else if (element.isLineTo()) {
      if (aside({at.y(), element.y})) {
        passing = true;
      } else {
        endRun();
        near.lineTo(element);
      }
      at = element;
      ++i;
    } else {
      const QPainterPath::Element& second = elements_[i + 1];
      const QPainterPath::Element& end = elements_[i + 2];
      if (aside({at.y(), element.y, second.y, end.y})) {
        passing = true;
      } else {
        endRun();
        near.cubicTo(element, second, end);
      }
      at = end;
      i += 3;
    }
  }
  endRun();
  return near;
}

} // namespace corvane
