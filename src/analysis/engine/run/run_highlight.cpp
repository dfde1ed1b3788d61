/*
 * Builds a callback that sets or clears one sheet's changed nodes, comparing write numbers to see
 * whether the markers are still its own.
 */
#include "analysis/engine/run/run_highlight.h"

#include "model/commands/ai_change_markers.h"

#include <memory>
#include <utility>

namespace corvane {

std::function<void(const QSet<QString>&)> runHighlight(AiChangeMarkers& markers, QString mapId, QString sheetId) {
  // Shared so that copies of the returned function agree on the last write; 0 means none yet.
  auto lastWrite = std::make_shared<quint64>(0);
  return [&markers, mapId = std::move(mapId), sheetId = std::move(sheetId), lastWrite](const QSet<QString>& nodeIds) {
    if (!nodeIds.isEmpty()) {
      *lastWrite = markers.setSheetNodeIds(mapId, sheetId, nodeIds);
      return;
    }
    const bool stillOurs = *lastWrite != 0 && markers.sheetNodesWrite(mapId, sheetId) == *lastWrite;
    if (stillOurs && !markers.sheetMarks(mapId, sheetId).nodeIds.isEmpty())
      *lastWrite = markers.setSheetNodeIds(mapId, sheetId, {});
  };
}

} // namespace corvane
