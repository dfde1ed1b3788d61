/*
 * Builds the starting map in the constructor and supplies the helpers that tests use to make nodes
 * and relations, write maps and read node rows back. node() and relation() only fill values in
 * memory, while insertMap() and addBranchExtras() write to the database without going through the
 * undo history. stored() builds on nodeRow(), which tells a missing node by an empty row.
 */
#include "commands_fixture.h"

#include "model/commands/add_relation_command.h"
#include "storage/schema/table_object.h"

namespace corvane::test {

CommandsFixture::CommandsFixture() {
  MapNode a = node("a", "r", 200, -60);
  // "r" has to come first, because insertMap() takes the first node as the sheet's root.
  insertMap("m", "s", {node("r", std::nullopt, 0, 0), a, node("b", "r", 200, 60), node("a1", "a", 400, -60)});
}

MapNode CommandsFixture::node(const QString& id, std::optional<QString> parentId, double x, double y,
                              const QString& mapId, const QString& sheetId) {
  MapNode made = makeNode(id, mapId, sheetId, std::move(parentId));
  made.positionX = x;
  made.positionY = y;
  return made;
}

MapRelation CommandsFixture::relation(const QString& id, const QString& source, const QString& target) {
  MapRelation made;
  made.id = id;
  made.mapId = "m";
  made.sheetId = "s";
  made.sourceId = source;
  made.targetId = target;
  return made;
}

void CommandsFixture::addBranchExtras() {
  // Executed directly and not pushed, so a test's undo() does not take these relations back.
  for (const MapRelation& r : {relation("rel", "a", "a1"), relation("out", "a", "b")}) AddRelationCommand(store, r).execute();
  db().execute("INSERT INTO node_chat_messages (id, map_id, node_id, role, content, created_at) "
               "VALUES ('chat', 'm', 'a1', 'user', 'hello', 5)");
  db().execute("INSERT INTO ai_contributions (id, node_id, map_id, contribution_type, model_name, added_at) "
               "VALUES ('ai', 'a', 'm', 'extend', 'model', 5)");
  // The boundary holds a1 from the branch of "a" and b from outside it, so removing that branch
  // takes away only part of its nodes.
  db().execute("INSERT INTO boundaries (id, map_id, sheet_id, node_ids_json, origin_id) "
               "VALUES ('bd', 'm', 's', '[\"a1\",\"b\"]', 'bd')");
}

void CommandsFixture::insertMap(const QString& mapId, const QString& sheetId, const QList<MapNode>& nodes) {
  MapDocument map;
  map.id = mapId;
  map.title = QStringLiteral("Map ") + mapId;
  map.createdAt = at(1'700'000'000);
  map.modifiedAt = at(1'700'000'000);
  map.lastOpened = at(1'700'000'000);
  // first() needs a non-empty list.
  map.sheets.append({sheetId, mapId, QStringLiteral("Sheet"), nodes.first().id, 0});
  map.nodes = nodes;
  store.insertMapDocument(map);
}

MapNode CommandsFixture::stored(const QString& id) {
  const sql::SqlRow row = nodeRow(id);
  EXPECT_FALSE(row.isEmpty()) << "no row for node " << id.toStdString();
  // EXPECT lets the test go on after a failure, so a default node is returned here before
  // readRow() is given an empty row.
  if (row.isEmpty()) return {};
  return MapNode::fromRow(schema::RecordTable<schema::DbNode>::instance().readRow(row));
}

sql::SqlRow CommandsFixture::nodeRow(const QString& id) {
  const auto found = rows("SELECT * FROM nodes WHERE id = ?", {id});
  // value(0) gives an empty row when nothing matched, where first() requires an element.
  return found.value(0);
}

} // namespace corvane::test
