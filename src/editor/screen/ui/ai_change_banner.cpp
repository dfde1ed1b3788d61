/*
 * Lays out an icon, the change text and two buttons in a row over a painted floating surface. The
 * banner keeps no state beyond its widgets: the text lives in the label and the undo offer in the
 * button's visibility, and the getters read them back from there.
 */
#include "editor/screen/ui/ai_change_banner.h"

#include "app/frame/buttons.h"
#include "app/frame/floating_surface.h"
#include "editor/screen/ui/node_action_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace corvane {

namespace {

constexpr int kRadius = 12;
const QColor kAmber(0xFF, 0xA0, 0x00);

} // namespace

// Both callbacks must be callable, since a click on an empty std::function throws. The undo button
// is created without a parent and gets one when the layout takes it.
AiChangeBanner::AiChangeBanner(std::function<void()> keep, std::function<void()> undo, QWidget* parent)
    : QWidget(parent),
      label_(new QLabel(this)),
      undoButton_(filledButton(QStringLiteral("Undo"), QStringLiteral("ai_change_undo"))) {
  setObjectName(QStringLiteral("ai_change_banner"));
  auto* icon = new QLabel(this);
  icon->setPixmap(nodeActionIcon(NodeActionIcon::magicWand, palette(), kAmber).pixmap(18, 18));
  label_->setObjectName(QStringLiteral("ai_change_banner_text"));
  QPushButton* keepButton = textButton(QStringLiteral("Keep"), QStringLiteral("ai_change_keep"));
  connect(keepButton, &QPushButton::clicked, this, std::move(keep));
  connect(undoButton_, &QPushButton::clicked, this, std::move(undo));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 8, 12, 8);
  row->setSpacing(10);
  row->addWidget(icon);
  row->addWidget(label_, 1);
  row->addWidget(keepButton);
  row->addWidget(undoButton_);
}

void AiChangeBanner::setCount(int changedNodes) { label_->setText(textFor(changedNodes)); }

void AiChangeBanner::setUndoOffered(bool offered) { undoButton_->setVisible(offered); }

// Asks for the button's own hidden flag, because isVisible() would also be false while the banner
// itself is not shown.
bool AiChangeBanner::undoOffered() const { return !undoButton_->isHidden(); }

QString AiChangeBanner::text() const { return label_->text(); }

QString AiChangeBanner::textFor(int changedNodes) {
  const QString plural = changedNodes == 1 ? QString() : QStringLiteral("s");
  return QString::number(changedNodes) + QStringLiteral(" AI change") + plural + QStringLiteral(" — keep or undo?");
}

void AiChangeBanner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The surface is inset from the widget's edges: a banner of 400 by 50 paints it at (2, 1) with a
  // size of 396 by 46.
  paintFloatingSurface(painter, QRectF(rect()).adjusted(2, 1, -2, -3), kRadius, palette(), 2);
}

} // namespace corvane
