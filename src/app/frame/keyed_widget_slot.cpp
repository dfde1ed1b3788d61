/*
 * Swaps the widget in a layout when its key changes, deleting the old one later through the event
 * loop.
 */
#include "app/frame/keyed_widget_slot.h"

#include <QBoxLayout>

namespace corvane {

void KeyedWidgetSlot::show(const QString& key, const std::function<QWidget*()>& make) {
  // A widget destroyed elsewhere leaves widget_ null, so the same key builds it again.
  if (key == key_ && (key.isEmpty() || widget_)) return;
  if (widget_) widget_->deleteLater();
  if (!key.isEmpty()) {
    widget_ = make();
    holder_->addWidget(widget_);
  }
  key_ = key;
}

} // namespace corvane
