#pragma once

#include <QAccessible>
#include <QAccessibleWidget>

namespace corvane {

// How assistive tools read a row that shows a choice it does not make itself (a lens row, a
// sub-project row): in `role`, selectable, checked and selected while the button is checked,
// and pressed through the usual press action. A checkable Qt button alone would read as a check box.
class ChoiceAccessible : public QAccessibleWidget {
 public:
  ChoiceAccessible(QWidget* button, QAccessible::Role role);

  QAccessible::State state() const override;
  QStringList actionNames() const override;
  void doAction(const QString& action) override;
};

// Tells assistive tools that the row's selected state changed with its checked one; call it
// after `setChecked`.
void announceChoiceChange(QWidget* button);

} // namespace corvane
