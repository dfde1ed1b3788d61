/*
 * Raises an accessibility alert for an element, then calls the registered watchers, which enlist
 * in their constructor and leave in their destructor.
 */
#include "app/frame/accessible_alert.h"

#include <QAccessible>
#include <QList>

#include <utility>

namespace corvane {

namespace {

QList<AnnouncementWatcher*>& watchers() {
  static QList<AnnouncementWatcher*> all;
  return all;
}

} // namespace

void announceChange(QObject* element) {
  QAccessibleEvent event(element, QAccessible::Alert);
  QAccessible::updateAccessibility(&event);
  // The loop runs over a copy, so a watcher created by a callback is not called in this round.
  for (AnnouncementWatcher* watcher : QList<AnnouncementWatcher*>(watchers())) watcher->heard_(element);
}

AnnouncementWatcher::AnnouncementWatcher(std::function<void(QObject*)> heard) : heard_(std::move(heard)) { watchers().append(this); }

AnnouncementWatcher::~AnnouncementWatcher() { watchers().removeOne(this); }

} // namespace corvane
