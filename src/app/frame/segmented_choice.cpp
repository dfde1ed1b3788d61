#include "app/frame/segmented_choice.h"

#include "app/frame/buttons.h"

#include <QEvent>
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
  styleChecked();
  connect(&group_, &QButtonGroup::idClicked, this, [this](int id) {
    setSelected(id);
    emit chosen(id);
  });
}

void SegmentedChoice::setSelected(int index) {
  for (auto* button : group_.buttons()) button->setChecked(group_.id(button) == index);
}

void SegmentedChoice::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange && !styling_) styleChecked();
}

void SegmentedChoice::styleChecked() {
  // The style's own sunken look of a checked segment is hard to tell apart in a dark theme: the
  // checked one is tinted and outlined in the accent colour instead. Only the checked state is
  // styled, so the others keep the style's look.
  const QPalette colours = palette();
  const QColor accent = colours.color(QPalette::Highlight);
  const QColor tint = mixColors(colours.color(QPalette::Button), accent, 0.3);
  styling_ = true;
  for (auto* button : group_.buttons())
    button->setStyleSheet(QStringLiteral("QToolButton:checked { background: %1; border: 1px solid %2; border-radius: 3px; color: %3; }")
                              .arg(tint.name(), accent.name(), colours.color(QPalette::ButtonText).name()));
  styling_ = false;
}

int SegmentedChoice::selected() const {
  for (auto* button : group_.buttons()) {
    if (button->isChecked()) return group_.id(button);
  }
  return -1;
}

} // namespace corvane
