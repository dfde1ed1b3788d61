#include "model/map_document.h"

#include <algorithm>

namespace corvane {

MapDocument MapDocument::empty(const QString& mapId) {
  MapDocument document;
  document.id = mapId;
  document.createdAt = QDateTime::fromMSecsSinceEpoch(0);
  document.modifiedAt = QDateTime::fromMSecsSinceEpoch(0);
  return document;
}

QList<MapNode> MapDocument::nodesOnSheet(const QString& sheetId) const {
  const auto count = std::count_if(nodes.begin(), nodes.end(), [&](const MapNode& node) { return node.sheetId == sheetId; });
  // A map of one sheet shares its list instead of copying every node.
  if (count == nodes.size()) return nodes;
  QList<MapNode> result;
  result.reserve(count);
  for (const MapNode& node : nodes) {
    if (node.sheetId == sheetId) result.append(node);
  }
  return result;
}

QList<MapRelation> MapDocument::relationsOnSheet(const QString& sheetId) const {
  QList<MapRelation> result;
  for (const MapRelation& relation : relations) {
    if (relation.sheetId == sheetId) result.append(relation);
  }
  return result;
}

MapDocument MapDocument::copyWith(QList<MapNode> newNodes, std::optional<QList<MapSheet>> newSheets,
                                  std::optional<QList<MapRelation>> newRelations,
                                  std::optional<QList<NamedStyle>> newNamedStyles,
                                  std::optional<QList<MapBoundary>> newBoundaries) const {
  MapDocument copy = *this;
  copy.nodes = std::move(newNodes);
  if (newSheets) copy.sheets = std::move(*newSheets);
  if (newRelations) copy.relations = std::move(*newRelations);
  if (newNamedStyles) copy.namedStyles = std::move(*newNamedStyles);
  if (newBoundaries) copy.boundaries = std::move(*newBoundaries);
  return copy;
}

void shareSheetId(MapNode& node, const QList<MapSheet>& sheets) {
  for (const MapSheet& sheet : sheets)
    if (node.sheetId == sheet.id) {
      node.sheetId = sheet.id;
      return;
    }
}

} // namespace corvane
