/*
 * Breaks items into rows and places them through one routine, arrange, which heightForWidth runs
 * as a measurement and setGeometry runs to move the items. Sharing it keeps the reported height in
 * line with the real wrapping. Items that report themselves empty are skipped in measuring and
 * placing alike.
 */
#include "app/frame/flow_layout.h"

#include <QWidget>

namespace corvane {

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing, Qt::Alignment alignment)
    : QLayout(parent), horizontalSpacing_(horizontalSpacing), verticalSpacing_(verticalSpacing), alignment_(alignment) {}

// The layout owns its items until takeAt hands one to the caller, who must then delete it.
FlowLayout::~FlowLayout() { qDeleteAll(items_); }

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
  // Null past the end is what stops the usual loop that takes items until none is left.
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

QSize FlowLayout::minimumSize() const {
  QSize size;
  for (const auto* item : items_) {
    // The widest and tallest single minimum is enough, because in a narrow layout each item can
    // have a row of its own.
    if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
  }
  const auto m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
  int width = 0, height = 0;
  for (const auto* item : items_) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    // The preferred width puts all items in one row, with spacing only between them.
    width += hint.width() + (width > 0 ? horizontalSpacing_ : 0);
    height = std::max(height, hint.height());
  }
  const auto m = contentsMargins();
  return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
  const auto m = contentsMargins();
  const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
  // Rows first, then their placement: right alignment needs each row's width.
  QList<QList<QLayoutItem*>> rows(1);
  int rowWidth = 0;
  for (auto* item : items_) {
    // A hidden button takes no place in its row.
    if (item->isEmpty()) continue;
    const int w = item->sizeHint().width();
    // The first item of a row never wraps, so one wider than the area still gets placed. In a
    // width of 100 with spacing 10, items of 40 and 40 take 90, and a third of 30 would need 130,
    // so it opens a new row.
    if (!rows.last().isEmpty() && rowWidth + horizontalSpacing_ + w > area.width()) {
      rows.append(QList<QLayoutItem*>());
      rowWidth = 0;
    }
    rowWidth += (rows.last().isEmpty() ? 0 : horizontalSpacing_) + w;
    rows.last().append(item);
  }
  int y = area.top();
  for (const auto& row : rows) {
    if (row.isEmpty()) continue;
    int width = 0, height = 0;
    for (const auto* item : row) {
      width += item->sizeHint().width() + (width > 0 ? horizontalSpacing_ : 0);
      height = std::max(height, item->sizeHint().height());
    }
    // QRect::right() is the last column inside the area, one less than left plus width, hence the
    // + 1.
    int x = alignment_.testFlag(Qt::AlignRight) ? area.right() + 1 - width : area.left();
    for (auto* item : row) {
      const QSize hint = item->sizeHint();
      // Centres lower items vertically in their row.
      if (apply) item->setGeometry(QRect(QPoint(x, y + (height - hint.height()) / 2), hint));
      x += hint.width() + horizontalSpacing_;
    }
    y += height + verticalSpacing_;
  }
  // Takes off the spacing added after the last row: rows of 20 and 30 with spacing 5 and no
  // margins bring y to 60, and the result is 55.
  return y - verticalSpacing_ - rect.top() + m.bottom();
}

} // namespace corvane
