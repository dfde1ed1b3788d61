/*
 * Changes a set of map ids and an anchor in answer to clicks, and decides which change a click
 * calls for. An empty set still means the mode is on, which is how deselectAll differs from
 * clearSelection. The listed ids are passed in with each call, since no list is kept here.
 */
#include "app/home/map_selection.h"

#include <algorithm>

namespace corvane {

void MapSelection::enterSelection(const std::optional<QString>& id) {
  selected = QSet<QString>();
  if (id) selected->insert(*id);
  anchor = id;
}

void MapSelection::toggleSelection(const QString& id) {
  if (!selected) return;
  // remove returns false when the id was not in the set, and that is the case in which it has to
  // be added.
  if (!selected->remove(id)) selected->insert(id);
  anchor = id;
}

void MapSelection::selectRange(const QString& clicked, const QList<QString>& listedIds) {
  const qsizetype from = anchor ? listedIds.indexOf(*anchor) : -1;
  const qsizetype to = listedIds.indexOf(clicked);
  if (!selected || from < 0 || to < 0) {
    toggleSelection(clicked);
    return;
  }
  // The anchor may lie below the clicked row: anchor at 4 and click at 1 adds rows 1 to 4.
  for (qsizetype i = std::min(from, to); i <= std::max(from, to); ++i) selected->insert(listedIds[i]);
  anchor = clicked;
}

void MapSelection::selectAll(const QList<QString>& listedIds) { selected = QSet<QString>(listedIds.begin(), listedIds.end()); }

void MapSelection::deselectAll() { selected = QSet<QString>(); }

void MapSelection::clearSelection() { selected.reset(); }

bool MapSelection::allSelected(const QList<QString>& listedIds) const {
  if (!selected || listedIds.isEmpty()) return false;
  return std::all_of(listedIds.begin(), listedIds.end(), [this](const QString& id) { return selected->contains(id); });
}

QList<QString> MapSelection::selectedInOrder(const QList<QString>& listedIds) const {
  QList<QString> ids;
  for (const QString& id : listedIds) {
    if (contains(id)) ids.append(id);
  }
  return ids;
}

RowClickAction rowClickAction(bool desktop, bool selecting, ClickModifiers modifiers) {
  const bool modified = modifiers.shift || modifiers.control;
  if (!desktop || !modified) return selecting ? RowClickAction::toggle : RowClickAction::open;
  if (!selecting) return RowClickAction::enterSelection;
  // Shift wins when Control is held as well.
  return modifiers.shift ? RowClickAction::rangeSelect : RowClickAction::toggle;
}

} // namespace corvane
