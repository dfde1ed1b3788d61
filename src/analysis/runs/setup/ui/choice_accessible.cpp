/*
 * Adds the selected state and a press action to what Qt reports for a button, taking both checked
 * and selected from `isChecked` so that they cannot disagree.
 */
#include "analysis/runs/setup/ui/choice_accessible.h"

#include <QAbstractButton>

namespace corvane {

ChoiceAccessible::ChoiceAccessible(QWidget* button, QAccessible::Role role) : QAccessibleWidget(button, role) {}

QAccessible::State ChoiceAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  // The cast is unchecked: the constructor takes any `QWidget`, but it must be a
  // `QAbstractButton`.
  const bool chosen = static_cast<const QAbstractButton*>(widget())->isChecked();
  state.checkable = true;
  state.checked = chosen;
  state.selectable = true;
  state.selected = chosen;
  return state;
}

QStringList ChoiceAccessible::actionNames() const { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

void ChoiceAccessible::doAction(const QString& action) {
  // `click` follows the button's normal path, so its `clicked` handlers run, and a disabled button
  // ignores it.
  if (action == pressAction())
    static_cast<QAbstractButton*>(widget())->click();
  else
    QAccessibleWidget::doAction(action);
}

void announceChoiceChange(QWidget* button) {
  // The button announces its checked state itself; the selected one goes with it.
  QAccessible::State changed;
  // The event's state marks which flags changed, not their new values, so this is true for a
  // deselection too.
  changed.selected = true;
  QAccessibleStateChangeEvent event(button, changed);
  QAccessible::updateAccessibility(&event);
}

} // namespace corvane
