/*
 * Keeps the pending batch, sheet marks and write numbers of each map in step, and calls the
 * listeners after a change. All maps share one rising counter, so a later write has the higher
 * number.
 */
#include "model/commands/ai_change_markers.h"

namespace corvane {

void AiChangeMarkers::setPending(const QString& mapId, EditCommandPtr batch, QHash<QString, SheetMarks> sheets) {
  batches_.insert(mapId, std::move(batch));
  QHash<QString, quint64>& writes = writes_[mapId];
  writes.clear();
  for (auto it = sheets.cbegin(); it != sheets.cend(); ++it) writes.insert(it.key(), ++lastWrite_);
  sheets_.insert(mapId, std::move(sheets));
  notify(mapId);
}

quint64 AiChangeMarkers::setSheetNodeIds(const QString& mapId, const QString& sheetId, QSet<QString> nodeIds) {
  sheets_[mapId][sheetId].nodeIds = std::move(nodeIds);
  const quint64 write = ++lastWrite_;
  writes_[mapId].insert(sheetId, write);
  notify(mapId);
  return write;
}

AiChangeMarkers::SheetMarks AiChangeMarkers::sheetMarks(const QString& mapId, const QString& sheetId) const {
  return sheets_.value(mapId).value(sheetId);
}

void AiChangeMarkers::clear(const QString& mapId) {
  // Kept in a flag so that both removals run; joining the calls with || could skip the second.
  // Clearing a map that holds nothing notifies nobody.
  const bool had = batches_.remove(mapId) > 0;
  writes_.remove(mapId);
  if (sheets_.remove(mapId) > 0 || had) notify(mapId);
}

int AiChangeMarkers::addListener(Listener listener) {
  listeners_.append({nextListenerId_, std::move(listener)});
  return nextListenerId_++;
}

void AiChangeMarkers::removeListener(int id) {
  listeners_.removeIf([id](const auto& entry) { return entry.first == id; });
}

void AiChangeMarkers::notify(const QString& mapId) {
  // Loops over a copy, so a listener may add or remove listeners while it is being called.
  const auto listeners = listeners_;
  for (const auto& entry : listeners) entry.second(mapId);
}

} // namespace corvane
