#pragma once

#include "app/frame/scroll_edges.h"

#include <QPointer>

class QAbstractScrollArea;

namespace corvane {

// Publishes the edges of an area's vertical scrolling into a notifier: on every move of its
// vertical bar and every change of its range (content or viewport resized), so content that
// shrinks until it fits is at both edges without a scroll. Horizontal scrolling and areas nested
// inside never reach it. Lives as the area's child; when the area goes, the notifier is set back
// to both edges after the current event-loop turn, unless it is disposed by then. The notifier
// is held weakly: the panel that owns it may go first.
class ScrollEdgeTracker : public QObject {
  Q_OBJECT
 public:
  ScrollEdgeTracker(ScrollEdgeNotifier* notifier, QAbstractScrollArea* area);
  ~ScrollEdgeTracker() override;

 private:
  void publish();

  QPointer<ScrollEdgeNotifier> notifier_;
  QPointer<QAbstractScrollArea> area_;
};

} // namespace corvane
