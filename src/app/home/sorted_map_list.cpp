/*
 * Follows the store's map list and the chosen sort, and announces new states through one signal. A
 * list change goes through scheduleRead to readNow, a sort change straight to resort. The rows
 * stay in read_ as the store gave them, so a re-sort needs no store access.
 */
#include "app/home/sorted_map_list.h"

#include "app/home/map_sort_order.h"
#include "app/log/app_error.h"
#include "storage/store/maps/map_list_provider.h"

#include <QTimer>

namespace corvane {

SortedMapList::SortedMapList(MapListProvider& source, MapSortNotifier& sort, QObject* parent)
    : QObject(parent), source_(source), sort_(sort) {
  connect(&source_, &MapListProvider::changed, this, &SortedMapList::scheduleRead);
  connect(&sort_, &MapSortNotifier::changed, this, &SortedMapList::resort);
  scheduleRead();
}

QList<QString> SortedMapList::ids() const {
  QList<QString> ids;
  ids.reserve(sorted_.size());
  for (const auto& map : sorted_) ids.append(map.id);
  return ids;
}

void SortedMapList::scheduleRead() {
  const bool wasLoading = state_ == State::loading;
  state_ = State::loading;
  if (!readScheduled_) {
    readScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
      // A direct readNow in the meantime has cleared the flag, and this timer then has nothing
      // left to do.
      if (readScheduled_) readNow();
    });
  }
  if (!wasLoading) emit changed();
}

void SortedMapList::readNow() {
  readScheduled_ = false;
  try {
    read_ = source_.maps();
    sorted_ = sortedMaps(read_, sort_.value());
    errorText_.clear();
    state_ = State::data;
  } catch (...) {
    read_.clear();
    sorted_.clear();
    errorText_ = corvane::errorText(std::current_exception());
    state_ = State::error;
  }
  emit changed();
}

void SortedMapList::resort() {
  // While loading there is nothing to sort, and the coming read takes the current sort itself.
  if (state_ != State::data) return;
  sorted_ = sortedMaps(read_, sort_.value());
  emit changed();
}

} // namespace corvane
