#pragma once

#include "model/map_display_options.h"
#include "model/map_enums.h"
#include "model/map_node.h"
#include "model/map_records.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace corvane {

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

  bool operator==(const MapDocument&) const = default;
};

} // namespace corvane
