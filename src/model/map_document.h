#pragma once

#include "model/map_display_options.h"
#include "model/map_enums.h"
#include "model/map_node.h"
#include "model/map_records.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace corvane {

namespace schema {
struct DbMap;
struct MapsCompanion;
} // namespace schema

// The rows of one map as the store reads them: sheets by display order, nodes by origin id,
// relations and boundaries sheet by sheet.
struct MapDocumentRows;

// One whole mind map as held in memory. Nothing edits a document in place: edits write rows and
// the document is loaded again; code that needs a changed document without a reload builds a
// copy.
struct MapDocument {
  QString id;
  QString title;
  SourceFormat sourceFormat = SourceFormat::native;
  QDateTime createdAt;
  QDateTime modifiedAt;
  std::optional<QDateTime> lastOpened;
  QList<MapSheet> sheets;            // ascending display order
  QList<MapNode> nodes;              // all sheets, ascending origin id
  QList<MapRelation> relations;      // sheet by sheet
  QList<NamedStyle> namedStyles;
  QList<MapBoundary> boundaries;     // sheet by sheet
  MapDisplayOptions displayOptions;

  // No sheets or rows, times at the epoch: what a map reads as once the database is closed.
  static MapDocument empty(const QString& mapId);

  QList<MapNode> nodesOnSheet(const QString& sheetId) const;
  QList<MapRelation> relationsOnSheet(const QString& sheetId) const;

  // A copy with the given lists in place of the old ones; the map's own fields are kept.
  MapDocument copyWith(QList<MapNode> nodes, std::optional<QList<MapSheet>> sheets = std::nullopt,
                       std::optional<QList<MapRelation>> relations = std::nullopt,
                       std::optional<QList<NamedStyle>> namedStyles = std::nullopt,
                       std::optional<QList<MapBoundary>> boundaries = std::nullopt) const;

  // Throws a FormatException when any JSON column cannot be decoded: no partial document is built.
  static MapDocument fromRows(const MapDocumentRows& rows);
  // The map's own columns (without the revision stamp and the sharing columns).
  schema::MapsCompanion toRow() const;

  bool operator==(const MapDocument&) const = default;
};

// Points each node's sheet id at the string of the sheet it names, where one of the sheets does: a
// walk over a sheet's nodes then tells them apart without reading each node's own copy of the id.
// Only reads once made, so several threads may share nodes at once.
class SheetIdSharing {
 public:
  explicit SheetIdSharing(const QList<MapSheet>& sheets);
  void share(MapNode& node) const;

 private:
  const QList<MapSheet>& sheets_;
  // By id, for a map of many sheets: a scan of every sheet per node would cost nodes times sheets.
  QHash<QString, qsizetype> indexById_;
};

} // namespace corvane
