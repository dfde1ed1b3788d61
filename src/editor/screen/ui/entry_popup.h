#pragma once

#include "editor/screen/ui/menu_entry.h"
#include "storage/store/coroutine_waiters.h"

#include <QCoroTask>
#include <QFrame>
#include <QPoint>
#include <QString>

#include <memory>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace corvane {

// A popup list of menu entries and dividers. It closes when an entry is chosen, on Escape or on a click
// outside, and tells which entry was chosen, if any.
class EntryPopup : public QFrame {
  Q_OBJECT

 public:
  // Where the popup opens from the given point: its top left corner there, or its bottom left.
  enum class Opening { below, above };

  explicit EntryPopup(QWidget* parent);
  ~EntryPopup() override;

  MenuEntryItem* addEntry(MenuEntry entry);
  void addDivider();

  // Shows the popup at `globalPos`, moved to stay on the screen and, when taller than the screen, scrolled.
  void popup(QPoint globalPos, Opening opening = Opening::below);
  // Shows the popup and completes once it has closed (or was destroyed): the chosen key or none. Does not
  // touch the popup after it closed, so the popup may be gone by then.
  QCoro::Task<std::optional<QString>> choose(QPoint globalPos, Opening opening = Opening::below);

 signals:
  void opened();
  void closed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  struct Outcome {
    std::optional<QString> key;
    bool closed = false;
    CoroutineWaiters waiters;
  };

  // Marks the popup closed and wakes its waiters from the event loop, never from inside the hide or the
  // destruction of the popup.
  void finish();

  // Moves the focus to the next (or previous) enabled entry, round the end, and scrolls it into view.
  void moveFocus(bool down);

  QList<MenuEntryItem*> items_;
  QScrollArea* scroller_;
  QVBoxLayout* column_;
  std::shared_ptr<Outcome> outcome_ = std::make_shared<Outcome>();
};

} // namespace corvane
