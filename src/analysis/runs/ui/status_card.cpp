/*
 * Gives a card its preferred size and paints its raised background.
 */
#include "analysis/runs/ui/status_card.h"

#include "app/frame/floating_surface.h"

#include <QPainter>

namespace corvane {

StatusCard::StatusCard(QWidget* parent) : QWidget(parent) {
  setMaximumWidth(kMaxWidth);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize StatusCard::sizeHint() const { return {kMaxWidth, QWidget::sizeHint().height()}; }

void StatusCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A widget cannot paint outside itself, so the surface gives up kShadow on each side for its
  // shadow: 560 wide leaves 548.
  paintFloatingSurface(painter, QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow), 12, palette(), kShadow);
}

} // namespace corvane
