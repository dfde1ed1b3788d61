#include "commands_fixture.h"

#include "storage/schema/table_object.h"

namespace corvane::test {

CommandsFixture::CommandsFixture() {
  MapNode a = node("a", "r", 200, -60);
  insertMap("m", "s", {node("r", std::nullopt, 0, 0), a, node("b", "r", 200, 60), node("a1", "a", 400, -60)});
}

MapNode CommandsFixture::node(const QString& id, std::optional<QString> parentId, double x, double y,
                              const QString& mapId, const QString& sheetId) {
  MapNode made = makeNode(id, mapId, sheetId, std::move(parentId));
  made.positionX = x;
  made.positionY = y;
  return made;
}

void CommandsFixture::insertMap(const QString& mapId, const QString& sheetId, const QList<MapNode>& nodes) {
  MapDocument map;
  map.id = mapId;
  map.title = QStringLiteral("Map ") + mapId;
  map.createdAt = at(1'700'000'000);
  map.modifiedAt = at(1'700'000'000);
  map.lastOpened = at(1'700'000'000);
  map.sheets.append({sheetId, mapId, QStringLiteral("Sheet"), nodes.first().id, 0});
  map.nodes = nodes;
  store.insertMapDocument(map);
}

MapNode CommandsFixture::stored(const QString& id) {
  const sql::SqlRow row = nodeRow(id);
  EXPECT_FALSE(row.isEmpty()) << "no row for node " << id.toStdString();
  if (row.isEmpty()) return {};
  return MapNode::fromRow(schema::RecordTable<schema::DbNode>::instance().readRow(row));
}

sql::SqlRow CommandsFixture::nodeRow(const QString& id) {
  const auto found = rows("SELECT * FROM nodes WHERE id = ?", {id});
  return found.value(0);
}

} // namespace corvane::test
