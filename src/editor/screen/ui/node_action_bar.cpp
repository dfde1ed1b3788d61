/*
 * Builds a row of icon buttons inside a scroll area, floats it over the bottom of the parent and
 * turns clicks into node actions. The buttons are made once, at construction; two kinds open a
 * popup whose entries are made anew on each click, while the rest start their action directly. The
 * bar is in no layout, so place computes its geometry and has to run again whenever the parent's
 * size or the bottom inset changes. Actions are dispatched with the node's id, not with the node
 * itself.
 */
#include "editor/screen/ui/node_action_bar.h"

#include "app/frame/buttons.h"
#include "app/frame/floating_surface.h"
#include "app/log/fire_and_forget.h"
#include "editor/screen/node_action_bar_buttons.h"
#include "editor/screen/node_menu_entries.h"
#include "editor/screen/ui/node_action_icons.h"
#include "editor/screen/ui/node_menu_popup.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace corvane {

namespace {

constexpr int kRadius = 28;
constexpr int kBarHeight = 2 * kRadius;
// Room around the pill for its shadow (elevation 4).
constexpr int kShadow = 6;
constexpr int kSideMargin = 8;
constexpr int kGap = 16;

QFrame* verticalDivider() {
  auto* line = new QFrame;
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Plain);
  line->setForegroundRole(QPalette::Mid);
  line->setFixedSize(9, 28);
  return line;
}

// The bar's popups run on by themselves; which entry was chosen matters to no one here.
QCoro::Task<> whenStarted(QCoro::Task<std::optional<QString>> menu) { co_await std::move(menu); }

} // namespace

NodeActionBar::NodeActionBar(const NodeMenuInput& input, NodeActions& actions, QWidget* parent,
                             std::function<bool()> articleDataOn)
    : QWidget(parent),
      input_(input),
      actions_(actions),
      articleDataOn_(std::move(articleDataOn)),
      scroller_(new QScrollArea(this)) {
  setObjectName(QStringLiteral("node_action_bar"));
  setAttribute(Qt::WA_TranslucentBackground);
  auto* strip = new QWidget;
  strip->setAutoFillBackground(false);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
  row->setSpacing(2);
  for (const NodeBarButton& spec : nodeActionBarButtons(input_)) {
    if (spec.isDivider()) {
      row->addWidget(verticalDivider());
      continue;
    }
    auto* button = new QToolButton;
    button->setObjectName(spec.elementKey);
    button->setToolTip(spec.tooltip);
    button->setAccessibleName(spec.tooltip);
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(44, 44);
    button->setIcon(nodeActionIcon(spec.icon, palette(), spec.destructive ? errorColor(palette()) : QColor()));
    button->setEnabled(spec.enabled);
    // The key is copied into the click handler, as spec belongs to a list that is gone after the
    // loop.
    const QString key = spec.key;
    const bool popup = key == node_bar_key::aiActions || key == node_bar_key::manualEdits;
    connect(button, &QToolButton::clicked, this, [this, key, button, popup] {
      if (popup)
        openMenu(key, button);
      else
        start(key);
    });
    buttons_.insert(key, button);
    row->addWidget(button);
  }
  scroller_->setWidget(strip);
  // The buttons have fixed sizes, so the strip stretches with the viewport but does not shrink
  // below them; what overflows is scrolled.
  scroller_->setWidgetResizable(true);
  scroller_->setFrameShape(QFrame::NoFrame);
  // Hidden bars still hold the scroll range and position, which eventFilter moves.
  scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller_->viewport()->setAutoFillBackground(false);
  scroller_->setStyleSheet(QStringLiteral("background: transparent;"));
  scroller_->viewport()->installEventFilter(this);
  if (parent) parent->installEventFilter(this);
  place();
}

void NodeActionBar::setBottomInset(int inset) {
  bottomInset_ = std::max(0, inset);
  place();
}

QRect NodeActionBar::pillGeometry() const { return geometry().adjusted(kShadow, kShadow, -kShadow, -kShadow); }

EntryPopup* NodeActionBar::openPopup() const {
  // A closed popup stays a child until its deferred deletion, so being a child is not enough; it
  // must also be visible.
  for (EntryPopup* popup : findChildren<EntryPopup*>())
    if (popup->isVisible()) return popup;
  return nullptr;
}

void NodeActionBar::place() {
  QWidget* host = parentWidget();
  if (!host) return;
  const int contentWidth = scroller_->widget()->sizeHint().width();
  // The floor of one bar height keeps the pill at least a circle when the parent is tiny or has no
  // size yet.
  const int available = std::max(kBarHeight, host->width() - kGap);
  // The rounded ends add half a radius of room on each side of the buttons.
  const int barWidth = std::min(contentWidth + kRadius, available);
  // With a 1000 by 700 parent, 500 px of buttons and no inset, barWidth is 528, the widget is 540
  // by 68 at (230, 622), and the pill ends at 684, 16 px above the parent's edge. The scroller
  // starts at 20 and is 528 - 28 = 500 wide, just the buttons' width.
  const int outerWidth = barWidth + 2 * kShadow;
  const int outerHeight = kBarHeight + 2 * kShadow;
  const int bottom = host->height() - kGap - bottomInset_;
  setGeometry((host->width() - outerWidth) / 2, bottom - kBarHeight - kShadow, outerWidth, outerHeight);
  scroller_->setGeometry(kShadow + kRadius / 2, kShadow, barWidth - kRadius, kBarHeight);
  scroller_->widget()->setFixedHeight(kBarHeight);
}

bool NodeActionBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  // Any wheel over the buttons scrolls them sideways: the bar has no other direction to go.
  if (watched == scroller_->viewport() && event->type() == QEvent::Wheel) {
    const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
    QScrollBar* bar = scroller_->horizontalScrollBar();
    // One notch towards the user usually gives y = -120, so a bar at 200 moves to 320; setValue
    // keeps it within the range. A sideways delta, when there is one, wins over the vertical.
    bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()));
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void NodeActionBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintFloatingSurface(painter, QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow), kRadius, palette(),
                       kShadow);
}

void NodeActionBar::start(const QString& key) { fireAndForget(dispatchNodeAction(actions_, key, input_.node.id)); }

void NodeActionBar::openMenu(const QString& key, QToolButton* anchor) {
  // Only this switch is read anew; the rest of input_ is as it was when the bar was built.
  if (articleDataOn_) input_.articleDataOn = articleDataOn_();
  auto* popup = new EntryPopup(this);
  const bool ai = key == node_bar_key::aiActions;
  popup->setObjectName(ai ? QStringLiteral("node-action-ai-popup") : QStringLiteral("node-action-manual-edits-popup"));
  addNodeMenuEntries(*popup, ai ? nodeAiMenuEntries(input_) : nodeManualEditsEntries(input_));
  // Above the button, as the bar sits at the bottom of the window.
  const QPoint corner = anchor->mapToGlobal(QPoint(0, -4));
  // The bar is the owner, so a choice that arrives after it is gone starts nothing.
  fireAndForget(whenStarted(runNodeMenu(popup, corner, EntryPopup::Opening::above, this, actions_, input_.node.id)));
}

} // namespace corvane
