/*
 * Filters the results down to the placed nodes, then derives the marks from the filtered state.
 * When no result is dropped, the input state is shown as it is and nothing is written back.
 */
#include "editor/screen/find_results_on_canvas.h"

namespace corvane {

FindResultsOnCanvas findResultsOnCanvas(const FindInMapState& state,
                                        const std::function<bool(const QString&)>& positioned) {
  FindResultsOnCanvas out{state, std::nullopt, {}, std::nullopt};
  QStringList kept;
  for (const QString& id : state.results)
    if (positioned(id)) kept.append(id);
  if (kept.size() != state.results.size()) {
    const std::optional<QString> selected = state.selectedResult();
    const qsizetype followed = selected ? kept.indexOf(*selected) : -1;
    const std::optional<int> index = followed >= 0 ? std::optional(int(followed)) : std::nullopt;
    out.writtenBack = state.copyWith({.results = kept, .selectedIndex = index});
    // If b is selected in a, b, c and has no place, a and c remain: the written state has no
    // selection, while the shown one selects a.
    const bool selectionDropped = selected && !index;
    out.shown =
        selectionDropped && !kept.isEmpty() ? out.writtenBack->copyWith({.selectedIndex = 0}) : *out.writtenBack;
  }
  if (const auto current = out.shown.selectedResult()) {
    out.matches = QSet<QString>(out.shown.results.cbegin(), out.shown.results.cend());
    out.current = current;
  }
  return out;
}

} // namespace corvane
