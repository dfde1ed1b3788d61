/*
 * Positions a dialog over its owner window: showing it and changing its expansion both go through
 * `place`, which works out the normal size afresh.
 */
#include "app/frame/owner_placed_dialog.h"

#include "app/frame/app_dialog.h"
#include "app/frame/dialog_placement.h"

#include <QTimer>

namespace corvane {

void OwnerPlacedDialog::setExpanded(bool expanded) {
  expanded_ = expanded;
  if (expand_) expand_->setExpanded(expanded);
  place();
}

ExpandToggleButton* OwnerPlacedDialog::makeExpandButton() {
  expand_ = new ExpandToggleButton(expanded_, [this](bool on) { setExpanded(on); });
  return expand_;
}

void OwnerPlacedDialog::closeThen(std::function<void()> next) {
  reject();
  // No context object is given, so `next` runs even if the dialog is gone by then.
  if (next) QTimer::singleShot(0, std::move(next));
}

void OwnerPlacedDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  place();
}

void OwnerPlacedDialog::place() { placeOverOwnerWindow(*this, normalSize(ownerWindowSize(*this)), expanded_); }

} // namespace corvane
