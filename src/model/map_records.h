#pragma once

#include "model/connector_styles.h"
#include "model/json_members.h"
#include "model/node_style.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

namespace schema {
struct DbSheet;
struct SheetsCompanion;
struct DbEdge;
struct EdgesCompanion;
struct DbBoundary;
struct BoundariesCompanion;
struct DbNamedStyle;
struct NamedStylesCompanion;
} // namespace schema

// The sheet-level records of a map document besides its nodes. Each reads from its row record
// (throwing a FormatException for a JSON column it cannot decode) and writes back a companion
// with every column but the revision stamp.

struct MapSheet {
  QString id;
  QString mapId;
  QString title;
  QString rootNodeId;
  qint64 displayOrder = 0;

  Json toJson() const;
  static MapSheet fromRow(const schema::DbSheet& row);
  schema::SheetsCompanion toRow() const;

  bool operator==(const MapSheet&) const = default;
};

// A labelled link between two nodes of one sheet.
struct MapRelation {
  QString id;
  QString mapId;
  QString sheetId;
  QString sourceId;
  QString targetId;
  std::optional<QString> label;
  RelationStyle style;

  Json toJson() const;
  // `styles` remembers decoded style texts across the rows of one load, as MapNode::fromRow does.
  static MapRelation fromRow(const schema::DbEdge& row, QHash<QString, RelationStyle>* styles = nullptr);
  schema::EdgesCompanion toRow() const;

  bool operator==(const MapRelation&) const = default;
};

// An outline drawn around a group of nodes of one sheet.
struct MapBoundary {
  QString id;
  QString mapId;
  QString sheetId;
  QStringList nodeIds;
  std::optional<QString> title;
  std::optional<NodeStyle> style;

  Json toJson() const;
  static MapBoundary fromRow(const schema::DbBoundary& row);
  schema::BoundariesCompanion toRow() const;

  bool operator==(const MapBoundary&) const = default;
};

struct NamedStyle {
  QString id;
  QString mapId;
  QString name;
  NodeStyle style;

  Json toJson() const;
  static NamedStyle fromRow(const schema::DbNamedStyle& row);
  schema::NamedStylesCompanion toRow() const;

  bool operator==(const NamedStyle&) const = default;
};

} // namespace corvane
