/*
 * Shows a column of entries in a scroll area and reports the chosen key to a waiting coroutine. A
 * click stores the key and closes the popup; hiding then marks the shared outcome closed and
 * queues the wake-up of its waiters. The outcome is held by shared pointer so that it outlives the
 * popup. Its closed flag is never reset, so one popup object serves one opening, and entries are
 * added before it is shown because its size is computed then.
 */
#include "editor/screen/ui/entry_popup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

EntryPopup::EntryPopup(QWidget* parent)
    : QFrame(parent, Qt::Popup), scroller_(new QScrollArea(this)), column_(new QVBoxLayout(new QWidget)) {
  // A plain one-pixel border, so that the popup's size is known before the style is applied.
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  setForegroundRole(QPalette::Mid);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  column_->setContentsMargins(0, 8, 0, 8);
  column_->setSpacing(0);
  scroller_->setWidget(column_->parentWidget());
  scroller_->setWidgetResizable(true);
  scroller_->setFrameShape(QFrame::NoFrame);
  scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller_->setFocusPolicy(Qt::NoFocus);
  scroller_->viewport()->setBackgroundRole(QPalette::Base);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroller_);
}

EntryPopup::~EntryPopup() {
  // A popup destroyed without having been hidden must still release its waiters; they get no key,
  // and closed() is not emitted.
  if (!outcome_->closed) finish();
}

MenuEntryItem* EntryPopup::addEntry(MenuEntry entry) {
  auto* item = new MenuEntryItem(std::move(entry), column_->parentWidget());
  connect(item, &QAbstractButton::clicked, this, [this, item] {
    if (outcome_->closed) return;
    // The key must be stored before close(), since hiding the popup completes the outcome.
    outcome_->key = item->key();
    close();
  });
  // Buttons handle the arrow keys themselves, so the filter catches them first and sends them to
  // moveFocus.
  item->installEventFilter(this);
  items_.append(item);
  column_->addWidget(item);
  return item;
}

void EntryPopup::addDivider() {
  auto* line = new QFrame(column_->parentWidget());
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setForegroundRole(QPalette::Mid);
  line->setFixedHeight(1);
  column_->addSpacing(4);
  column_->addWidget(line);
  column_->addSpacing(4);
}

void EntryPopup::popup(QPoint globalPos, Opening opening) {
  const QScreen* screen = QGuiApplication::screenAt(globalPos);
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(globalPos, QSize(4096, 4096));
  const QSize content = column_->parentWidget()->sizeHint();
  const int frame = 2 * lineWidth();
  const int fullHeight = content.height() + frame;
  // Leaves 16 pixels of the screen free but keeps room for one entry. With 800 available, 900 of
  // content and a frame of 2, the popup is 784 high instead of 902, and the width grows by the
  // scroll bar so that it does not cover the entries.
  const int shownHeight = std::min(fullHeight, std::max(MenuEntryItem::kHeight, area.height() - 16));
  const int scrollBar = shownHeight < fullHeight ? scroller_->verticalScrollBar()->sizeHint().width() : 0;
  resize(content.width() + frame + scrollBar, shownHeight);

  QPoint place = opening == Opening::below ? globalPos : globalPos - QPoint(0, height());
  if (place.x() + width() > area.right()) place.setX(area.right() - width());
  // A popup that would run past the bottom flips to above the point; the clamps below then keep
  // its top left corner on the screen even when it fits on neither side.
  if (place.y() + height() > area.bottom()) place.setY(globalPos.y() - height());
  place.setX(std::max(place.x(), area.left()));
  place.setY(std::clamp(place.y(), area.top(), std::max(area.top(), area.bottom() - height())));
  move(place);
  show();
  setFocus(Qt::PopupFocusReason);
  emit opened();
}

QCoro::Task<std::optional<QString>> EntryPopup::choose(QPoint globalPos, Opening opening) {
  // Holds its own reference, because the popup may be destroyed during the wait.
  const std::shared_ptr<Outcome> outcome = outcome_;
  popup(globalPos, opening);
  // A slot on opened() may already have closed the popup, and then there is nothing to wait for.
  if (!outcome->closed) co_await outcome->waiters.wait();
  std::optional<QString> key = outcome->key;
  co_return key;
}

bool EntryPopup::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
      moveFocus(key == Qt::Key_Down);
      return true;
    }
  }
  return QFrame::eventFilter(watched, event);
}

void EntryPopup::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape: close(); return;
    case Qt::Key_Down:
    case Qt::Key_Up: moveFocus(event->key() == Qt::Key_Down); return;
    default: QFrame::keyPressEvent(event);
  }
}

void EntryPopup::moveFocus(bool down) {
  const int count = int(items_.size());
  const int current = int(items_.indexOf(qobject_cast<MenuEntryItem*>(focusWidget())));
  for (int step = 1; step <= count; ++step) {
    // With no entry focused, the start lies just outside the list: of three entries, Down begins
    // at -1 and reaches 0, Up begins at 3 and reaches 2. The double modulo wraps negative
    // positions, so Up from 0 gives 2. An empty list skips the loop and its division by zero.
    const int start = current < 0 ? (down ? -1 : count) : current;
    MenuEntryItem* item = items_[((start + (down ? step : -step)) % count + count) % count];
    if (!item->isEnabled()) continue;
    item->setFocus(Qt::TabFocusReason);
    scroller_->ensureWidgetVisible(item);
    return;
  }
}

void EntryPopup::hideEvent(QHideEvent* event) {
  QFrame::hideEvent(event);
  if (outcome_->closed) return;
  finish();
  emit closed();
}

void EntryPopup::finish() {
  outcome_->closed = true;
  // The call is queued on the application object with a copy of the outcome, so it still runs
  // after the popup is gone.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [outcome = outcome_] { outcome->waiters.wakeAll(); }, Qt::QueuedConnection);
}

} // namespace corvane
