#include "app/frame/segmented_choice.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace corvane {

SegmentedChoice::SegmentedChoice(const QStringList& labels, const QString& keyPrefix, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  group_.setExclusive(false);  // so that no segment may be checked
  for (int i = 0; i < labels.size(); ++i) {
    auto* segment = new QToolButton;
    segment->setObjectName(keyPrefix + labels[i].toLower());
    segment->setText(labels[i]);
    segment->setCheckable(true);
    segment->setMinimumSize(88, 36);
    segment->setToolButtonStyle(Qt::ToolButtonTextOnly);
    group_.addButton(segment, i);
    row->addWidget(segment);
  }
  row->addStretch(1);
  connect(&group_, &QButtonGroup::idClicked, this, [this](int id) {
    setSelected(id);
    emit chosen(id);
  });
}

void SegmentedChoice::setSelected(int index) {
  for (auto* button : group_.buttons()) button->setChecked(group_.id(button) == index);
}

int SegmentedChoice::selected() const {
  for (auto* button : group_.buttons()) {
    if (button->isChecked()) return group_.id(button);
  }
  return -1;
}

} // namespace corvane
