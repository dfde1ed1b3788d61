/*
 * Reads a sheet's saved view in the constructor and writes later ones through a single-shot timer
 * that each change restarts. Nothing starts the timer until saving is enabled and unless there is
 * a store, so every path into the write has both.
 */
#include "view/canvas/saved_view_keeper.h"

#include "app/log/log.h"

namespace corvane {

SavedViewKeeper::SavedViewKeeper(MapViewStateStore* store, QString mapId, QString sheetId,
                                 std::function<std::optional<SavedView>()> currentView, QObject* parent)
    : QObject(parent),
      store_(store),
      mapId_(std::move(mapId)),
      sheetId_(std::move(sheetId)),
      currentView_(std::move(currentView)) {
  timer_.setSingleShot(true);
  timer_.setInterval(debounceMs);
  connect(&timer_, &QTimer::timeout, this, &SavedViewKeeper::save);
  if (!store_) {
    Log::warn(QStringLiteral("[map] the view cannot be remembered"));
    return;
  }
  try {
    savedAtStart_ = store_->readSavedView(mapId_, sheetId_);
  } catch (...) {
    Log::warn(QStringLiteral("[map] could not read the saved view"),
              {ErrorKindLogField(QStringLiteral("error"), std::current_exception())});
  }
}

void SavedViewKeeper::enableSaving() {
  savingEnabled_ = true;
  // Starts the timer at once, so the first applied view is saved even if the user never moves it.
  viewChanged();
}

void SavedViewKeeper::viewChanged() {
  if (savingEnabled_ && store_) timer_.start();
}

void SavedViewKeeper::saveIfPending() {
  if (!timer_.isActive()) return;
  // Stopped first, so the same change is not saved again when the timeout comes.
  timer_.stop();
  save();
}

void SavedViewKeeper::save() {
  // The view is fetched at the time of writing, so a burst of changes stores only the last one.
  const std::optional<SavedView> view = currentView_ ? currentView_() : std::nullopt;
  if (!view || !isValidSavedView(*view)) return;
  try {
    store_->saveViewRow(mapId_, sheetId_, *view);
  } catch (...) {
    Log::warn(QStringLiteral("[map] could not save the view"),
              {ErrorKindLogField(QStringLiteral("error"), std::current_exception())});
  }
}

} // namespace corvane
