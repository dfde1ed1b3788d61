#pragma once

#include <QObject>

namespace corvane {

// Whether a scrolling area shows the start and the end of its content.
struct ScrollEdges {
  bool atTop = true;
  bool atBottom = true;
  bool operator==(const ScrollEdges&) const = default;
};

// The edges at `offset` between `minimum` and `maximum`: within half a pixel of an end counts as
// at it, past it (overscroll) too, and content that fits is at both. A distance that is not a
// number is at neither, so a broken metric never hides an edge hint for good.
ScrollEdges scrollEdgesAt(double offset, double minimum, double maximum);

// The edges of one area, owned by the panel that shows hints at them: both true until the area
// reports otherwise. Once disposed it keeps its value and ignores every update, so a late report
// from an area on its way out cannot reach a panel that is closing.
class ScrollEdgeNotifier : public QObject {
  Q_OBJECT
 public:
  explicit ScrollEdgeNotifier(QObject* parent = nullptr) : QObject(parent) {}

  ScrollEdges value() const { return value_; }
  // Tells the listeners when the value changes.
  void setValue(ScrollEdges value);
  void dispose() { disposed_ = true; }
  bool isDisposed() const { return disposed_; }

 signals:
  void changed(corvane::ScrollEdges value);

 private:
  ScrollEdges value_;
  bool disposed_ = false;
};

} // namespace corvane
