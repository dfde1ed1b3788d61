#pragma once

#include "model/connector_styles.h"
#include "model/node_attribute.h"
#include "model/node_decorations.h"
#include "model/node_style.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

namespace schema {
struct DbNode;
struct NodesCompanion;
} // namespace schema

// Replacements and clearing flags for a copy of a node. A replacement left empty keeps the
// current value; a flag wins over a replacement of the same field.
struct MapNodeChanges {
  std::optional<QString> id;
  std::optional<QString> mapId;
  std::optional<QString> sheetId;
  std::optional<QString> parentId;
  std::optional<QString> text;
  std::optional<QString> noteHtml;
  std::optional<QString> detailHtml;
  std::optional<QString> link;
  std::optional<double> positionX;
  std::optional<double> positionY;
  std::optional<bool> collapsed;
  std::optional<PositionSide> positionSide;
  std::optional<bool> positionManual;
  std::optional<NodeType> nodeType;
  std::optional<QDateTime> modifiedAt;
  std::optional<NodeStyle> style;
  std::optional<QStringList> icons;
  std::optional<QStringList> tags;
  std::optional<NodeAttributeList> attributes;
  std::optional<QString> localisedStyleRef;
  std::optional<NodeTask> task;
  std::optional<QStringList> summaryOf;
  bool clearNote = false;
  bool clearDetail = false;
  bool clearLink = false;
  bool clearPosition = false;
};

// One node of a sheet. Its position is the offset of its centre from the centre of the sheet's
// root; a node lacking either coordinate has not been placed.
struct MapNode {
  QString id;
  QString mapId;
  QString sheetId;
  std::optional<QString> parentId;
  QString text;
  std::optional<QString> noteHtml;
  std::optional<QString> detailHtml;
  std::optional<QString> imageRef;
  std::optional<QString> link;
  std::optional<double> positionX;
  std::optional<double> positionY;
  bool collapsed = false;
  PositionSide positionSide = PositionSide::bottomOrRight;
  bool positionManual = false;
  NodeType nodeType = NodeType::normal;
  QDateTime createdAt;
  QDateTime modifiedAt;
  NodeStyle style;
  std::optional<EdgeStyle> edgeStyle;
  QStringList icons;
  QStringList tags;
  NodeAttributeList attributes;
  std::optional<NodeCloud> cloud;
  std::optional<QString> localisedStyleRef;
  std::optional<NodeTask> task;
  QStringList summaryOf;

  bool hasPosition() const { return positionX.has_value() && positionY.has_value(); }

  // imageRef, createdAt, edgeStyle and cloud are always kept; parentId cannot be cleared.
  MapNode copyWith(const MapNodeChanges& changes) const;
  // The value of the first attribute whose key equals `key` exactly.
  std::optional<QString> attributeValue(const QString& key) const;

  Json toJson() const;

  // Throws a FormatException when a JSON column is not valid JSON or has the wrong shape.
  // `styles` remembers decoded style texts across the rows of one load: most nodes of a map share
  // a handful of styles, and decoding each text once keeps large maps quick to open.
  static MapNode fromRow(schema::DbNode row, QHash<QString, NodeStyle>* styles = nullptr);
  // Every column but the embedding and the revision stamp, so writing it over a row keeps those.
  schema::NodesCompanion toRow() const;

  bool operator==(const MapNode&) const = default;
};

} // namespace corvane

// Every member is a Qt value or a std::optional of one, none of which points into itself, so a
// node may be moved in memory as bytes: lists of nodes then grow and shift with memmove.
Q_DECLARE_TYPEINFO(corvane::MapNode, Q_RELOCATABLE_TYPE);
