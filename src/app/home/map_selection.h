#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace corvane {

// The home screen's selection mode: absent `selected` means the mode is off; `anchor` is where a
// Shift range starts. The set is never pruned when the list changes.
struct MapSelection {
  std::optional<QSet<QString>> selected;
  std::optional<QString> anchor;

  bool active() const { return selected.has_value(); }
  qsizetype count() const { return selected ? selected->size() : 0; }
  bool contains(const QString& id) const { return selected && selected->contains(id); }

  // Starts the mode with `id` alone (or nothing) selected; the anchor becomes `id`.
  void enterSelection(const std::optional<QString>& id = std::nullopt);
  // Flips `id` and makes it the anchor; nothing outside the mode.
  void toggleSelection(const QString& id);
  // Adds every listed map from the anchor to `clicked` (both included) and moves the anchor
  // there; acts as a toggle when the mode is off or either end is not listed.
  void selectRange(const QString& clicked, const QList<QString>& listedIds);
  void selectAll(const QList<QString>& listedIds);
  void deselectAll();
  void clearSelection();

  // Every listed map is selected; an empty list never is.
  bool allSelected(const QList<QString>& listedIds) const;
  // The selected ids among the listed ones, in list order.
  QList<QString> selectedInOrder(const QList<QString>& listedIds) const;
};

// Keys held during a click on a row.
struct ClickModifiers {
  bool shift = false;
  bool control = false;  // Control or Meta
};

enum class RowClickAction { open, toggle, rangeSelect, enterSelection };

// What a click on a row does. Modifiers count only where the platform starts selection from a
// click (`desktop`).
RowClickAction rowClickAction(bool desktop, bool selecting, ClickModifiers modifiers);

} // namespace corvane
