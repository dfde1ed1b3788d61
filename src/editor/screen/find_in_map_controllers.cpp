/*
 * Keeps one shared controller for each map and sheet pair and disposes it whenever it leaves the
 * table. Disposal matters because a waiting run holds its own shared pointer: dropping the table's
 * pointer alone would leave that search current and still reporting.
 */
#include "editor/screen/find_in_map_controllers.h"

namespace corvane {

FindInMapControllers::FindInMapControllers(SemanticSearchFactory searches, SheetNodesSource nodes,
                                           EmbeddingProgressNotifier& progress)
    : searches_(std::move(searches)), nodes_(std::move(nodes)), progress_(progress) {}

FindInMapControllers::~FindInMapControllers() {
  for (const auto& controller : std::as_const(controllers_)) controller->dispose();
}

FindInMapController& FindInMapControllers::controller(const QString& mapId, const QString& sheetId) {
  auto& held = controllers_[Key(mapId, sheetId)];
  // The lookup above inserts a null pointer for a new pair, which is filled here on first use.
  if (!held) held = std::make_shared<FindInMapController>(mapId, sheetId, searches_(mapId, sheetId), nodes_, progress_);
  return *held;
}

FindInMapController* FindInMapControllers::existing(const QString& mapId, const QString& sheetId) const {
  // Unlike operator[], value() adds no entry for an unknown pair.
  return controllers_.value(Key(mapId, sheetId)).get();
}

void FindInMapControllers::release(const QString& mapId, const QString& sheetId) {
  if (const auto held = controllers_.take(Key(mapId, sheetId))) held->dispose();
}

void FindInMapControllers::releaseMap(const QString& mapId) {
  for (auto it = controllers_.begin(); it != controllers_.end();) {
    if (it.key().first == mapId) {
      it.value()->dispose();
      it = controllers_.erase(it);
    } else {
      ++it;
    }
  }
}

} // namespace corvane
