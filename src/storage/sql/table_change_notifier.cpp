/*
 * Routes reported table changes to listeners, at once or after the open transaction levels have
 * committed. notify() widens a report and either delivers it or adds it to the innermost level;
 * commitLevel() moves a level's set into its parent, and the last commit delivers the union.
 */
#include "storage/sql/table_change_notifier.h"

namespace corvane::sql {

TableChangeNotifier::Subscription::~Subscription() {
  // The weak pointer lets a subscription outlive the notifier; a default-built or moved-from one
  // has nothing to erase.
  if (auto listeners = listeners_.lock()) listeners->erase(id_);
}

TableChangeNotifier::Subscription& TableChangeNotifier::Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    // The subscription being replaced ends here, so its listener cannot outlive its owner.
    if (auto listeners = listeners_.lock()) listeners->erase(id_);
    listeners_ = std::move(other.listeners_);
    id_ = other.id_;
    other.listeners_.reset();
  }
  return *this;
}

TableChangeNotifier::Subscription TableChangeNotifier::subscribe(Listener listener) {
  // Ids count up and key an ordered map, so listeners are called in the order they subscribed.
  const int id = nextId_++;
  listeners_->emplace(id, std::move(listener));
  return Subscription(listeners_, id);
}

TableChangeNotifier::Subscription TableChangeNotifier::subscribe(QSet<QString> tables, std::function<void()> onChange) {
  return subscribe([tables = std::move(tables), onChange = std::move(onChange)](const TableChanges& changes) {
    // Stops at the first match: a report naming two watched tables calls onChange once.
    for (const auto& change : changes)
      if (tables.contains(change.table)) return onChange();
  });
}

void TableChangeNotifier::notify(const TableChanges& changes) {
  if (changes.isEmpty()) return;
  // Widening happens before a report is held, so commitLevel() merges and delivers sets that are
  // already widened.
  TableChanges widened = widen_ ? widen_(changes) : changes;
  if (pending_.empty())
    deliver(widened);
  else
    pending_.back().unite(widened);
}

void TableChangeNotifier::beginLevel() { pending_.emplace_back(); }

void TableChangeNotifier::commitLevel() {
  // The level is taken off before delivery, so a listener that calls notify() after the outermost
  // commit finds no open level and is served at once.
  TableChanges done = std::move(pending_.back());
  pending_.pop_back();
  if (pending_.empty())
    deliver(done);
  else
    pending_.back().unite(done);
}

void TableChangeNotifier::rollbackLevel() { pending_.pop_back(); }

// Gives a set only while exactly one level is open; with none, or with a nested one, the result is
// empty.
TableChanges TableChangeNotifier::outermostChanges() const { return pending_.size() == 1 ? pending_.front() : TableChanges{}; }

void TableChangeNotifier::deliver(const TableChanges& changes) {
  if (changes.isEmpty()) return;
  // A listener may end its own or another subscription while it runs: call a snapshot, and skip
  // those that are gone by their turn.
  std::vector<int> ids;
  // A listener subscribed during this delivery is not in the snapshot and waits for the next
  // report.
  for (const auto& [id, _] : *listeners_) ids.push_back(id);
  for (int id : ids) {
    auto it = listeners_->find(id);
    if (it == listeners_->end()) continue;
    // Runs a copy, since a listener that ends its own subscription erases the stored function
    // while it is still executing.
    Listener listener = it->second;
    listener(changes);
  }
}

} // namespace corvane::sql
