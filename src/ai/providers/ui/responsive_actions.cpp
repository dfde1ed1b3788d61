/*
 * Places a list of buttons with one of two layouts and swaps the layout when the width crosses a
 * threshold. The button list is the lasting record; each call of arrange throws the layout away
 * and fills a new one from that list in the order of adding.
 */
#include "ai/providers/ui/responsive_actions.h"

#include "app/frame/flow_layout.h"

#include <QResizeEvent>
#include <QVBoxLayout>

namespace corvane {

ResponsiveActions::ResponsiveActions(const QString& objectName, QWidget* parent) : QWidget(parent) {
  setObjectName(objectName);
  arrange(false);
}

void ResponsiveActions::addButton(QWidget* button) {
  buttons_.append(button);
  button->setParent(this);
  arrange(wide_);
}

void ResponsiveActions::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool wide = event->size().width() >= wideFrom;
  // Resizing within the same mode leaves the layout alone.
  if (wide != wide_) arrange(wide);
}

// The old layout has to go first, since a QWidget takes a new one only while it has none.
void ResponsiveActions::arrange(bool wide) {
  wide_ = wide;
  // The buttons stay children of this widget; only the layout that places them changes.
  delete layout();
  QLayout* placing = nullptr;
  if (wide) {
    placing = new FlowLayout(this, 8, 4, Qt::AlignRight);
  } else {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(4);
    placing = column;
  }
  placing->setContentsMargins(0, 0, 0, 0);
  for (QWidget* button : buttons_) {
    button->setSizePolicy(wide ? QSizePolicy::Preferred : QSizePolicy::Expanding, QSizePolicy::Fixed);
    placing->addWidget(button);
    button->show();
  }
  // Spare height goes below the buttons, never between them.
  if (!wide) static_cast<QVBoxLayout*>(placing)->addStretch();
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Wrapped rows get taller as the width shrinks, so the parent layout must ask for a height per
  // width.
  policy.setHeightForWidth(wide);
  setSizePolicy(policy);
  updateGeometry();
}

} // namespace corvane
