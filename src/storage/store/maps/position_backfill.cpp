#include "model/unpositioned_placement.h"
#include "storage/store/app_database.h"

namespace corvane {

int AppDatabase::backfillNodePositions(const QFont& baseTextStyle) {
  int placedCount = 0;
  for (const schema::DbMap& map : getAllMaps()) {
    const MapDocument document = loadMapDocument(map.id);
    // Nodes with AI contributions carry a badge, which changes their measured size.
    NodeMeasurer measurer(baseTextStyle, nodesWithAiContributions(map.id));
    const MapDocument placed = placeUnpositionedDocumentNodes(document, measurer);
    if (placed == document) continue;

    QSet<QString> unplaced;
    for (const MapNode& node : document.nodes)
      if (!node.hasPosition()) unplaced.insert(node.id);
    QHash<QString, NodePosition> positions;
    for (const MapNode& node : placed.nodes)
      if (unplaced.contains(node.id) && node.hasPosition()) positions.insert(node.id, {node.positionX, node.positionY});
    updateNodePositions(positions);
    placedCount += int(positions.size());
  }
  return placedCount;
}

} // namespace corvane
