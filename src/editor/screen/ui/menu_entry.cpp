/*
 * Lays out, paints and handles the keys of one popup entry by hand, without a layout. The
 * constructor settles the text, the enabled state and ownership; sizeHint, resizeEvent and
 * paintEvent then work from the same padding constants and must agree on them, or the text would
 * run under the trailing widget. The disabled reason steers the enabled state, the tooltip and the
 * second line together.
 */
#include "editor/screen/ui/menu_entry.h"

#include "app/frame/buttons.h"
#include "app/frame/plain_text.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace corvane {

namespace {

constexpr int kSidePadding = 16;
constexpr int kIconSize = 20;
constexpr int kIconGap = 12;
constexpr int kTrailingGap = 12;
constexpr int kMinWidth = 200;
constexpr int kMaxWidth = 480;

// Left edge of the text column: 16 + 20 + 12 = 48. The icon column is kept even when the icon is
// empty, so the labels of neighbouring entries line up.
int textLeft() { return kSidePadding + kIconSize + kIconGap; }

} // namespace

MenuEntryItem::MenuEntryItem(MenuEntry entry, QWidget* parent) : QAbstractButton(parent), entry_(std::move(entry)) {
  setObjectName(entry_.elementKey.isEmpty() ? entry_.key : entry_.elementKey);
  setText(entry_.label);
  setAccessibleName(entry_.label);
  setAccessibleDescription(subtitleLine());
  setEnabled(entry_.disabledReason.isEmpty());
  setFocusPolicy(Qt::StrongFocus);
  // Hover makes Qt repaint when the pointer enters or leaves, which the underMouse test in
  // paintEvent relies on.
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // A reason may quote the description of the job that holds the model, so it is shown as written.
  if (!entry_.disabledReason.isEmpty()) setToolTip(plainToolTip(entry_.disabledReason));
  // The parent link hands the trailing widget's lifetime to this entry; there is no layout, so
  // resizeEvent places it.
  if (entry_.trailing) entry_.trailing->setParent(this);
}

QString MenuEntryItem::subtitleLine() const {
  return entry_.disabledReason.isEmpty() ? entry_.subtitle : entry_.disabledReason;
}

QFont MenuEntryItem::subtitleFont() const {
  QFont small = font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  return small;
}

QSize MenuEntryItem::sizeHint() const {
  int textWidth = fontMetrics().horizontalAdvance(entry_.label);
  const QString subtitle = subtitleLine();
  if (!subtitle.isEmpty()) textWidth = std::max(textWidth, QFontMetrics(subtitleFont()).horizontalAdvance(subtitle));
  int width = textLeft() + textWidth + kSidePadding;
  if (entry_.trailing) width += kTrailingGap + entry_.trailing->sizeHint().width();
  // A 100 px label without a trailing widget gives 48 + 100 + 16 = 164, raised to 200; a 600 px
  // label gives 664, cut to 480, and at that width paintEvent shortens the text to 416 px with an
  // ellipsis.
  return QSize(std::clamp(width, kMinWidth, kMaxWidth), kHeight);
}

void MenuEntryItem::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  if (!entry_.trailing) return;
  const QSize size = entry_.trailing->sizeHint();
  entry_.trailing->setGeometry(width() - kSidePadding - size.width(), (height() - size.height()) / 2, size.width(),
                               size.height());
}

void MenuEntryItem::keyPressEvent(QKeyEvent* event) {
  // These keys click at once on the press; Space and the rest stay with the base class.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void MenuEntryItem::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& pal = palette();
  if (isEnabled() && (underMouse() || hasFocus() || isDown())) {
    QColor highlight = pal.color(QPalette::Highlight);
    highlight.setAlpha(isDown() ? 56 : 32);
    painter.fillRect(rect(), highlight);
  }
  const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
  entry_.icon.paint(&painter, QRect(kSidePadding, (height() - kIconSize) / 2, kIconSize, kIconSize), Qt::AlignCenter,
                    mode);

  int right = width() - kSidePadding;
  if (entry_.trailing) right -= entry_.trailing->sizeHint().width() + kTrailingGap;
  const int textWidth = std::max(0, right - textLeft());
  QColor labelColor = pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
  if (entry_.destructive && isEnabled()) labelColor = errorColor(pal);

  const QString subtitle = subtitleLine();
  const QFontMetrics labelMetrics = fontMetrics();
  const QFontMetrics subtitleMetrics(subtitleFont());
  // Label and subtitle are centred as one block, 2 px apart: heights of 16 and 13 give 31, so the
  // text starts at (48 - 31) / 2 = 8.
  const int blockHeight = labelMetrics.height() + (subtitle.isEmpty() ? 0 : 2 + subtitleMetrics.height());
  const int top = (height() - blockHeight) / 2;
  painter.setPen(labelColor);
  painter.drawText(QRect(textLeft(), top, textWidth, labelMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   labelMetrics.elidedText(entry_.label, Qt::ElideRight, textWidth));
  if (subtitle.isEmpty()) return;
  painter.setFont(subtitleFont());
  painter.setPen(pal.color(QPalette::Active, QPalette::PlaceholderText));
  painter.drawText(QRect(textLeft(), top + labelMetrics.height() + 2, textWidth, subtitleMetrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, subtitleMetrics.elidedText(subtitle, Qt::ElideRight, textWidth));
}

} // namespace corvane
