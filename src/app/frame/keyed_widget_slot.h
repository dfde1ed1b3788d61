#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QBoxLayout;

namespace corvane {

// A place in a layout that shows one widget for a key, such as a banner for its text: the widget
// is built again only when the key changes, so a screen redrawn on every state change keeps the
// banner it already shows. An empty key shows nothing.
class KeyedWidgetSlot {
 public:
  explicit KeyedWidgetSlot(QBoxLayout* holder) : holder_(holder) {}

  // Shows `make()` for `key`, unless the widget for `key` is shown already.
  void show(const QString& key, const std::function<QWidget*()>& make);

 private:
  QBoxLayout* holder_;
  QPointer<QWidget> widget_;
  QString key_;
};

} // namespace corvane
