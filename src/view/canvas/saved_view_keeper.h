#pragma once

#include "view/canvas/map_view_state_store.h"

#include <QObject>
#include <QTimer>

#include <functional>

namespace corvane {

// Remembers the view of one sheet: reads it once at start and saves it 500 ms after the view
// last changed, but only once the first view was applied, so that opening a map never writes
// the default view over the remembered one. Store failures are logged and never stop the canvas.
class SavedViewKeeper : public QObject {
  Q_OBJECT
 public:
  static constexpr int debounceMs = 500;

  // `store` may be null: then nothing is read or written.
  SavedViewKeeper(MapViewStateStore* store, QString mapId, QString sheetId,
                  std::function<std::optional<SavedView>()> currentView, QObject* parent = nullptr);

  // The row read at start (none when absent, unreadable or without a store).
  const std::optional<SavedView>& savedAtStart() const { return savedAtStart_; }

  // Called after the first view was applied: from now on changes are saved.
  void enableSaving();
  bool savingEnabled() const { return savingEnabled_; }
  // Restarts the debounce.
  void viewChanged();
  bool savePending() const { return timer_.isActive(); }
  // A pending save is written now: the view is about to go.
  void saveIfPending();

 private:
  void save();

  MapViewStateStore* store_;
  QString mapId_;
  QString sheetId_;
  std::function<std::optional<SavedView>()> currentView_;
  std::optional<SavedView> savedAtStart_;
  bool savingEnabled_ = false;
  QTimer timer_;
};

} // namespace corvane
