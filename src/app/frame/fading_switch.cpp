/*
 * Holds one child in a layout without margins and animates an opacity effect on itself, so the
 * child is still laid out while invisible.
 */
#include "app/frame/fading_switch.h"

#include <QVBoxLayout>

namespace corvane {

FadingSwitch::FadingSwitch(QWidget* child, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child);
  effect_ = new QGraphicsOpacityEffect(this);
  effect_->setOpacity(1.0);
  setGraphicsEffect(effect_);
  animation_ = new QPropertyAnimation(effect_, "opacity", this);
  animation_->setDuration(120);
}

void FadingSwitch::setFaded(bool faded) {
  if (faded == faded_) return;
  faded_ = faded;
  animation_->stop();
  // Starting from the current opacity lets a fade reversed halfway turn back without a jump.
  animation_->setStartValue(effect_->opacity());
  animation_->setEndValue(faded ? 0.0 : 1.0);
  animation_->start();
}

} // namespace corvane
