/*
 * Carries a filed place through the reshapes noted since, for one id when it is read or for all
 * entries once the notes reach kMaxNoted.
 */
#include "storage/store/maps/node_place_table.h"

#include <algorithm>

namespace corvane {

qsizetype NodePlaceTable::Reshape::placeAfter(qsizetype at) const {
  const qsizetype kept = at - (std::lower_bound(removed.begin(), removed.end(), at) - removed.begin());
  // With removed {1} and keptBefore {2}, an entry at 3 drops to 2, then the insertion after two
  // kept entries moves it back to 3.
  return kept + (std::upper_bound(keptBefore.begin(), keptBefore.end(), kept) - keptBefore.begin());
}

std::optional<qsizetype> NodePlaceTable::place(const QString& id) const {
  const auto found = filed_.constFind(id);
  if (found == filed_.cend()) return std::nullopt;
  qsizetype at = found->place;
  for (size_t k = found->noted; k < noted_.size(); ++k) at = noted_[k].placeAfter(at);
  return at;
}

void NodePlaceTable::reshape(Reshape change) {
  if (change.removed.empty() && change.keptBefore.empty()) return;
  noted_.push_back(std::move(change));
  if (noted_.size() < kMaxNoted) return;
  for (Filed& entry : filed_) {
    for (size_t k = entry.noted; k < noted_.size(); ++k) entry.place = noted_[k].placeAfter(entry.place);
    entry.noted = 0;
  }
  noted_.clear();
}

} // namespace corvane
