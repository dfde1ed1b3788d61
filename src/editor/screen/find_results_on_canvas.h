#pragma once

#include "editor/screen/find_in_map_state.h"

#include <QSet>

#include <functional>
#include <optional>

namespace corvane {

// What the canvas shows of a find state, and what it writes back.
struct FindResultsOnCanvas {
  // The state with only the results laid out on the sheet; the selection follows its node, and the
  // first kept result is selected when the selected node was dropped.
  FindInMapState shown;
  // Set when results were dropped: the state the controller should take, like `shown` except that a
  // dropped selection becomes none (the user did not pick the first result).
  std::optional<FindInMapState> writtenBack;
  // The nodes marked as matches (every shown result while one is selected) and the current one.
  QSet<QString> matches;
  std::optional<QString> current;
};

// `positioned` tells whether a node has a place in the sheet's current layout.
FindResultsOnCanvas findResultsOnCanvas(const FindInMapState& state,
                                        const std::function<bool(const QString&)>& positioned);

} // namespace corvane
