#pragma once

#include "interchange/freeplane/freeplane_read_values.h"
#include "interchange/freeplane/xml_tree.h"
#include "model/json_members.h"
#include "model/map_node.h"
#include "model/map_records.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace corvane {

// The JSON object of the first `corvane` child of a node element, or none (no such child, no
// DATA, text that is not JSON or not an object).
std::optional<Json> readNodeAppData(const XmlTree& tree, XmlTree::Index node);

// The text of a `richcontent` of type NODE, or none when it gives no text.
std::optional<QString> richContentToText(const XmlTree& tree, XmlTree::Index richContent);

// Reads the `node` elements of one ".mm" sheet into nodes and relations. Both walks keep their
// own stack, however deep the file nests.
class FreeplaneNodeReader {
 public:
  struct Context {
    QString mapId;
    QString sheetId;
    QDateTime readTime;  // for every time the file does not name
    bool hasMapData = false;
  };

  FreeplaneNodeReader(const XmlTree& tree, Context context) : tree_(tree), context_(std::move(context)) {}

  // Gives every file ID a new id before any node is built, so references forward resolve.
  // Throws a FormatException with `limitMessage` for a node deeper than `depthLimit`.
  void assignIds(XmlTree::Index rootNode, std::optional<int> depthLimit, const QString& limitMessage);
  // Builds the nodes in pre-order and the relations; returns the root's id.
  QString readTree(XmlTree::Index rootNode);
  // Links and relations the file had that the map does not keep, counted in the log.
  void logDropped() const;

  const QList<MapNode>& nodes() const { return nodes_; }
  const QList<MapRelation>& relations() const { return relations_; }
  const QHash<QString, QString>& fileIds() const { return ids_; }

 private:
  MapNode readNode(XmlTree::Index element, const std::optional<QString>& parentId);
  QString idOf(XmlTree::Index element) const;
  std::optional<QString> linkOf(XmlTree::Index element);
  std::vector<qsizetype> readRelations(XmlTree::Index element, const QString& sourceId);
  std::optional<MapRelation> readRelation(XmlTree::Index arrowLink, const QString& sourceId);
  NodeStyle styleOf(XmlTree::Index element) const;
  QDateTime timeOf(XmlTree::Index element, QStringView name) const;
  void applyAppData(const Json& data, MapNode& node, const std::vector<qsizetype>& nodeRelations);

  const XmlTree& tree_;
  Context context_;
  QHash<QString, QString> ids_;
  QHash<QString, XmlTree::Index> firstHolder_;
  QList<MapNode> nodes_;
  QList<MapRelation> relations_;
  qint64 droppedLinks_ = 0;
  qint64 droppedRelations_ = 0;
};

} // namespace corvane
