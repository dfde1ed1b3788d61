#pragma once

#include "articles/search/embedding_progress.h"
#include "editor/screen/find_in_map_state.h"

#include <optional>

namespace corvane {

// What the find bar shows for a find state and the application's embedding progress.
struct FindBarView {
  bool clearShown = false;             // the query is not blank
  QString counter;                     // "2/5"; empty without results
  bool stepEnabled = false;            // previous and next
  bool statusShown = false;            // the second row
  bool busy = false;                   // the progress bar runs
  std::optional<double> progressValue; // done / total of the embedding
                                       // progress; none: runs without a value
  QString statusText;
  bool statusIsError = false;
  bool detailsShown = false; // the embedding progress is preparing, indexing or ranking
  bool cancelShown = false;  // searching or indexing

  bool operator==(const FindBarView&) const = default;
};

FindBarView findBarView(const FindInMapState& state, const EmbeddingProgress& progress);

} // namespace corvane
