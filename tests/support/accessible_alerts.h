#pragma once

#include "app/frame/accessible_alert.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace corvane::test {

// Records, while it lives, the alerts the screens send to assistive technology, by the object
// that sent them.
class AccessibleAlerts {
 public:
  AccessibleAlerts() : watcher_([this](QObject* element) { alerts_ << QPointer<QObject>(element); }) {}

  // How many alerts `sender` sent.
  int from(const QObject* sender) const {
    int count = 0;
    for (const QPointer<QObject>& alert : alerts_) count += alert == sender ? 1 : 0;
    return count;
  }
  int total() const { return int(alerts_.size()); }
  void clear() { alerts_.clear(); }

 private:
  QList<QPointer<QObject>> alerts_;
  AnnouncementWatcher watcher_;
};

} // namespace corvane::test
