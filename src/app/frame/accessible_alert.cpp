#include "app/frame/accessible_alert.h"

#include <QAccessible>

namespace corvane {

void announceChange(QObject* element) {
  QAccessibleEvent event(element, QAccessible::Alert);
  QAccessible::updateAccessibility(&event);
}

} // namespace corvane
