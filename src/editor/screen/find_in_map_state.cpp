/*
 * Implements the state value: reading the selected node id with a range check, and building a
 * changed copy.
 */
#include "editor/screen/find_in_map_state.h"

namespace corvane {

std::optional<QString> FindInMapState::selectedResult() const {
  if (!selectedIndex || *selectedIndex < 0 || *selectedIndex >= results.size()) return std::nullopt;
  return results.at(*selectedIndex);
}

FindInMapState FindInMapState::copyWith(const FindInMapStateChanges& changes) const {
  FindInMapState next;
  next.query = changes.query.value_or(query);
  next.results = changes.results.value_or(results);
  // The nullable fields use appliedTo because value_or could not tell a field left out from one
  // being cleared. An explicit nullopt removes the selection, while an omitted change keeps it.
  next.selectedIndex = changes.selectedIndex.appliedTo(selectedIndex);
  next.searching = changes.searching.value_or(searching);
  next.indexing = changes.indexing.value_or(indexing);
  next.progress = changes.progress.value_or(progress);
  next.done = changes.done.value_or(done);
  next.total = changes.total.value_or(total);
  next.message = changes.message.appliedTo(message);
  next.error = changes.error.appliedTo(error);
  return next;
}

} // namespace corvane
