/*
 * Makes empty and partly replaced documents, picks out one sheet's nodes or relations, and lets
 * nodes share their sheet's id string. The MapDocument methods return new values and leave the
 * document they are called on unchanged. SheetIdSharing is built once from a sheet list and then
 * applied node by node; it keeps a reference, so that list must outlive it and stay unchanged
 * meanwhile.
 */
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
  // With 3 of 10 nodes on the sheet, the count lets the copy reserve exactly 3 places; an empty
  // document matches 0 to 0 and returns its empty list.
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

// An absent list keeps the old one, while a present but empty list clears it.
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

namespace {
// Up to this many sheets a scan compares fewer strings than a hash of the id would read.
constexpr qsizetype kScannedSheets = 8;
} // namespace

SheetIdSharing::SheetIdSharing(const QList<MapSheet>& sheets) : sheets_(sheets) {
  // An empty index tells share to scan: 8 sheets leave it empty, 9 fill it.
  if (sheets.size() <= kScannedSheets) return;
  indexById_.reserve(sheets.size());
  for (qsizetype i = 0; i < sheets.size(); ++i) indexById_.insert(sheets[i].id, i);
}

void SheetIdSharing::share(MapNode& node) const {
  if (!indexById_.isEmpty()) {
    if (const auto found = indexById_.constFind(node.sheetId); found != indexById_.cend())
      node.sheetId = sheets_[*found].id;
    // The index holds every sheet's id, so an id not found names none of them and stays as it is.
    return;
  }
  for (const MapSheet& sheet : sheets_)
    if (node.sheetId == sheet.id) {
      // The text is equal already; the assignment makes the node refer to the sheet's string data
      // through QString's implicit sharing.
      node.sheetId = sheet.id;
      return;
    }
}

} // namespace corvane
