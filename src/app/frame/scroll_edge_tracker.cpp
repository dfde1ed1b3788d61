#include "app/frame/scroll_edge_tracker.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace corvane {

ScrollEdgeTracker::ScrollEdgeTracker(ScrollEdgeNotifier* notifier, QAbstractScrollArea* area)
    : QObject(area), notifier_(notifier), area_(area) {
  QScrollBar* bar = area->verticalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this, &ScrollEdgeTracker::publish);
  connect(bar, &QScrollBar::rangeChanged, this, &ScrollEdgeTracker::publish);
}

ScrollEdgeTracker::~ScrollEdgeTracker() {
  ScrollEdgeNotifier* notifier = notifier_;
  if (!notifier) return;
  // Not at once: the area may be going while its panel is being rebuilt, and the panel's
  // listeners must not run in the middle of that.
  QTimer::singleShot(0, notifier, [notifier] {
    if (!notifier->isDisposed()) notifier->setValue({});
  });
}

void ScrollEdgeTracker::publish() {
  if (!notifier_ || !area_) return;
  const QScrollBar* bar = area_->verticalScrollBar();
  notifier_->setValue(scrollEdgesAt(bar->value(), bar->minimum(), bar->maximum()));
}

} // namespace corvane
