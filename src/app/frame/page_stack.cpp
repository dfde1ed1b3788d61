/*
 * Keeps pages in a QStackedWidget where index 0 is the base and the last index is the newest page.
 * `push` appends and `pop` removes from the end, so insertion order is the way back. A titled page
 * is wrapped with its bar in a frame, and the frame is what gets stacked and deleted.
 */
#include "app/frame/page_stack.h"

#include "app/frame/plain_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

PageStack::PageStack(QWidget* base, QWidget* parent) : QStackedWidget(parent) {
  setObjectName(QStringLiteral("page_stack"));
  addWidget(base);
}

void PageStack::push(QWidget* page, const QString& title) {
  if (title.isEmpty()) {
    addWidget(page);
    setCurrentWidget(page);
    return;
  }
  auto* frame = new QWidget;
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("page_top_bar"));
  bar->setMinimumHeight(56);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 4, 16, 4);
  auto* back = new QToolButton;
  back->setObjectName(QStringLiteral("page_back"));
  back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  back->setToolTip(QStringLiteral("Back"));
  back->setAutoRaise(true);
  connect(back, &QToolButton::clicked, this, &PageStack::pop);
  row->addWidget(back);
  auto* heading = plainLabel(title);
  heading->setObjectName(QStringLiteral("page_title"));
  QFont font = heading->font();
  font.setPointSizeF(font.pointSizeF() * 1.3);
  heading->setFont(font);
  row->addWidget(heading, 1);
  column->addWidget(bar);
  column->addWidget(page, 1);
  addWidget(frame);
  setCurrentWidget(frame);
}

void PageStack::pop() {
  // The base is never popped.
  if (count() <= 1) return;
  QWidget* top = widget(count() - 1);
  // removeWidget only takes the page out of the stack, without deleting it. The deletion is
  // deferred because the back button whose click led here may live inside that page.
  removeWidget(top);
  top->deleteLater();
  setCurrentIndex(count() - 1);
}

PageStack* PageStack::of(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* stack = qobject_cast<PageStack*>(w)) return stack;
  }
  return nullptr;
}

void PageStack::pushFrom(QWidget* from, QWidget* page, const QString& title) {
  if (auto* stack = of(from)) {
    stack->push(page, title);
    return;
  }
  // No stack owns the page here, so closing its window has to delete it.
  page->setAttribute(Qt::WA_DeleteOnClose);
  page->setWindowTitle(title);
  page->resize(800, 600);
  page->show();
}

} // namespace corvane
