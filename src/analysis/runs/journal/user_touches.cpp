/*
 * Finds out whether nodes of an analysis carry work of the user. nodesTouchedByUser first looks at
 * each node in memory, then at chat messages, edges and boundaries in the database, and collects
 * the ids in one set, so a node found in several ways appears once. analysisFieldsEdited
 * separately compares text, detail and note with stored hashes. The touched set does not reflect
 * edits to those three fields, so a caller that cares about both must ask both.
 */
#include "analysis/runs/journal/user_touches.h"

#include "analysis/engine/hashes/analysis_hash.h"
#include "analysis/runs/journal/journal_json.h"
#include "model/reserved_attributes.h"
#include "storage/store/app_database.h"
#include "storage/store/id_chunks.h"
#include "view/canvas/analysis_marks.h"
#include "view/canvas/node_appearance.h"

namespace corvane {

namespace {

// The union of the icons of all roles, built on first use. An icon that belongs to a role other
// than the node's own is therefore not seen as the user's.
const QSet<QString>& analysisIcons() {
  static const QSet<QString> icons = [] {
    QSet<QString> all;
    for (const QString& role : analysisRoleNames())
      if (const auto style = analysisRoleStyle(role)) all.unite(QSet<QString>(style->icons.cbegin(), style->icons.cend()));
    return all;
  }();
  return icons;
}

bool touchedOnItsOwn(const MapNode& node) {
  for (const NodeAttribute& attribute : node.attributes)
    if (!isReservedAttributeKey(attribute.key)) return true;
  // A link of nothing but whitespace counts as no link.
  if (node.link && !node.link->trimmed().isEmpty()) return true;
  for (const QString& icon : node.icons)
    if (!analysisIcons().contains(icon)) return true;
  if (!node.tags.isEmpty()) {
    // Tags are stricter than icons: they are compared with the node's own role only. If no style
    // is found for that role, a single tag is enough to count as touched.
    const auto role = analysisRoleStyle(node.attributeValue(analysis_attribute::role).value_or(QString()));
    for (const QString& tag : node.tags)
      if (!role || !role->tags.contains(tag)) return true;
  }
  return (node.imageRef && !node.imageRef->isEmpty()) || node.task || node.cloud;
}

QStringList idsOf(const QList<MapNode>& nodes) {
  QStringList ids;
  ids.reserve(nodes.size());
  for (const MapNode& node : nodes) ids << node.id;
  return ids;
}

} // namespace

QSet<QString> nodesTouchedByUser(AppDatabase& database, const QList<MapNode>& nodes, const QSet<QString>& runEdgeIds) {
  QSet<QString> touched;
  QSet<QString> mapIds;
  for (const MapNode& node : nodes) {
    mapIds.insert(node.mapId);
    if (touchedOnItsOwn(node)) touched.insert(node.id);
  }
  const QStringList ids = idsOf(nodes);
  // An edge or a boundary can also name nodes that were not passed in; this set keeps those out of
  // the result.
  const QSet<QString> candidates(ids.cbegin(), ids.cend());
  sql::Connection& db = database.connection();
  // The ids go in slices because a statement takes a limited number of bound parameters. The edge
  // query binds its slice twice, so 100 ids use 200 parameters there.
  for (const QStringList& slice : store::idChunks(ids)) {
    const sql::SqlArgs args(slice.cbegin(), slice.cend());
    db.forEachRow(QStringLiteral("SELECT DISTINCT node_id FROM node_chat_messages WHERE node_id IN (") +
                      store::placeholders(slice.size()) + u')',
                  args, [&](const sql::Statement& row) { touched.insert(row.text(0)); });
    const QString list = store::placeholders(slice.size());
    db.forEachRow(QStringLiteral("SELECT id, source_id, target_id FROM edges WHERE source_id IN (") + list +
                      QStringLiteral(") OR target_id IN (") + list + u')',
                  args + args, [&](const sql::Statement& row) {
                    // Edges that the run drew itself say nothing about the user. For another edge,
                    // each end among the given nodes is touched.
                    if (runEdgeIds.contains(row.text(0))) return;
                    for (const QString& end : {row.text(1), row.text(2)})
                      if (candidates.contains(end)) touched.insert(end);
                  });
  }
  // Boundaries keep their members as a JSON list, so the ids are matched here and not in SQL, with
  // one query per distinct map. A list that cannot be read is skipped.
  for (const QString& mapId : mapIds) {
    db.forEachRow(QStringLiteral("SELECT node_ids_json FROM boundaries WHERE map_id = ?"), {mapId}, [&](const sql::Statement& row) {
      const auto grouped = readJournalJson(row.value(0));
      if (!grouped || !grouped->is_array()) return;
      for (const JournalJson& id : *grouped)
        if (id.is_string() && candidates.contains(QString::fromStdString(id.get<std::string>())))
          touched.insert(QString::fromStdString(id.get<std::string>()));
    });
  }
  return touched;
}

// True as soon as one field is not attributed to the analysis; whatever other owner fieldOwner
// reports counts as an edit.
bool analysisFieldsEdited(const FieldHashes& hashes, const MapNode& node) {
  if (fieldOwner(hashes.t, collapseWhitespace(node.text)) != FieldOwner::analysis) return true;
  if (fieldOwner(hashes.d, detailHashText(node.detailHtml.value_or(QString()))) != FieldOwner::analysis) return true;
  const QString note = detailHashText(node.noteHtml.value_or(QString()));
  // With no stored note hash there is nothing to compare, so a note with content counts as an edit
  // and an empty one does not.
  if (!hashes.n) return !note.isEmpty();
  return fieldOwner(hashes.n, note) != FieldOwner::analysis;
}

} // namespace corvane
