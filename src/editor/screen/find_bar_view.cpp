#include "editor/screen/find_bar_view.h"

namespace corvane {

FindBarView findBarView(const FindInMapState& state, const EmbeddingProgress& progress) {
  FindBarView view;
  view.clearShown = !state.query.trimmed().isEmpty();
  if (state.hasResults())
    view.counter = QStringLiteral("%1/%2").arg(state.selectedIndex.value_or(-1) + 1).arg(state.results.size());
  view.stepEnabled = state.hasResults();
  view.busy = state.busy() || progress.working();
  view.statusShown = view.busy || state.message || state.error;
  if (view.busy && progress.total >= 1) view.progressValue = double(progress.done) / progress.total;

  // While the search works (or has results to show) the embedding progress speaks first; the
  // state's own message is the fallback either way.
  const QString progressMessage = progress.message.value_or(QString());
  const QString stateMessage = state.message.value_or(QString());
  const bool progressFirst = view.busy || state.hasResults();
  const QString& first = progressFirst ? progressMessage : stateMessage;
  const QString& second = progressFirst ? stateMessage : progressMessage;
  if (state.error)
    view.statusText = *state.error;
  else
    view.statusText = !first.isEmpty() ? first : second;
  view.statusIsError = state.error.has_value();

  view.detailsShown = progress.working();
  view.cancelShown = state.busy();
  return view;
}

} // namespace corvane
