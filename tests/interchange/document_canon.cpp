/*
 * Renames a map's ids by content so that two copies can be compared. It first fills a table from
 * old id to new name, then passes the ids and references of the records through it, and sorts the
 * lists last, once the new ids exist. Sheets enter the table before nodes because a node's name
 * starts with its sheet's.
 */
#include "document_canon.h"

#include "model/node_links.h"

#include <algorithm>

namespace corvane::test {

MapDocument canonicalDocument(const MapDocument& document) {
  MapDocument canon = document;
  QList<MapSheet> sheets = document.sheets;
  // Sheets with display orders 9 and 1 become sheet1 and sheet0; equal orders keep their place in
  // the document.
  std::stable_sort(sheets.begin(), sheets.end(), [](const MapSheet& a, const MapSheet& b) { return a.displayOrder < b.displayOrder; });
  QHash<QString, QString> ids;
  for (qsizetype i = 0; i < sheets.size(); ++i) ids.insert(sheets[i].id, QStringLiteral("sheet%1").arg(i));
  for (const MapNode& node : document.nodes) ids.insert(node.id, ids.value(node.sheetId) + QStringLiteral("/") + node.text);
  // An id that no sheet or node holds gets a question mark in front, so a dangling reference stays
  // visible in the comparison.
  const auto id = [&ids](const QString& old) { return ids.value(old, QStringLiteral("?") + old); };
  canon.id = QStringLiteral("map");
  canon.sheets.clear();
  for (qsizetype i = 0; i < sheets.size(); ++i)
    canon.sheets.append(MapSheet{id(sheets[i].id), canon.id, sheets[i].title, id(sheets[i].rootNodeId), i});
  for (MapNode& node : canon.nodes) {
    node.id = id(node.id);
    node.mapId = canon.id;
    node.sheetId = id(node.sheetId);
    if (node.parentId) node.parentId = id(*node.parentId);
    // A link that does not parse as a node link is left as it is.
    if (const auto target = node.link ? parseNodeLink(*node.link) : std::nullopt) node.link = QStringLiteral("node:") + id(*target);
    for (QString& member : node.summaryOf) member = id(member);
  }
  for (MapRelation& relation : canon.relations) {
    // Both ends are renamed first, because the relation's own id is built from them.
    relation.sourceId = id(relation.sourceId);
    relation.targetId = id(relation.targetId);
    relation.id = relation.sourceId + QStringLiteral(">") + relation.targetId;
    relation.mapId = canon.id;
    relation.sheetId = id(relation.sheetId);
  }
  for (MapBoundary& boundary : canon.boundaries) {
    for (QString& member : boundary.nodeIds) member = id(member);
    boundary.sheetId = id(boundary.sheetId);
    boundary.id = boundary.sheetId + QStringLiteral(":") + boundary.nodeIds.join(u',');
    boundary.mapId = canon.id;
  }
  for (NamedStyle& style : canon.namedStyles) {
    style.id = style.name;
    style.mapId = canon.id;
  }
  const auto byId = [](const auto& a, const auto& b) { return a.id < b.id; };
  std::sort(canon.nodes.begin(), canon.nodes.end(), byId);
  std::sort(canon.relations.begin(), canon.relations.end(), byId);
  std::sort(canon.boundaries.begin(), canon.boundaries.end(), byId);
  std::sort(canon.namedStyles.begin(), canon.namedStyles.end(), byId);
  return canon;
}

} // namespace corvane::test
